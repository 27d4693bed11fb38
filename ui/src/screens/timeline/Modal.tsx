// A dialog over the screen: a dimmed backdrop and a card with a heading and a line under it. A dialog that may be
// dismissed closes on a click outside its card and has a close button in its header.

import type { ReactNode } from "react";

export function Modal({
    id,
    eyebrow,
    heading,
    sub,
    onDismiss,
    wide,
    children,
}: {
    id: string;
    eyebrow?: string;
    heading: string;
    sub?: string;
    onDismiss?: () => void;
    wide?: boolean;
    children: ReactNode;
}) {
    return (
        <div
            className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-6"
            role="presentation"
            onClick={onDismiss ? (e) => e.target === e.currentTarget && onDismiss() : undefined}
        >
            <div
                role="dialog"
                aria-modal="true"
                aria-labelledby={`${id}-heading`}
                id={id}
                className={`flex max-h-full ${wide ? "w-[680px]" : "w-[560px]"} max-w-full flex-col gap-4 overflow-auto rounded-2xl border border-border bg-surface p-6 shadow-[var(--shadow-lift)]`}
            >
                <header className="flex items-start gap-3">
                    <div className="min-w-0 flex-1">
                        {eyebrow && (
                            <div className="text-xs font-semibold tracking-widest text-muted uppercase">{eyebrow}</div>
                        )}
                        <h2 id={`${id}-heading`} className="font-display text-xl font-semibold">
                            {heading}
                        </h2>
                        {sub && (
                            <p className="text-sm text-muted" data-sub>
                                {sub}
                            </p>
                        )}
                    </div>
                    {onDismiss && (
                        <button
                            type="button"
                            aria-label="Close"
                            data-dismiss
                            onClick={onDismiss}
                            className="rounded-lg px-2 py-1 text-muted hover:bg-surface-2 hover:text-fg"
                        >
                            ✕
                        </button>
                    )}
                </header>
                {children}
            </div>
        </div>
    );
}

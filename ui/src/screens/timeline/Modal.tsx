// A dialog over the screen: a dimmed backdrop and a card with a heading and a line under it.

import type { ReactNode } from "react";

export function Modal({
    id,
    eyebrow,
    heading,
    sub,
    children,
}: {
    id: string;
    eyebrow: string;
    heading: string;
    sub?: string;
    children: ReactNode;
}) {
    return (
        <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-6" role="presentation">
            <div
                role="dialog"
                aria-modal="true"
                aria-labelledby={`${id}-heading`}
                id={id}
                className="flex max-h-full w-[560px] max-w-full flex-col gap-4 overflow-auto rounded-2xl border border-border bg-surface p-6 shadow-[var(--shadow-lift)]"
            >
                <header>
                    <div className="text-xs font-semibold tracking-widest text-muted uppercase">{eyebrow}</div>
                    <h2 id={`${id}-heading`} className="font-display text-xl font-semibold">
                        {heading}
                    </h2>
                    {sub && (
                        <p className="text-sm text-muted" data-sub>
                            {sub}
                        </p>
                    )}
                </header>
                {children}
            </div>
        </div>
    );
}

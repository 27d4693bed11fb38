// Small building blocks shared by the screens: buttons, chips, headings, progress bars and thumbnails.

import type { ButtonHTMLAttributes, CSSProperties, InputHTMLAttributes, ReactNode } from "react";
import { assetUrl, inWindow } from "../../bridge/api";
import type { ProjectSummary } from "../../project/summary";

export function cx(...parts: (string | false | null | undefined)[]): string {
    return parts.filter(Boolean).join(" ");
}

type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & { tone?: "primary" | "plain" | "danger" | "ghost" };

export function Button({ tone = "plain", className, type = "button", ...rest }: ButtonProps) {
    return (
        <button
            type={type}
            className={cx(
                "inline-flex items-center justify-center gap-2 rounded-lg px-3.5 py-1.5 text-sm font-medium transition disabled:cursor-not-allowed",
                // A disabled button keeps readable text in both themes: it turns grey rather than fading.
                tone === "primary" &&
                    "bg-accent text-white hover:brightness-110 disabled:bg-surface-2 disabled:text-muted disabled:ring-1 disabled:ring-border disabled:ring-inset disabled:hover:brightness-100",
                tone === "plain" &&
                    "border border-border bg-surface hover:bg-surface-2 disabled:text-muted disabled:hover:bg-surface",
                tone === "danger" && "border border-danger text-danger hover:bg-danger/10 disabled:opacity-60",
                tone === "ghost" &&
                    "text-muted hover:bg-surface-2 hover:text-fg disabled:opacity-60 disabled:hover:bg-transparent",
                className,
            )}
            {...rest}
        />
    );
}

type RangeProps = Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "min" | "max"> & {
    value: number;
    min: number;
    max: number;
};

/** A slider in the interface's style: the accent track filled up to the value (the `--fill` of the stylesheet). */
export function Range({ value, min, max, className, style, ...rest }: RangeProps) {
    const span = max - min;
    const fill = span > 0 ? Math.min(100, Math.max(0, ((value - min) / span) * 100)) : 0;
    return (
        <input
            type="range"
            value={value}
            min={min}
            max={max}
            className={cx("range", className)}
            style={{ ...style, "--fill": `${fill}%` } as CSSProperties}
            {...rest}
        />
    );
}

export function Chip({
    active,
    children,
    onClick,
    count,
}: {
    active: boolean;
    children: ReactNode;
    onClick: () => void;
    count?: number;
}) {
    return (
        <button
            type="button"
            aria-pressed={active}
            onClick={onClick}
            className={cx(
                "rounded-full border px-3 py-1 text-xs font-medium transition",
                active ? "border-fg bg-fg text-bg" : "border-border bg-surface text-muted hover:text-fg",
            )}
        >
            {children}
            {count !== undefined && <span className="ml-1.5 opacity-70">{count}</span>}
        </button>
    );
}

export function Eyebrow({ children }: { children: ReactNode }) {
    return <div className="text-xs font-semibold tracking-widest text-muted uppercase">{children}</div>;
}

export function Progress({ value }: { value: number }) {
    const pct = Math.round(Math.max(0, Math.min(1, value)) * 100);
    return (
        <div className="flex items-center gap-2 text-xs text-muted">
            <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-surface-2">
                <div className="h-full rounded-full bg-accent" style={{ width: `${pct}%` }} />
            </div>
            <span>{pct}%</span>
        </div>
    );
}

export function Warning({ children }: { children: ReactNode }) {
    return (
        <div role="alert" className="rounded-lg border border-danger/40 bg-danger/10 px-3 py-2 text-sm text-danger">
            {children}
        </div>
    );
}

/** A project's thumbnail with its aspect ratio written on it; a portrait project sits over a blurred fill. */
export function Thumbnail({
    summary,
    className,
}: {
    summary: Pick<ProjectSummary, "thumbnailPath" | "aspectRatio">;
    className?: string;
}) {
    const src = summary.thumbnailPath && inWindow() ? assetUrl(summary.thumbnailPath) : undefined;
    const portrait = summary.aspectRatio === "9:16";
    return (
        <div className={cx("relative aspect-video overflow-hidden rounded-lg bg-surface-2", className)}>
            {src && portrait && (
                <img src={src} alt="" className="absolute inset-0 h-full w-full scale-110 object-cover blur-md" />
            )}
            {src ? (
                <img
                    src={src}
                    alt=""
                    className={cx(
                        "absolute inset-0 m-auto h-full",
                        portrait ? "aspect-[9/16] w-auto" : "w-full object-cover",
                    )}
                    onError={(e) => ((e.currentTarget as HTMLImageElement).style.display = "none")}
                />
            ) : (
                <div className="absolute inset-0 bg-gradient-to-br from-surface-2 to-border" />
            )}
            <span className="absolute right-1.5 bottom-1.5 rounded bg-black/60 px-1.5 py-0.5 text-[10px] text-white">
                {summary.aspectRatio}
            </span>
        </div>
    );
}

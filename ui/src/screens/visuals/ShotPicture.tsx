// A shot's picture on a card: its thumbnail, asked for once the card comes within a screen of the view (the full
// picture when the thumbnail cannot be made), a still of a clip (a drawn chart or map, a stock clip, a text card's
// drawn clip), or nothing.

import { useEffect, useRef, useState } from "react";
import { assetUrl, inWindow, visuals } from "../../bridge/api";
import type { Shot } from "../../project/document";
import { shownFile } from "../../project/shotSpans";
import { ClipFrame } from "../shell/ClipFrame";
import { cx } from "../shell/kit";

/** The picture's thumbnail (the native side keeps it per file and stamp, so a replaced file gets a new one). */
export async function thumbOf(path: string): Promise<string> {
    try {
        const made = await visuals.thumb(path);
        if (typeof made === "string" && made) return made;
    } catch {
        // The full-size picture stands in for a thumbnail that cannot be made.
    }
    return path;
}

export function ShotPicture({
    shot,
    className,
    full = false,
}: {
    shot: Pick<Shot, "footage" | "visual" | "cardClip">;
    className?: string;
    /** The picture itself, not its thumbnail (big views). */
    full?: boolean;
}) {
    const box = useRef<HTMLDivElement>(null);
    const [src, setSrc] = useState<string | undefined>();
    const shown = shownFile(shot);
    const path = shown?.path;
    const video = shown?.kind === "video";
    useEffect(() => {
        setSrc(undefined);
        if (!path || !inWindow() || video) return;
        if (full) {
            setSrc(assetUrl(path));
            return;
        }
        const el = box.current;
        let live = true;
        const load = () => void thumbOf(path).then((p) => live && setSrc(assetUrl(p)));
        if (!el || typeof IntersectionObserver === "undefined") {
            load();
            return;
        }
        const seen = new IntersectionObserver(
            (entries) => {
                if (entries.some((e) => e.isIntersecting)) {
                    seen.disconnect();
                    load();
                }
            },
            { rootMargin: "100% 0px" },
        );
        seen.observe(el);
        return () => {
            live = false;
            seen.disconnect();
        };
    }, [path, full, video]);
    return (
        <div
            ref={box}
            className={cx("relative overflow-hidden bg-surface-2", className)}
            data-shot-picture={path ?? ""}
        >
            {path && video && inWindow() && <ClipFrame path={path} className="h-full w-full object-cover" />}
            {src && !video && <img src={src} alt="" className="h-full w-full object-cover" />}
        </div>
    );
}

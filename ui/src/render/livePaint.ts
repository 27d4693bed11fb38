// Paints a live-stage frame: the shot (a drawn kind through its live painter, else its picture under the camera, its
// video at the time, or the sentence saying what is missing), what dresses a picture under its colour look (an
// atmosphere), the drawings over it, the previous shot over the start
// of the shot during an overlapping transition, the punch after a plain cut, and the caption.

import type { Project } from "../project/document";
import type { LivePaint } from "../draw/clips/livePainters";
import {
    messageShot,
    paintCaption,
    paintTransition,
    pictureShot,
    withPunch,
    type ShotPainter,
    type Source,
} from "../draw/live/paintLive";
import { lookOverlayActive, paintLookOverlay } from "../draw/look/lookOverlay";
import { captionMetrics, wordPop, wordRise } from "../timeline/preview";
import type { LiveFrame, LiveShot } from "./liveStage";

export interface LiveSources {
    /** A loaded still picture, or nothing yet. */
    picture(path: string): Source | undefined;
    /** A video at a time into it, or nothing yet. */
    video?(path: string, atMs: number): Source | undefined;
    /** The live painters of drawn kinds on a shot with the role. */
    painters?(shot: LiveShot, role: "picture" | "dress" | "over"): LivePaint[];
}

/** Whether a shot shows a picture the colour look applies to (not a card, not a picture the interface drew). */
export function takesLook(shot: LiveShot | undefined, sources: Pick<LiveSources, "painters">): boolean {
    if (!shot || shot.layer === "hook" || shot.layer === "none") return false;
    if (shot.shot.footage === "motion-graphic" || shot.shot.visual?.source === "graphic") return false;
    return (sources.painters?.(shot, "picture").length ?? 0) === 0;
}

/** The look's SVG filter as the canvas names it ("url(#id)"), or "none". */
export type LookFilter = string;

function shotPainter(
    shot: LiveShot,
    sources: LiveSources,
    message: string | undefined,
    filter: LookFilter,
): ShotPainter {
    const drawn = sources.painters?.(shot, "picture") ?? [];
    const over = sources.painters?.(shot, "over") ?? [];
    const dress = drawn.length > 0 ? [] : (sources.painters?.(shot, "dress") ?? []);
    let base: ShotPainter | undefined;
    const own = drawn[0];
    if (own) base = (ctx, w, h) => own(ctx, w, h, shot.atMs);
    else if (shot.layer === "picture" && shot.shot.visual) {
        const src = sources.picture(shot.shot.visual.path);
        if (src) base = pictureShot(src, shot.camera);
    } else if (shot.layer === "video" && shot.shot.visual) {
        const src = sources.video?.(shot.shot.visual.path, shot.atMs);
        if (src) base = pictureShot(src);
    }
    const fallback = messageShot(message ?? "");
    const graded = filter !== "none" && takesLook(shot, sources);
    return (ctx, w, h) => {
        if (base) {
            ctx.save();
            if (graded) ctx.filter = filter;
            base(ctx, w, h);
            for (const paint of dress) paint(ctx, w, h, shot.sceneAtMs);
            ctx.restore();
        } else fallback(ctx, w, h);
        for (const paint of over) paint(ctx, w, h, shot.sceneAtMs);
    };
}

/**
 * Paints the frame over the whole w × h canvas: the colour look's filter on the pictures that take it, the look's
 * overlay (grain, vignette, cinema bars) over the whole frame, then the caption.
 */
export function paintLiveFrame(
    ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D,
    w: number,
    h: number,
    project: Project,
    frame: LiveFrame,
    sources: LiveSources,
    filter: LookFilter = "none",
): void {
    ctx.save();
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, w, h);
    if (!frame.current) {
        messageShot(frame.message ?? "")(ctx, w, h);
        ctx.restore();
        return;
    }
    const current = shotPainter(frame.current, sources, frame.message, filter);
    withPunch(ctx, w, h, frame.punch, () => {
        current(ctx, w, h);
        if (frame.transition)
            paintTransition(
                ctx,
                w,
                h,
                frame.transition.kind,
                frame.transition.progress,
                shotPainter(frame.transition.previous, sources, undefined, filter),
            );
    });
    if (lookOverlayActive(project.look, project.aspectRatio))
        paintLookOverlay(ctx, { look: project.look, aspectRatio: project.aspectRatio, w, h, tMs: frame.tMs });
    const cap = frame.caption;
    if (cap) {
        const c = project.caption;
        const m = captionMetrics(c, project.aspectRatio, h);
        const animation = c.animation || "none";
        paintCaption(
            ctx,
            w,
            h,
            {
                words: cap.words,
                active: cap.active,
                scale: animation === "pop" && cap.active >= 0 ? wordPop(cap.wordAtMs, cap.wordMs) : 1,
                rise: animation === "slide_up" && cap.active >= 0 ? wordRise(cap.wordAtMs, m.fontSize) : 0,
                fill: cap.wordMs > 0 ? cap.wordAtMs / cap.wordMs : 1,
            },
            {
                font: c.font,
                fontSize: m.fontSize,
                outline: m.outline,
                color: c.color,
                outlineColor: c.outlineColor,
                highlight: c.highlight,
                highlightBg: c.highlightBg,
                highlightStyle: c.highlightStyle,
                animation,
                position: c.position,
                margin: m.margin,
                sideMargin: m.sideMargin,
            },
        );
    }
    ctx.restore();
}

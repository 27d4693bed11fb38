// Paints a live-stage frame: the shot (a drawn kind through its live painter; else its picture under the camera, its
// video at the time, or the sentence saying what is missing; a drawn clip or a held video that ends early holds its
// last frame under the export's slow push; an opening hook not drawn yet shows the first shot's picture or video), what dresses a picture under its colour look (an atmosphere), the drawings over
// it, the previous shot over the start of the shot during an overlapping transition, the punch after a plain cut, the
// layer clips, and the caption.

import type { Project } from "../project/document";
import type { Ctx2D } from "../draw/canvas";
import type { LivePaint } from "../draw/clips/livePainters";
import {
    canvasColour,
    messageShot,
    paintCaption,
    paintMediaLayer,
    paintShapeLayer,
    paintTextLayer,
    paintTransition,
    pictureShot,
    withPunch,
    type ShotPainter,
    type Source,
} from "../draw/live/paintLive";
import { lookOverlayActive, paintLookOverlay } from "../draw/look/lookOverlay";
import { captionMetrics, slowDrift, wordPop, wordRise } from "../timeline/preview";
import { frameSizeAt } from "./assemble";
import type { LiveFrame, LiveOverlay, LiveShot, VideoEnd } from "./liveStage";

/** A video's frame, with its file's length once the file is open. */
export interface ClipSource extends Source {
    lengthMs?: number;
}

export interface LiveSources {
    /** A loaded still picture, or nothing yet. */
    picture(path: string): Source | undefined;
    /** A video at a time into its file (wrapped, held or gone past its end as `end` says), or nothing to show. */
    video?(path: string, atMs: number, end: VideoEnd): ClipSource | undefined;
    /** The live painters of drawn kinds on a shot with the role. */
    painters?(shot: LiveShot, role: "picture" | "dress" | "over"): LivePaint[];
    /** Whether the drawing that stands in for a shot's picture is still being prepared. */
    preparing?(shot: LiveShot): boolean;
}

/** Whether a shot shows a picture the colour look applies to (not a card, not a picture the interface drew). */
export function takesLook(shot: LiveShot | undefined, sources: Pick<LiveSources, "painters">): boolean {
    if (!shot || shot.layer === "hook" || shot.layer === "none") return false;
    if (shot.shot.footage === "motion-graphic" || shot.shot.visual?.source === "graphic") return false;
    return (sources.painters?.(shot, "picture").length ?? 0) === 0;
}

/** The look's SVG filter as the canvas names it ("url(#id)"), or "none". */
export type LookFilter = string;

/**
 * A shot whose clip (`clipMs` long, when known) ends 2 s or more before the shot holds the clip's last frame, and the
 * export pushes that in slowly to the shot's end.
 */
function heldPush(shot: LiveShot, clipMs: number | undefined, paint: ShotPainter): ShotPainter {
    const drift = clipMs === undefined ? 1 : slowDrift(shot.atMs, clipMs, shot.lengthMs);
    return (ctx, w, h) => withPunch(ctx, w, h, drift, () => paint(ctx, w, h));
}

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
    const visual = shot.shot.visual;
    if (own) {
        base = heldPush(shot, own.clipMs, (ctx, w, h) => own(ctx, w, h, shot.atMs));
    } else if (visual && shot.video) {
        const { fileMs, end } = shot.video;
        const src = sources.video?.(visual.path, fileMs, end);
        // A held clip stops where its file ends, less the offset the shot entered it at.
        const stopsMs = end === "hold" && src?.lengthMs !== undefined ? src.lengthMs - (fileMs - shot.atMs) : undefined;
        if (src) base = heldPush(shot, stopsMs, pictureShot(src));
    } else if (visual?.path && (shot.layer === "picture" || shot.layer === "hook")) {
        // An opening hook not drawn yet opens on the first shot's picture, without a camera move, as the export does.
        const src = sources.picture(visual.path);
        if (src) base = pictureShot(src, shot.camera);
    }
    // A drawing still being prepared is said as such, not as a shot without a visual.
    const fallback = messageShot(sources.preparing?.(shot) ? "Drawing…" : (message ?? ""));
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

/** East Asian wide and full-width characters, which the renderer counts a whole em wide. */
const WIDE =
    /[\u1100-\u115f\u2e80-\u303e\u3041-\u33ff\u3400-\u4dbf\u4e00-\u9fff\ua000-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6\u{20000}-\u{3fffd}]/u;

/**
 * A text layer's size on a frame `width` wide, as the renderer sizes it: its scale over 0.7 (0.2 to 4 times) of the
 * caption size, then made small enough that the text fits 88 % of the frame's width at 0.6 em a character.
 */
export function textLayerSize(text: string, scale: number, captionSize: number, width: number): number {
    const size = Math.min(4, Math.max(0.2, Math.max(scale, 0.02) / 0.7)) * captionSize;
    let ems = 0;
    for (const c of text) ems += WIDE.test(c) ? 1 : 0.6;
    return Math.min(size, Math.max(12, (width * 0.88) / Math.max(ems, 0.6)));
}

/**
 * The layer clips over the frame, as the renderer lays them over the video: pictures and videos `scale` of the
 * frame's width wide (made even), texts in the caption font and colour, shapes as filled boxes (half as tall as wide,
 * or a line of their thickness). Sizes are worked out on the export's frame and scaled to the canvas.
 */
function paintOverlays(
    ctx: Ctx2D,
    w: number,
    h: number,
    project: Project,
    overlays: readonly LiveOverlay[],
    sources: LiveSources,
): void {
    if (overlays.length === 0) return;
    const frame = frameSizeAt(project.aspectRatio, 1);
    const k = w / frame.width;
    const captionColour = project.caption.color;
    for (const o of overlays) {
        const { layer } = o;
        const place = { x: Math.min(1, Math.max(0, layer.x)), y: Math.min(1, Math.max(0, layer.y)), alpha: o.alpha };
        if (o.kind === "media") {
            // A video layer longer than its file is gone once the file ends, as in the export.
            const src =
                o.layer.kind === "video"
                    ? sources.video?.(o.layer.path, o.fileMs, "stop")
                    : sources.picture(o.layer.path);
            let lw = Math.max(0, Math.min(1, Math.max(layer.scale, 0.02)) * frame.width);
            lw = Math.max(2, Math.floor(lw) + (Math.floor(lw) % 2));
            if (src) paintMediaLayer(ctx, w, h, src, lw * k, place);
        } else if (o.layer.kind === "text") {
            const text = o.layer.text ?? "";
            const size = textLayerSize(text, layer.scale, project.caption.size, frame.width) * k;
            const look = {
                text,
                font: project.caption.font,
                size,
                colour: o.layer.color ?? captionColour,
                fallbackColour: captionColour,
                ...(o.layer.align ? { align: o.layer.align } : {}),
            };
            paintTextLayer(ctx, w, h, look, { ...place, dx: o.dx * w, dy: o.dy * h });
        } else {
            const colourText = o.layer.shapeColor ?? captionColour;
            const colour = canvasColour(colourText, captionColour);
            const bw = Math.max(Math.min(1, Math.max(layer.scale, 0.02)) * frame.width, 2);
            const line = o.layer.shapeKind === "line";
            const bh = line ? Math.max(o.layer.thickness ?? 6, 1) : bw * 0.5;
            // A colour with its own alpha keeps it; otherwise the layer's opacity applies.
            const alpha = colourText.includes("@") ? colour.alpha : o.alpha;
            paintShapeLayer(ctx, w, h, { css: colour.css, alpha: 1 }, bw * k, bh * k, { ...place, alpha });
        }
    }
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
    paintOverlays(ctx, w, h, project, frame.overlays, sources);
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

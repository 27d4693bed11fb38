// The title over a chart or a timeline: one line in the heading face, fitted to the frame box's
// width and centred over it, fading in while it rises into place; and the title each data shot draws,
// which its drawer, its editor and its card all show.
import type { Shot } from "../project/document";
import type { Palette } from "./backdrops";
import type { Ctx2D } from "./canvas";
import type { FrameBox } from "./frameBox";
import { easeOutCubic, progress } from "./math/easing";
import { fitText } from "./text/fit";

/** The face of the headings of charts, maps, timelines and figure scenes, with its stand-ins. */
export const HEADING_FACE = '"Space Grotesk Variable", "Space Grotesk", Inter, sans-serif';

// In units of the frame box: the size before fitting, the line's middle below the box top, and how
// far below that the title starts.
const SIZE = 64;
const MIDDLE = 56;
const RISE = 24;
const ENTER_MS = 500;

/** Paints the title at time `tMs` from the clip start; nothing for an empty title or before the start. */
export function drawGraphicTitle(
    ctx: Ctx2D,
    text: string,
    palette: Pick<Palette, "ink">,
    box: FrameBox,
    tMs: number,
): void {
    const title = text.trim();
    const shown = easeOutCubic(progress(tMs, 0, ENTER_MS));
    if (!title || shown <= 0) return;
    ctx.save();
    fitText(ctx, title, 700, SIZE * box.u, box.width, HEADING_FACE);
    ctx.fillStyle = palette.ink;
    ctx.globalAlpha = shown;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(title, box.x + box.width / 2, box.y + (MIDDLE + RISE * (1 - shown)) * box.u);
    ctx.restore();
}

const ownText = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

/** Footage whose drawing shows the shot's picture prompt as title when its data has none. */
export const PROMPT_TITLED: ReadonlySet<string> = new Set(["chart", "timeline", "map"]);

/**
 * The title a data shot draws: a chart's or a timeline's title, a map's caption (its label), a figure scene's corner
 * tag. A chart, timeline or map without one of its own draws the shot's picture prompt; other footage draws none.
 */
export function drawnTitle(
    shot: Pick<Shot, "footage" | "chart" | "timeline" | "map" | "figures" | "visualPrompt">,
): string {
    if (shot.footage === "figures") return ownText(shot.figures?.tag);
    if (!PROMPT_TITLED.has(shot.footage)) return "";
    const data = shot[shot.footage as "chart" | "timeline" | "map"] as { title?: unknown; label?: unknown } | undefined;
    return ownText(shot.footage === "map" ? data?.label : data?.title) || ownText(shot.visualPrompt);
}

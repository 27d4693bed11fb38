// Hooks for automated tests of the real window (started with --automation): draw one frame of a
// drawing family and answer its size, pixel hash and PNG.
import type { Palette } from "./backdrops";
import { context2d, makeCanvas, type Ctx2D } from "./canvas";
import type { CardSpec } from "./card/cardInputs";
import { cardAssets, cardFaces, drawCardFrame } from "./card/drawCardFrame";
import { chartFrame, drawChartFrame } from "./charts/drawChart";
import { GRAPHIC_FACES } from "./clips/graphicClip";
import { loadFaces } from "./fonts/loadFaces";
import { frameBox, type FrameBox } from "./frameBox";
import { drawTimelineFrame, timelineFrame } from "./timelines/drawTimeline";
import { base64, pngBytes, sha256Hex } from "./pixels";

export interface DrawnFrame {
    w: number;
    h: number;
    /** SHA-256 of the RGBA pixels, lower-case hex. */
    sha256: string;
    /** The frame as PNG, base64. */
    png: string;
}

/** What a chart or timeline frame is drawn from: the checked data, its title, the shot and frame sizes. */
interface GraphicInput<D> {
    data: D;
    title: string;
    shotMs: number;
    w: number;
    h: number;
    palette: Palette;
}

/** A family of drawn footage: its frame made from the input, then drawn at the time. */
function graphicFamily<D, F>(
    frameOf: (data: D, title: string, shotMs: number, box: FrameBox, palette: Palette) => F,
    draw: (ctx: Ctx2D, frame: F, ms: number) => void,
) {
    return async (input: unknown, ms: number) => {
        const { data, title, shotMs, w, h, palette } = input as GraphicInput<D>;
        await loadFaces(GRAPHIC_FACES);
        const canvas = makeCanvas(w, h);
        draw(context2d(canvas), frameOf(data, title, shotMs, frameBox(w, h), palette), ms);
        return { w, h, canvas };
    };
}

/** Drawing families the hook can draw, each from the inputs of its frame function. */
const FAMILIES: Record<
    string,
    (input: unknown, ms: number) => Promise<{ w: number; h: number; canvas: ReturnType<typeof makeCanvas> }>
> = {
    card: async (input, ms) => {
        const spec = input as CardSpec;
        await loadFaces(cardFaces(spec));
        const canvas = makeCanvas(spec.w, spec.h);
        drawCardFrame(context2d(canvas), spec, ms, cardAssets(spec));
        return { w: spec.w, h: spec.h, canvas };
    },
    chart: graphicFamily(chartFrame, drawChartFrame),
    timeline: graphicFamily(timelineFrame, drawTimelineFrame),
};

export async function drawFrame(family: string, input: unknown, ms: number): Promise<DrawnFrame> {
    const draw = FAMILIES[family];
    if (!draw) throw new Error(`no drawing family "${family}"`);
    const { w, h, canvas } = await draw(input, ms);
    const pixels = context2d(canvas).getImageData(0, 0, w, h).data;
    return { w, h, sha256: await sha256Hex(pixels), png: base64(await pngBytes(canvas)) };
}

declare global {
    interface Window {
        __lumarroTest?: Record<string, unknown>;
    }
}

/** Installs `window.__lumarroTest` when the window runs under automation. */
export function installTestHooks(automation: boolean): void {
    if (!automation || typeof window === "undefined") return;
    window.__lumarroTest = { ...window.__lumarroTest, drawFrame };
}

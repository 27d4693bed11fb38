// Hooks for automated tests of the real window (started with --automation): draw one frame of a
// drawing family and answer its size, pixel hash and PNG.
import type { Palette } from "./backdrops";
import { context2d, makeCanvas } from "./canvas";
import type { CardSpec } from "./card/cardInputs";
import { cardAssets, cardFaces, drawCardFrame } from "./card/drawCardFrame";
import { chartFrame, drawChartFrame } from "./charts/drawChart";
import type { Chart } from "./charts/chartTypes";
import { GRAPHIC_FACES } from "./clips/graphicClip";
import { loadFaces } from "./fonts/loadFaces";
import { frameBox } from "./frameBox";
import { drawTimelineFrame, timelineFrame } from "./timelines/drawTimeline";
import type { Timeline } from "./timelines/timelineTypes";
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
    chart: async (input, ms) => {
        const { data, title, shotMs, w, h, palette } = input as GraphicInput<Chart>;
        await loadFaces(GRAPHIC_FACES);
        const canvas = makeCanvas(w, h);
        drawChartFrame(context2d(canvas), chartFrame(data, title, shotMs, frameBox(w, h), palette), ms);
        return { w, h, canvas };
    },
    timeline: async (input, ms) => {
        const { data, title, shotMs, w, h, palette } = input as GraphicInput<Timeline>;
        await loadFaces(GRAPHIC_FACES);
        const canvas = makeCanvas(w, h);
        drawTimelineFrame(context2d(canvas), timelineFrame(data, title, shotMs, frameBox(w, h), palette), ms);
        return { w, h, canvas };
    },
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

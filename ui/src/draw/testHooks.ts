// Hooks for automated tests of the real window (started with --automation): draw one frame of a
// drawing family and answer its size, pixel hash and PNG.
import { context2d, makeCanvas } from "./canvas";
import type { CardSpec } from "./card/cardInputs";
import { cardAssets, cardFaces, drawCardFrame } from "./card/drawCardFrame";
import { loadFaces } from "./fonts/loadFaces";
import { base64, pngBytes, sha256Hex } from "./pixels";

export interface DrawnFrame {
    w: number;
    h: number;
    /** SHA-256 of the RGBA pixels, lower-case hex. */
    sha256: string;
    /** The frame as PNG, base64. */
    png: string;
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

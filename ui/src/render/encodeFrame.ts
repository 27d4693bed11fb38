// Encoding one drawn frame in an encoder worker. PNG frames are written by the app's own PNG writer, several times
// faster than the canvas's encoder; JPEG frames by a canvas the worker keeps for frames of one size.
import type { EncodeJob } from "./frameEncoders";
import { canWritePng, writePng } from "./pngWriter";

let canvas: OffscreenCanvas | null = null;

/**
 * Lets go of a frame's pixels at once: a worker is handed a frame's worth of pixels many times a second, and its
 * engine would otherwise keep tens of frames until its collector runs, in every worker.
 */
function release(picture: ImageData): void {
    if (picture.data.byteLength === 0) return;
    (picture.data.buffer as ArrayBuffer & { transfer?: (length: number) => ArrayBuffer }).transfer?.(0);
}

/** The frame's encoded bytes; the frame's pixels are let go of, whether it was encoded or not. */
export async function encodeFrame({ picture, type, quality }: EncodeJob): Promise<ArrayBuffer> {
    try {
        if (type === "image/png" && canWritePng) return writePng(picture);
        const { width, height } = picture;
        if (!canvas || canvas.width !== width || canvas.height !== height) canvas = new OffscreenCanvas(width, height);
        // A canvas kept by the processor: a canvas of the graphics pipeline would upload each frame's pixels and
        // read them back to encode them (in WebKitGTK without a GPU, several times the encode itself). The bytes are
        // the same.
        const ctx = canvas.getContext("2d", { willReadFrequently: true });
        if (!ctx) throw new Error("no 2D canvas context in the frame encoder");
        ctx.putImageData(picture, 0, 0);
        release(picture);
        return await (await canvas.convertToBlob({ type, quality })).arrayBuffer();
    } finally {
        release(picture);
    }
}

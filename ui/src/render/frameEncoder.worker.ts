// A frame encoder off the page's thread: each message carries a frame's pixels (handed over), the
// image type and quality; the answer carries the encoded bytes (handed back) or the error. The pool
// sends one frame at a time, so the canvas is reused. PNG frames are written by the app's own PNG
// writer, several times faster than the canvas's encoder; JPEG frames by the canvas.
import { canWritePng, writePng } from "./pngWriter";

interface EncodeRequest {
    picture: ImageData;
    type: string;
    quality?: number;
}

let canvas: OffscreenCanvas | null = null;

async function encode({ picture, type, quality }: EncodeRequest): Promise<ArrayBuffer> {
    if (type === "image/png" && canWritePng) return writePng(picture);
    const { width, height } = picture;
    if (!canvas || canvas.width !== width || canvas.height !== height) canvas = new OffscreenCanvas(width, height);
    // A canvas kept by the processor: a canvas of the graphics pipeline would upload each frame's pixels and read
    // them back to encode them (in WebKitGTK without a GPU, several times the encode itself). The bytes are the same.
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (!ctx) throw new Error("no 2D canvas context in the frame encoder");
    ctx.putImageData(picture, 0, 0);
    return (await canvas.convertToBlob({ type, quality })).arrayBuffer();
}

const scope = globalThis as unknown as {
    onmessage: ((event: MessageEvent<EncodeRequest>) => void) | null;
    postMessage: (message: unknown, transfer?: Transferable[]) => void;
};

scope.onmessage = (event) => {
    encode(event.data).then(
        (bytes) => scope.postMessage({ bytes }, [bytes]),
        (error: unknown) => scope.postMessage({ error: String(error) }),
    );
};

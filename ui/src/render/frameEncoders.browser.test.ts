import { describe, expect, it, vi } from "vitest";
import { encodeFrame } from "./encodeFrame";
import { createEncoderPool, onePixelFrame } from "./frameEncoders";

async function decode(bytes: ArrayBuffer, type: string): Promise<Uint8ClampedArray> {
    const bitmap = await createImageBitmap(new Blob([bytes], { type }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext("2d")!;
    ctx.drawImage(bitmap, 0, 0);
    return ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
}

describe("frame encoders in workers", () => {
    it("encode a frame's exact pixels (transparency included) off the page", async () => {
        const here = vi.fn(async () => new ArrayBuffer(0));
        const pool = createEncoderPool({
            spawn: () => new Worker(new URL("./frameEncoder.worker.ts", import.meta.url), { type: "module" }),
            size: 2,
            probe: onePixelFrame,
            encodeHere: here,
            idleMs: 1000,
        });
        const canvas = new OffscreenCanvas(64, 48);
        const ctx = canvas.getContext("2d")!;
        const expected: Uint8ClampedArray[] = [];
        const encoded: Promise<ArrayBuffer>[] = [];
        for (let i = 0; i < 4; i++) {
            ctx.fillStyle = `rgb(${40 * i}, 120, 200)`;
            ctx.fillRect(0, 0, 32 + i, 48);
            ctx.fillStyle = "rgba(255, 255, 255, 0.5)";
            ctx.fillRect(8 * i, 10, 20, 20);
            expected.push(ctx.getImageData(0, 0, 64, 48).data);
            encoded.push(pool.encode({ picture: ctx.getImageData(0, 0, 64, 48), type: "image/png" }));
        }
        const frames = await Promise.all(encoded);
        expect(here).not.toHaveBeenCalled();
        for (const [i, bytes] of frames.entries())
            expect(await decode(bytes, "image/png"), `frame ${i}`).toEqual(expected[i]);
    });
});

describe("a frame encoded in a worker", () => {
    it.each(["image/png", "image/jpeg"] as const)("lets go of its pixels once encoded (%s)", async (type) => {
        const canvas = new OffscreenCanvas(64, 48);
        const ctx = canvas.getContext("2d")!;
        ctx.fillStyle = "rgb(40, 120, 200)";
        ctx.fillRect(0, 0, 40, 30);
        const picture = ctx.getImageData(0, 0, 64, 48);
        const expected = new Uint8ClampedArray(picture.data);
        const bytes = await encodeFrame({ picture, type, quality: 1 });
        expect(picture.data.byteLength).toBe(0);
        const decoded = await decode(bytes, type);
        if (type === "image/png") expect(decoded).toEqual(expected);
        else expect(decoded.length).toBe(expected.length);
    });
});

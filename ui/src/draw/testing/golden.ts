// Golden pictures for drawing tests in Chromium (vitest.browser.config.ts). A test paints on a canvas
// and compares its pixels with a committed PNG under ui/goldens/; up to 0.5 % of the pixels may
// differ (anti-aliasing), or the share a test gives. Run `npm run goldens:update` to write the pictures anew.
import { commands } from "vitest/browser";
import { expect, inject } from "vitest";
import pixelmatch from "pixelmatch";
import { base64, pngBytes, sha256Hex } from "../pixels";

declare module "vitest" {
    export interface ProvidedContext {
        updateGoldens: boolean;
    }
}

/** Share of pixels that may differ from the golden. */
export const GOLDEN_TOLERANCE = 0.005;
const FAILURES = "../build/test-logs/goldens";

function pixelsOf(canvas: HTMLCanvasElement | OffscreenCanvas): ImageData {
    const ctx = canvas.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
    return ctx.getImageData(0, 0, canvas.width, canvas.height, { colorSpace: "srgb" });
}

async function pngBase64(pixels: ImageData): Promise<string> {
    const canvas = new OffscreenCanvas(pixels.width, pixels.height);
    canvas.getContext("2d")!.putImageData(pixels, 0, 0);
    return base64(await pngBytes(canvas));
}

async function decodePng(base64: string): Promise<ImageData> {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }), {
        colorSpaceConversion: "none",
        premultiplyAlpha: "none",
    });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = canvas.getContext("2d")!;
    ctx.drawImage(bitmap, 0, 0);
    return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
}

/** SHA-256 of the canvas pixels, lower-case hex: equal frames have equal hashes within one engine. */
export async function pixelHash(canvas: HTMLCanvasElement | OffscreenCanvas): Promise<string> {
    return sha256Hex(pixelsOf(canvas).data);
}

/** True when no pixel differs from the first one: a frame that painted nothing. */
export function isBlank(canvas: HTMLCanvasElement | OffscreenCanvas): boolean {
    const data = new Uint32Array(pixelsOf(canvas).data.buffer);
    return data.every((pixel) => pixel === data[0]);
}

/**
 * Compares the canvas with goldens/<name>.png. When the pictures differ, the actual picture and a
 * difference picture are written to build/test-logs/goldens/ for a look.
 */
export async function expectGolden(
    name: string,
    canvas: HTMLCanvasElement | OffscreenCanvas,
    tolerance = GOLDEN_TOLERANCE,
): Promise<void> {
    const path = `goldens/${name}.png`;
    const actual = pixelsOf(canvas);
    if (inject("updateGoldens")) {
        await commands.writeFile(path, await pngBase64(actual), "base64");
        return;
    }
    let expected: ImageData;
    try {
        expected = await decodePng(await commands.readFile(path, "base64"));
    } catch {
        await commands.writeFile(`${FAILURES}/${name}.actual.png`, await pngBase64(actual), "base64");
        throw new Error(
            `no golden ${path}: run \`npm run goldens:update\` and look at the new picture before committing it`,
        );
    }
    expect(`${actual.width}x${actual.height}`, `size of ${name}`).toBe(`${expected.width}x${expected.height}`);
    const diff = new ImageData(actual.width, actual.height);
    const differing = pixelmatch(actual.data, expected.data, diff.data, actual.width, actual.height, {
        threshold: 0.1,
    });
    const share = differing / (actual.width * actual.height);
    if (share > tolerance) {
        await commands.writeFile(`${FAILURES}/${name}.actual.png`, await pngBase64(actual), "base64");
        await commands.writeFile(`${FAILURES}/${name}.diff.png`, await pngBase64(diff), "base64");
    }
    expect(share, `share of pixels of ${name} that differ from ${path}`).toBeLessThanOrEqual(tolerance);
}

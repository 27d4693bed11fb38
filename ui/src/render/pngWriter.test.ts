// Frames written by the PNG writer and read back by ffmpeg's PNG decoder (a real decoder, which keeps straight
// alpha as written): every byte of every pixel must come back.
import { describe, expect, it } from "vitest";
import { writePng, type RgbaPixels } from "./pngWriter";

interface SpawnResult {
    status: number | null;
    stdout: Uint8Array;
    stderr: Uint8Array;
}
const nodeProcess = (globalThis as unknown as { process: { getBuiltinModule(id: string): unknown } }).process;
const { spawnSync } = nodeProcess.getBuiltinModule("node:child_process") as {
    spawnSync(file: string, args: string[], options: { input: Uint8Array; maxBuffer: number }): SpawnResult;
};

/** The file's pixels as RGBA, decoded by ffmpeg. */
function decode(png: ArrayBuffer): Uint8Array {
    const r = spawnSync(
        "ffmpeg",
        ["-v", "error", "-f", "png_pipe", "-i", "pipe:0", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"],
        { input: new Uint8Array(png), maxBuffer: 64 << 20 },
    );
    if (r.status !== 0) throw new Error(`ffmpeg could not read the PNG: ${new TextDecoder().decode(r.stderr)}`);
    return new Uint8Array(r.stdout);
}

/** A seeded generator, so a failing case draws the same pixels again. */
function mulberry(seed: number) {
    return () => {
        seed = (seed + 0x6d2b79f5) | 0;
        let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

function frame(width: number, height: number, pixel: (x: number, y: number) => [number, number, number, number]) {
    const data = new Uint8ClampedArray(width * height * 4);
    for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(pixel(x, y), (y * width + x) * 4);
    return { width, height, data };
}

const noise = mulberry(7);
const CASES: [string, RgbaPixels, "RGB" | "RGBA"][] = [
    ["a single opaque pixel", frame(1, 1, () => [12, 200, 255, 255]), "RGB"],
    ["a single transparent pixel", frame(1, 1, () => [0, 0, 0, 0]), "RGBA"],
    ["a transparent frame", frame(320, 180, () => [0, 0, 0, 0]), "RGBA"],
    [
        "an odd width, a card's gradient under a flat bar",
        frame(333, 7, (x, y) => (x > 100 && x < 140 ? [139, 92, 246, 255] : [x & 255, y * 30, 80, 255])),
        "RGB",
    ],
    [
        "half-transparent edges around a shape, colour kept under zero alpha",
        frame(97, 61, (x, y) => {
            const d = Math.hypot(x - 48, y - 30);
            return [
                250,
                (x * 7) & 255,
                17,
                d < 20 ? 255 : d < 28 ? Math.round((255 * (28 - d)) / 8) : x % 3 === 0 ? 0 : 1,
            ];
        }),
        "RGBA",
    ],
    [
        "runs of zeros of every length, the longest copy and past it",
        frame(600, 300, (x, y) => (x === y || x === 2 * y ? [9, 9, 9, 9] : [0, 0, 0, 0])),
        "RGBA",
    ],
    [
        "rows of one colour each, changing from row to row, at an odd width",
        frame(101, 40, (x, y) => (x < 60 ? [y * 6, 255 - y, 7, 255] : [y, y, y, 255])),
        "RGB",
    ],
    ["half-transparent rows of one colour each", frame(64, 40, (_, y) => [y * 6, 20, 200, 100 + y]), "RGBA"],
    [
        "noise, which no code makes smaller",
        frame(211, 150, () => [noise() * 256, noise() * 256, noise() * 256, noise() * 256]),
        "RGBA",
    ],
    [
        "a 1920 × 1080 frame of flat colour, gradients and a noisy corner",
        frame(1920, 1080, (x, y) =>
            x < 300 && y < 200
                ? [noise() * 256, noise() * 256, noise() * 256, 255]
                : y < 500
                  ? [16, 16, 24, 255]
                  : [(x >> 3) & 255, (y >> 2) & 255, 200, 255],
        ),
        "RGB",
    ],
    [
        "a 1920 × 1080 rain loop frame: streaks on transparency",
        frame(1920, 1080, (x, y) => ((x * 31 + y * 7) % 997 < 3 ? [220, 230, 255, 90 + (y % 100)] : [0, 0, 0, 0])),
        "RGBA",
    ],
];

describe("writePng", () => {
    it.each(CASES)("gives back every pixel of %s", (_, pixels, colours) => {
        const png = writePng(pixels);
        const bytes = new Uint8Array(png);
        // The colour type in IHDR: 2 for RGB, 6 for RGBA.
        expect(bytes[25]).toBe(colours === "RGB" ? 2 : 6);
        const decoded = decode(png);
        expect(decoded.length).toBe(pixels.data.length);
        const firstDiff = decoded.findIndex((v, i) => v !== pixels.data[i]);
        expect(firstDiff, "first byte that differs").toBe(-1);
    });

    it("writes one frame after another of other sizes with the buffers it keeps", () => {
        // Larger and smaller than the frame before, RGB after RGBA and back.
        const big = CASES.find(([name]) => name.startsWith("noise"))![1];
        const small = CASES.find(([name]) => name.startsWith("an odd width"))![1];
        for (const pixels of [small, big, small])
            expect(decode(writePng(pixels)).findIndex((v, i) => v !== pixels.data[i])).toBe(-1);
    });

    it("makes flat frames small", () => {
        // A 1080p frame of one colour, and a transparent one: a few kilobytes, not megabytes.
        const flat = frame(1920, 1080, () => [16, 16, 24, 255]);
        const clear = frame(1920, 1080, () => [0, 0, 0, 0]);
        for (const pixels of [flat, clear]) expect(writePng(pixels).byteLength).toBeLessThan(16000);
    });

    it("refuses pixels that do not fill the frame", () => {
        expect(() => writePng({ width: 4, height: 4, data: new Uint8Array(60) })).toThrow(/needs 64 bytes/);
        expect(() => writePng({ width: 0, height: 4, data: new Uint8Array(0) })).toThrow();
    });
});

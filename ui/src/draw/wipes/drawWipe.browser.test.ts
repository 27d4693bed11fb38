import { describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { sha256Hex } from "../pixels";
import { drawWipe } from "./drawWipe";
import { DRAWN_WIPES } from "../../tables/transitions";

const W = 96;
const H = 54;

function frame(kind: string, tMs: number, colour: string) {
    const canvas = makeCanvas(W, H);
    const ctx = context2d(canvas);
    drawWipe(ctx, kind, W, H, tMs, colour);
    return ctx.getImageData(0, 0, W, H).data as Uint8ClampedArray<ArrayBuffer>;
}

/** The RGBA bytes of a frame filled with one opaque colour. */
function solid(colour: string): Uint8ClampedArray<ArrayBuffer> {
    const n = parseInt(colour.slice(1), 16);
    const out = new Uint8ClampedArray(new ArrayBuffer(W * H * 4));
    for (let i = 0; i < out.length; i += 4) out.set([(n >> 16) & 255, (n >> 8) & 255, n & 255, 255], i);
    return out;
}

const alphas = (data: Uint8ClampedArray) => data.filter((_, i) => i % 4 === 3);

describe("drawn wipes", () => {
    it.each([
        ["marker", "#8b5cf6"],
        ["ink", "#111118"],
    ])("the %s wipe half way through is one solid fill of its colour", async (kind, colour) => {
        expect(await sha256Hex(frame(kind, 400, colour))).toBe(await sha256Hex(solid(colour)));
    });

    it("the scribble half way through is opaque everywhere, its shading drawn over the fill", () => {
        const data = frame("scribble", 400, "#2b2b30");
        expect(alphas(data).every((a) => a === 255)).toBe(true);
        expect(data.some((v, i) => i % 4 !== 3 && v !== data[i % 4])).toBe(true);
    });

    it.each(DRAWN_WIPES.map((k) => [k]))(
        "the %s wipe is clear at its start and end, partly covering between",
        (kind) => {
            expect(alphas(frame(kind, 0, "#2b2b30")).every((a) => a === 0)).toBe(true);
            expect(alphas(frame(kind, 800, "#2b2b30")).every((a) => a === 0)).toBe(true);
            for (const t of [150, 650]) {
                const a = alphas(frame(kind, t, "#2b2b30"));
                expect(a.some((v) => v === 255) && a.some((v) => v === 0), `${kind} at ${t} ms`).toBe(true);
            }
        },
    );
});

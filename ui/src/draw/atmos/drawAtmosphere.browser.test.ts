import { describe, expect, it } from "vitest";
import { ATMOS_KINDS } from "../../tables/atmospheres";
import { context2d, makeCanvas } from "../canvas";
import { sha256Hex } from "../pixels";
import { expectGolden } from "../testing/golden";
import { ATMOS_PAINTERS, drawAtmosphere } from "./drawAtmosphere";

const W = 320;
const H = 180;

function frame(kind: string, tMs: number): Uint8ClampedArray<ArrayBuffer> {
    const ctx = context2d(makeCanvas(W, H));
    drawAtmosphere(ctx, kind, W, H, tMs);
    return ctx.getImageData(0, 0, W, H).data as Uint8ClampedArray<ArrayBuffer>;
}

const KINDS = ATMOS_KINDS.map((k) => [k.kind, k.loopMs] as const);

describe("atmosphere loops", () => {
    it("draws every kind of the table", () => {
        expect(Object.keys(ATMOS_PAINTERS).sort()).toEqual(ATMOS_KINDS.map((k) => k.kind).sort());
    });

    it.each(KINDS)("the %s loop comes back to its first frame and moves between", async (kind, loop) => {
        const first = await sha256Hex(frame(kind, 0));
        expect(await sha256Hex(frame(kind, loop))).toBe(first);
        expect(await sha256Hex(frame(kind, loop / 2))).not.toBe(first);
        const alphas = frame(kind, loop / 3).filter((_, i) => i % 4 === 3);
        // the picture shows through most of the frame (rain's veil is light, not opaque)
        expect(alphas.filter((a) => a < 255).length / alphas.length).toBeGreaterThan(0.5);
        expect(
            alphas.some((a) => a > 0),
            "something is drawn",
        ).toBe(true);
    });

    it("looks right at three phases of each kind (golden)", async () => {
        const cw = 192;
        const ch = 108;
        const sheet = makeCanvas(cw * 3, ch * KINDS.length);
        const out = context2d(sheet);
        const cell = makeCanvas(cw, ch);
        const ctx = context2d(cell);
        KINDS.forEach(([kind, loop], row) => {
            [0, 1, 2].forEach((col) => {
                const x = col * cw;
                const y = row * ch;
                // a picture-like backdrop: a sky over darker ground
                const g = out.createLinearGradient(0, y, 0, y + ch);
                g.addColorStop(0, "#6d8fb0");
                g.addColorStop(0.6, "#51606b");
                g.addColorStop(1, "#2d3236");
                out.fillStyle = g;
                out.fillRect(x, y, cw, ch);
                drawAtmosphere(ctx, kind, cw, ch, (col * loop) / 3);
                out.drawImage(cell, x, y);
            });
        });
        await expectGolden("atmos-phases", sheet);
    });
});

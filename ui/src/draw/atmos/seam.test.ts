import { describe, expect, it } from "vitest";
import { ATMOS_KINDS } from "../../tables/atmospheres";
import { recordingContext, type Recorded } from "../testing/recordingContext";
import { atmosSeed, drawAtmosphere } from "./drawAtmosphere";

const W = 320;
const H = 180;
const POINT_CALLS = new Set([
    "moveTo",
    "lineTo",
    "arc",
    "ellipse",
    "translate",
    "createRadialGradient",
    "quadraticCurveTo",
]);

function calls(kind: string, tMs: number): Recorded[] {
    const { ctx, log } = recordingContext();
    drawAtmosphere(ctx, kind, W, H, tMs);
    return log;
}

/** Every number of a recorded call, those inside colour texts too. */
const numbers = (call: Recorded): number[] =>
    call.slice(1).flatMap((v) =>
        typeof v === "number"
            ? [v]
            : (String(v)
                  .match(/-?\d+(\.\d+)?/g)
                  ?.map(Number) ?? []),
    );

const outside = (x: number, y: number) => x < 0 || x > W || y < 0 || y > H;

/**
 * The largest change of any drawn number between two frames, call by call. A particle that wraps around out of
 * sight (it leaves and comes back outside the frame) is no jump; turning by whole turns is none either.
 */
function largestChange(a: Recorded[], b: Recorded[]): number {
    expect(b.map((c) => c[0])).toEqual(a.map((c) => c[0]));
    let most = 0;
    a.forEach((call, i) => {
        const x = numbers(call);
        const y = numbers(b[i]!);
        if (POINT_CALLS.has(call[0]) && outside(x[0]!, x[1]!) && outside(y[0]!, y[1]!)) return;
        x.forEach((v, k) => {
            let d = Math.abs(v - y[k]!);
            if (call[0] === "rotate") d = Math.min(d % (2 * Math.PI), 2 * Math.PI - (d % (2 * Math.PI)));
            most = Math.max(most, d);
        });
    });
    return most;
}

describe("atmosphere loops in time", () => {
    it("seeds each kind's particles from its name (rain and rays share one)", () => {
        expect(atmosSeed("rain")).toBe(20903 + 7919 * 4 + 131 * 114);
        expect(atmosSeed("rays")).toBe(atmosSeed("rain"));
        expect(atmosSeed("sparkles")).toBe(20903 + 7919 * 8 + 131 * 115);
    });

    // 1 ms before the loop's end to its end changes the drawing no more than 1 ms anywhere inside the loop: every
    // motion completes whole cycles, so nothing jumps at the seam.
    it.each(ATMOS_KINDS.map((k) => [k.kind, k.loopMs] as const))("%s moves smoothly across its seam", (kind, loop) => {
        const inside = [0.11, 0.27, 0.43, 0.58, 0.69, 0.93].map((k) => {
            const t = Math.round(k * loop);
            return largestChange(calls(kind, t - 1), calls(kind, t));
        });
        const seam = largestChange(calls(kind, loop - 1), calls(kind, loop));
        expect(seam).toBeLessThanOrEqual(2 * Math.max(...inside) + 0.01);
        expect(calls(kind, loop).map(numbers)).toEqual(calls(kind, 0).map(numbers));
    });
});

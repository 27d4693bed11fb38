// Frame costs of the atmosphere loops in Chromium at the size their clips are drawn at (1920 × 1080, or
// 960 × 540 for the half-size kinds): the median over frames spread through the loop. Target: 10 ms a frame.
// Prints a line per kind; asserts nothing.
import { describe, it } from "vitest";
import { context2d, makeCanvas } from "../../ui/src/draw/canvas";
import { drawAtmosphere } from "../../ui/src/draw/atmos/drawAtmosphere";
import { ATMOS_KINDS } from "../../ui/src/tables/atmospheres";
import { frameCount } from "./quick";

const FRAMES = frameCount(40);

describe("atmosphere costs", () => {
  it("frames of every kind", () => {
    for (const kind of ATMOS_KINDS) {
      const w = kind.half ? 960 : 1920;
      const h = kind.half ? 540 : 1080;
      const ctx = context2d(makeCanvas(w, h));
      drawAtmosphere(ctx, kind.kind, w, h, 0);
      const times: number[] = [];
      for (let k = 0; k < FRAMES; k++) {
        const t0 = performance.now();
        drawAtmosphere(ctx, kind.kind, w, h, (k * kind.loopMs) / FRAMES);
        ctx.getImageData(0, 0, 1, 1);
        times.push(performance.now() - t0);
      }
      const sorted = [...times].sort((a, b) => a - b);
      const median = sorted[Math.floor(sorted.length / 2)]!;
      console.log(
        `atmos ${kind.kind} at ${w} × ${h}: ${median.toFixed(2)} ms (worst ${sorted.at(-1)!.toFixed(2)} ms)`,
      );
    }
  });
});

// Map frame costs at 1920 × 1080 in Chromium: the median over a whole clip of relief maps (the camera
// flying into their tiles), a turning globe (plain and in relief), a dive and a true-size comparison. Targets: relief map
// ≤ 30 ms, globe ≤ 25 ms. Each row also gives the mean: a flat map paints its base anew a few times while the camera
// flies in, which the median leaves out and a clip's drawing time does not. Prints a table; asserts nothing.
import { describe, it } from "vitest";
import { frameCount } from "./quick";
import { context2d, makeCanvas } from "../../ui/src/draw/canvas";
import { paletteOf } from "../../ui/src/draw/card/palette";
import { frameBox } from "../../ui/src/draw/frameBox";
import type { Shot } from "../../ui/src/project/document";
import { mapFootage } from "../../ui/src/plan/maps/mapFootage";

const FRAMES = frameCount(60);
const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

const CASES: [string, Record<string, unknown>, string][] = [
  [
    "relief route",
    { kind: "route", places: ["Paris", "Rome", "Athens"], vehicle: "plane" },
    "relief",
  ],
  // The route the real window's map clip draws (bench/drawing/window_bench.mjs).
  [
    "relief route west",
    { kind: "route", places: ["Lisbon", "Madrid", "Paris"], vehicle: "plane" },
    "relief",
  ],
  [
    "relief shade",
    {
      kind: "shade",
      places: ["France", "Spain", "Italy"],
      values: [40, 25, 12],
    },
    "relief",
  ],
  ["globe", { kind: "globe", places: ["Kenya"] }, "dark"],
  ["relief globe", { kind: "globe", places: ["Kenya"] }, "relief"],
  ["dive", { kind: "dive", places: ["Japan"] }, "clean"],
  ["true size", { kind: "truesize", places: ["Greenland", "Brazil"] }, "clean"],
];

describe("map drawing costs at 1920 × 1080", () => {
  it("map frames", async () => {
    const rows: string[] = [];
    for (const [name, map, theme] of CASES) {
      const shot: Shot = {
        id: `b_${name}`,
        footage: "map",
        visualPrompt: name,
        weight: 1,
        map,
      };
      const palette = paletteOf(
        { bg: "#101018", accent: "#f5b800", ink: "#ffffff" },
        theme,
      );
      const plan = await mapFootage.plan(
        shot,
        20000,
        frameBox(1920, 1080),
        palette,
        {},
      );
      if (typeof plan === "string") throw new Error(plan);
      const canvas = makeCanvas(1920, 1080);
      const ctx = context2d(canvas);
      const times: number[] = [];
      for (let i = 0; i < FRAMES; i++) {
        const start = performance.now();
        plan.frame(ctx, FRAMES > 1 ? (i * plan.clipMs) / (FRAMES - 1) : plan.clipMs / 2);
        ctx.getImageData(0, 0, 1, 1); // waits for the drawing to finish
        times.push(performance.now() - start);
      }
      const mean = times.reduce((a, b) => a + b, 0) / times.length;
      rows.push(
        `map ${name}: ${median(times).toFixed(2)} ms (worst ${Math.max(...times).toFixed(2)} ms, mean ${mean.toFixed(2)} ms)`,
      );
    }
    console.log(rows.join("\n"));
  });
});

// Frame costs of marks over a picture at 1920 × 1080 in Chromium: the median over each kind's clip. Target: a mark
// frame within 4 ms. Prints a table; asserts nothing.
import { beforeAll, describe, it } from "vitest";
import { context2d, makeCanvas } from "../../ui/src/draw/canvas";
import { loadFaces } from "../../ui/src/draw/fonts/loadFaces";
import { paintMarkClip } from "../../ui/src/draw/marks/drawMark";
import { MARK_KINDS } from "../../ui/src/draw/marks/markKinds";
import { inputsOf } from "../../ui/src/draw/testing/marks";
import { frameCount } from "./quick";

const FRAMES = frameCount(40);

beforeAll(async () => {
  const i = inputsOf("word");
  await loadFaces([
    { family: i.type.display, weight: i.type.weight },
    { family: i.type.body, weight: 600 },
  ]);
});

describe("marks", () => {
  it("every kind at 1920 × 1080", () => {
    const rows = MARK_KINDS.map(({ kind }) => {
      const i = inputsOf(kind);
      const ctx = context2d(makeCanvas(i.rect.w, i.rect.h));
      const times: number[] = [];
      for (let k = 0; k < FRAMES; k++) {
        const start = performance.now();
        paintMarkClip(ctx, i, (k * i.clipMs) / FRAMES);
        ctx.getImageData(0, 0, 1, 1);
        times.push(performance.now() - start);
      }
      const median = [...times].sort((a, b) => a - b)[
        Math.floor(times.length / 2)
      ]!;
      return `mark ${kind}: ${median.toFixed(2)} ms (worst ${Math.max(...times).toFixed(2)} ms)`;
    });
    console.log(rows.join("\n"));
  });
});

// Whiteboard costs in Chromium: stroke analysis of a 1500 × 1000 painted picture in the worker and on
// the page (targets 1.5 s and 3 s), for a noisy gradient (no lines) and a painting of shapes (traced
// and hatched), each in a worker started for it so that it is the worker's first analysis; board
// frames at 1920 × 1080 with six items once they are drawn (targets 20 ms median, 40 ms p95), and
// 60 s of pen sound (target 300 ms). Prints a table; asserts nothing.
import { describe, it } from "vitest";
import { makeCanvas } from "../../ui/src/draw/canvas";
import {
  boardOf,
  EVERY_KIND,
  testPicture,
} from "../../ui/src/draw/board/boardFixtures";
import { drawBoardFrame } from "../../ui/src/draw/board/drawBoardFrame";
import { loadHandFaces } from "../../ui/src/draw/board/handFaces";
import { penSound, type PenState } from "../../ui/src/draw/board/penSound";
import { prepareBoard } from "../../ui/src/draw/board/prepareBoard";
import { analyse } from "../../ui/src/draw/board/strokes/analyse";
import { StrokeAnalyser } from "../../ui/src/draw/board/strokes/client";
import {
  noisyGradient,
  paintedShapes,
} from "../../ui/src/draw/board/strokes/fixtures";
import { frameCount } from "./quick";

const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
const p95 = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)]!;

describe("whiteboard costs", () => {
  it("analysis, frames and pen sound", async () => {
    const rows: string[] = [];
    for (const [name, pixels] of [
      ["painted picture", noisyGradient(1500, 1000)],
      ["painting of shapes", paintedShapes(1500, 1000)],
    ] as const) {
      const req = {
        recipe: "painted" as const,
        pixels,
        pen: "pencil" as const,
        colour: "wash" as const,
      };
      let start = performance.now();
      await new StrokeAnalyser().analyseStrokes("bench", () => req);
      rows.push(
        `analysis of a 1500 × 1000 ${name} in the worker: ${(performance.now() - start).toFixed(0)} ms`,
      );
      start = performance.now();
      analyse(req);
      rows.push(
        `the same on the page: ${(performance.now() - start).toFixed(0)} ms`,
      );
    }

    await loadHandFaces();
    const elements = [
      ...EVERY_KIND,
      { ...EVERY_KIND[1]!, slot: "corner", at: 6, picture: "flat.png" },
    ];
    const board = await prepareBoard(boardOf(elements, {}, 1920, 1080, 12000), {
      loadPicture: testPicture,
    });
    const canvas = makeCanvas(1920, 1080);
    const times: number[] = [];
    for (let k = 0; k < frameCount(60); k++) {
      const t0 = performance.now();
      drawBoardFrame(canvas, board, 10 + k / 30);
      canvas.getContext("2d")!.getImageData(0, 0, 1, 1);
      times.push(performance.now() - t0);
    }
    rows.push(
      `board frame at 1080p, six items drawn: ${median(times).toFixed(2)} ms median, ${p95(times).toFixed(2)} ms p95`,
    );

    const states: PenState[] = Array.from({ length: 1801 }, (_, k) => ({
      drawing: k % 90 < 60,
      x: (k * 37) % 1920,
      y: (k * 11) % 1080,
      tool: "marker",
      fill: false,
    }));
    const start = performance.now();
    penSound(states, 30, 60);
    rows.push(
      `pen sound for 60 s: ${(performance.now() - start).toFixed(0)} ms`,
    );
    console.log(rows.join("\n"));
  });
});

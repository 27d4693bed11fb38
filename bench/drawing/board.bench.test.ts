// Whiteboard costs in Chromium: stroke analysis of a 1500 × 1000 painted picture in the worker and on
// the page (targets 1.5 s and 3 s), for a noisy gradient (no lines) and a painting of shapes (traced
// and hatched), each in a worker started for it so that it is the worker's first analysis; board
// frames at 1920 × 1080 with six items once they are drawn (targets 20 ms median, 40 ms p95), and
// 60 s of pen sound (target 300 ms); then a 20 s board of 12 items on two pages with pictures at full
// size, prepared (its pictures analysed on the page) and every frame drawn in order as a streamed clip
// draws them, each finished by reading a pixel back. Prints a table; asserts nothing.
import { describe, it } from "vitest";
import { makeCanvas } from "../../ui/src/draw/canvas";
import {
  boardOf,
  EVERY_KIND,
  pictureOf,
  testPicture,
} from "../../ui/src/draw/board/board.fixture";
import { drawBoardFrame } from "../../ui/src/draw/board/drawBoardFrame";
import { loadHandFaces } from "../../ui/src/draw/board/handFaces";
import { penSound, type PenState } from "../../ui/src/draw/board/penSound";
import { prepareBoard } from "../../ui/src/draw/board/prepareBoard";
import { analyse } from "../../ui/src/draw/board/strokes/analyse";
import { StrokeAnalyser } from "../../ui/src/draw/board/strokes/client";
import type { BoardElement } from "../../ui/src/draw/board/boardTypes";
import {
  noisyGradient,
  paintedShapes,
  ringOnWhite,
} from "../../ui/src/draw/board/strokes/strokes.fixture";
import { frameCount } from "./quick";
import twelve from "./twelveItemBoard.json";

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

  it("a 20 s board of 12 items: preparing and every frame in order", async () => {
    await loadHandFaces();
    // The pictures by name: two painted ones coloured with a wash and a ring on white coloured by hand.
    const pictures: Record<string, () => ReturnType<typeof pictureOf>> = {
      "painted.png": () => pictureOf(paintedShapes(1500, 1000)),
      "lines.png": () => pictureOf(ringOnWhite(900)),
      "fractal.png": () => pictureOf(noisyGradient(1200, 900)),
    };
    const loadPicture = async (path: string) => pictures[path]!();
    const inputs = boardOf(
      twelve.elements as BoardElement[],
      {},
      1920,
      1080,
      twelve.durMs,
    );
    let start = performance.now();
    const board = await prepareBoard(inputs, { loadPicture });
    board.forwardOnly = true;
    const prepareMs = performance.now() - start;
    const canvas = makeCanvas(1920, 1080);
    const ctx = canvas.getContext("2d")!;
    const count = Math.ceil((twelve.durMs / 1000) * 30) + 1;
    const times: number[] = [];
    // The most the items' working canvases held at once (each item's are made when it starts and let go
    // once it is final), against seven canvases of every item's size held all along (`allAtOnce`).
    const held = () =>
      board.items.reduce((sum, it) => sum + (it.revealer?.heldBytes() ?? 0), 0);
    const allAtOnce = board.items.reduce(
      (sum, it) => sum + (it.revealer ? it.aw * it.ah * 4 * 7 : 0),
      0,
    );
    let heldPeak = 0;
    start = performance.now();
    for (let k = 0; k < frameCount(count); k++) {
      const t0 = performance.now();
      drawBoardFrame(canvas, board, k / 30);
      ctx.getImageData(0, 0, 1, 1);
      times.push(performance.now() - t0);
      heldPeak = Math.max(heldPeak, held());
    }
    const all = performance.now() - start;
    console.log(
      [
        `12-item board: prepared in ${prepareMs.toFixed(0)} ms`,
        `12-item board frames at 1080p, every frame of 20 s: ${median(times).toFixed(2)} ms median, ${p95(times).toFixed(2)} ms p95, ` +
          `slowest ${Math.max(...times).toFixed(1)} ms, all ${(all / 1000).toFixed(2)} s`,
        `12-item board: the items' working canvases held at most ${(heldPeak / 2 ** 20).toFixed(1)} MiB at once ` +
          `(seven of every item's size held all along: ${(allAtOnce / 2 ** 20).toFixed(1)} MiB)`,
      ].join("\n"),
    );
  });
});

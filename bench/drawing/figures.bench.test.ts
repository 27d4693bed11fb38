// Draw costs of cartoon figures at 1920 × 1080 in Chromium: a stick-figure scene frame (two groups of
// 12 and three props, target 12 ms median) and a single presenter figure (target 4 ms median). Prints
// a table; asserts nothing.
import { beforeAll, describe, it } from "vitest";
import { context2d, makeCanvas, type Ctx2D } from "../../ui/src/draw/canvas";
import { GRAPHIC_FACES } from "../../ui/src/draw/clips/graphicClip";
import { idleMotion } from "../../ui/src/draw/figures/actions";
import {
  drawSceneFrame,
  sceneFrame,
} from "../../ui/src/draw/figures/drawScene";
import { drawFigure } from "../../ui/src/draw/figures/drawFigure";
import { loadFaces } from "../../ui/src/draw/fonts/loadFaces";
import { frameBox } from "../../ui/src/draw/frameBox";
import { HOST_PRESETS } from "../../ui/src/tables/characters";
import { frameCount } from "./quick";

const FRAMES = frameCount(90);
const SHOT_MS = 8000;
const [W, H] = [1920, 1080];
const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

function cost(clipMs: number, draw: (ctx: Ctx2D, t: number) => void): string {
  const ctx = context2d(makeCanvas(W, H));
  const times: number[] = [];
  for (let i = 0; i < FRAMES; i++) {
    const start = performance.now();
    draw(ctx, (i * clipMs) / FRAMES);
    ctx.getImageData(0, 0, 1, 1); // waits for the drawing to finish
    times.push(performance.now() - start);
  }
  return `${median(times).toFixed(2)} ms (worst ${Math.max(...times).toFixed(2)} ms)`;
}

beforeAll(() => loadFaces(GRAPHIC_FACES));

describe("figure costs at 1920 × 1080", () => {
  it("frames", () => {
    const f = sceneFrame(
      {
        groups: [
          {
            who: "soldier",
            count: 12,
            action: "walk",
            highlight: { count: 3 },
          },
          { who: "builder", count: 12, action: "celebrate" },
        ],
        objects: [
          { name: "tank-ww2", motion: "drive" },
          { name: "factory", motion: "smoke" },
          { name: "cloud", motion: "rain" },
        ],
        labels: [{ text: "Three lost", points: "highlight" }],
        tag: "1944",
      },
      SHOT_MS,
      frameBox(W, H),
      W,
      H,
    );
    const host = HOST_PRESETS[0]!;
    const rows = [
      `figures scene (2 × 12, 3 props): ${cost(f.times.end, (ctx, t) => drawSceneFrame(ctx, f, t))}`,
      `host figure: ${cost(SHOT_MS, (ctx, t) => {
        ctx.clearRect(0, 0, W, H);
        drawFigure(
          ctx,
          host,
          { ...idleMotion(t / 1000, 0, 7), jaw: 0.5 },
          1500,
          1050,
          0.6,
          { legs: false, halo: 4 },
        );
      })}`,
    ];
    console.log(rows.join("\n"));
  });
});

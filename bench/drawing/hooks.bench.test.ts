// Frame costs of opening hooks and photo treatments at 1920 × 1080 and of drawn wipes at 960 × 540
// in Chromium: the median over the clip per style or kind. Targets: a hook frame within 12 ms, a
// treatment frame within 16 ms, a wipe frame within 4 ms. Prints a table; asserts nothing.
import { beforeAll, describe, inject, it } from "vitest";
import {
  context2d,
  makeCanvas,
  type AnyCanvas,
} from "../../ui/src/draw/canvas";
import { loadFaces } from "../../ui/src/draw/fonts/loadFaces";
import {
  drawHook,
  HOOK_PAINTERS,
  hookFaces,
  redactedPaper,
  softCopy,
  type HookPictures,
} from "../../ui/src/draw/hooks/drawHook";
import type { HookInputs } from "../../ui/src/draw/hooks/hookInputs";
import {
  drawTreatment,
  TREATMENT_PAINTERS,
} from "../../ui/src/draw/treatments/drawTreatment";
import {
  loadTreatment,
  treatmentFaces,
} from "../../ui/src/draw/treatments/loadTreatment";
import { TEXT_KINDS } from "../../ui/src/draw/treatments/textKinds";
import type { TreatmentInputs } from "../../ui/src/draw/treatments/treatmentInputs";
import { drawWipe } from "../../ui/src/draw/wipes/drawWipe";
import { DRAWN_WIPES } from "../../ui/src/tables/transitions";
import { frameCount } from "./quick";
import { picture } from "./picture";

const W = 1920;
const H = 1080;
const FRAMES = frameCount(40);
const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

/** The inputs of a 4 s treatment of a kind at 1920 × 1080, with the given fields. */
const treatmentAt1080 = (
  kind: string,
  more: Partial<TreatmentInputs>,
): TreatmentInputs => ({
  v: 3,
  kind,
  pictures: ["a", "b", "c"],
  w: W,
  h: H,
  clipMs: 4000,
  pace: 1,
  latin: true,
  rtl: false,
  font: "Arial",
  ...more,
});

/** A painting with shapes to draw and colours to wash in, so the sketch has strokes and colouring. */
function painting(): AnyCanvas {
  const c = picture();
  const ctx = context2d(c);
  const shapes: [string, number, number, number][] = [
    ["#f4d35e", 700, 420, 220],
    ["#ee6c4d", 1500, 700, 300],
    ["#3d5a80", 1100, 1050, 260],
    ["#2a9d8f", 400, 1000, 200],
  ];
  for (const [colour, x, y, r] of shapes) {
    ctx.fillStyle = colour;
    ctx.beginPath();
    ctx.arc(x, y, r, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.fillStyle = "#1b1b1b";
  ctx.fillRect(1800, 200, 400, 500);
  return c;
}

/** The median cost of drawing frames over a clip of clipMs. */
function cost(
  clipMs: number,
  draw: (ctx: ReturnType<typeof context2d>, t: number) => void,
  w = W,
  h = H,
): number {
  const ctx = context2d(makeCanvas(w, h));
  const times: number[] = [];
  for (let k = 0; k < FRAMES; k++) {
    const start = performance.now();
    draw(ctx, (k * clipMs) / FRAMES);
    ctx.getImageData(0, 0, 1, 1);
    times.push(performance.now() - start);
  }
  return median(times);
}

beforeAll(async () => {
  await loadFaces([
    ...hookFaces({ latin: true, font: "Arial" }),
    ...treatmentFaces({
      kind: "headline",
      latin: true,
      font: "Arial",
      type: "impact",
    }),
  ]);
});

describe("hook, treatment and wipe frame costs", () => {
  it("hooks at 1920 × 1080", () => {
    const pic = picture();
    const rows = Object.keys(HOOK_PAINTERS).map((style) => {
      const inputs: HookInputs = {
        v: 2,
        style,
        lead: "In 1969 they waited",
        punch: "Forty years",
        sub: "and nobody came",
        beats: ["Fire", "Flood", "Silence"],
        pictures: ["p"],
        accent: "#ffcc00",
        bg: "#101018",
        latin: true,
        rtl: false,
        font: "Arial",
        w: W,
        h: H,
        clipMs: 4000,
      };
      const loaded: HookPictures = {
        pictures: [pic],
        soft: softCopy(pic),
        paper: redactedPaper(W, H),
      };
      return `hook ${style}: ${cost(4000, (ctx, t) => drawHook(ctx, inputs, t, loaded)).toFixed(2)} ms`;
    });
    console.log(rows.join("\n"));
  });

  it("treatments at 1920 × 1080", async () => {
    const pic = picture();
    const rows: string[] = [];
    for (const kind of Object.keys(TREATMENT_PAINTERS)) {
      const text = kind in TEXT_KINDS;
      const inputs = treatmentAt1080(kind, {
        text: "The river came back",
        ...(text
          ? {
              kicker: "News",
              sub: "A line under",
              accent: "#FFE44D",
              panel: "#111318",
              type: "impact",
              exit: true,
            }
          : {}),
      });
      const state = await loadTreatment(inputs, async () => pic, true);
      rows.push(
        `treatment ${kind}: ${cost(4000, (ctx, t) => drawTreatment(ctx, inputs, t, state)).toFixed(2)} ms`,
      );
    }
    console.log(rows.join("\n"));
  });

  it("sketch-reveal, every frame of a 4 s clip at 30 fps, 1920 × 1080", async () => {
    const inputs = treatmentAt1080("sketch-reveal", {
      pictures: ["a"],
      sketch: { pen: "marker", colour: "wash", draws: "tool", skin: "light" },
      wb: 3,
    });
    const state = await loadTreatment(inputs, async () => painting(), true);
    const ctx = context2d(makeCanvas(W, H));
    const n = inject("benchQuick") ? 1 : 121;
    const times: number[] = [];
    for (let k = 0; k < n; k++) {
      const start = performance.now();
      drawTreatment(ctx, inputs, (k * 1000) / 30, state);
      ctx.getImageData(0, 0, 1, 1);
      times.push(performance.now() - start);
    }
    const sorted = [...times].sort((a, b) => a - b);
    const p95 =
      sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))]!;
    // The colour washes in from about 1.9 s to 3.4 s.
    const washing = times.filter((_, k) => k >= 57 && k <= 102);
    console.log(
      `treatment sketch-reveal, every frame: ${median(times).toFixed(2)} ms median, ` +
        `${p95.toFixed(2)} ms p95, ${sorted[sorted.length - 1]!.toFixed(2)} ms max over ${n} frames` +
        (washing.length
          ? `; ${median(washing).toFixed(2)} ms median from 1.9 to 3.4 s`
          : ""),
    );
  });

  it("wipes at 960 × 540", () => {
    const rows = DRAWN_WIPES.map(
      (kind) =>
        `wipe ${kind}: ${cost(800, (ctx, t) => drawWipe(ctx, kind, 960, 540, t, "#2b2b30"), 960, 540).toFixed(2)} ms`,
    );
    console.log(rows.join("\n"));
  });
});

// Draw costs of chart and timeline frames at 1920 × 1080 in Chromium: the median over the whole
// clip for each chart kind and for a timeline. Prints a table; asserts nothing.
import { beforeAll, describe, it } from "vitest";
import { frameCount } from "./quick";
import { context2d, makeCanvas } from "../../ui/src/draw/canvas";
import { PROBE_PALETTE } from "../../ui/src/draw/charts/chartProbes.fixture";
import { chartFrame, drawChartFrame } from "../../ui/src/draw/charts/drawChart";
import { CHART_KINDS, type Chart } from "../../ui/src/draw/charts/chartTypes";
import { GRAPHIC_FACES } from "../../ui/src/draw/clips/graphicClip";
import { loadFaces } from "../../ui/src/draw/fonts/loadFaces";
import { frameBox } from "../../ui/src/draw/frameBox";
import type { Ctx2D } from "../../ui/src/draw/canvas";
import {
  drawTimelineFrame,
  timelineFrame,
} from "../../ui/src/draw/timelines/drawTimeline";

const FRAMES = frameCount(90);
const SHOT_MS = 8000;
const [W, H] = [1920, 1080];
const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

function chartOf(kind: (typeof CHART_KINDS)[number]): Chart {
  const n =
    { counter: 1, progress: 1, pictogram: 1, versus: 2, scale: 2 }[
      kind as string
    ] ?? 4;
  const points = Array.from({ length: n }, (_, i) => ({
    label: `Label ${i + 1}`,
    value: 12 + 7 * i,
    from: 30 - 6 * i,
  }));
  return {
    kind,
    title: "A chart of the year",
    unit: "%",
    points,
    icon: "user",
    stages: ["1990", "2020"],
  };
}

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

describe("chart and timeline costs at 1920 × 1080", () => {
  it("frames", () => {
    const box = frameBox(W, H);
    const rows = CHART_KINDS.map((kind) => {
      const f = chartFrame(
        chartOf(kind),
        "A chart of the year",
        SHOT_MS,
        box,
        PROBE_PALETTE,
      );
      return `chart ${kind}: ${cost(f.clipMs, (ctx, t) => drawChartFrame(ctx, f, t))}`;
    });
    const events = ["1957", "1961", "1969", "1972", "1986"].map((when) => ({
      when,
      label: `What happened in ${when}`,
    }));
    const t = timelineFrame(
      { events },
      "The race to the Moon",
      SHOT_MS,
      box,
      PROBE_PALETTE,
    );
    rows.push(
      `timeline: ${cost(t.clipMs, (ctx, tm) => drawTimelineFrame(ctx, t, tm))}`,
    );
    console.log(rows.join("\n"));
  });
});

// The stand-in photograph of the drawing benchmarks: a 2496 × 1404 sky-to-sand gradient, as pictures are loaded at
// 1.3 times the frame they fill.
import { context2d, makeCanvas, type AnyCanvas } from "../../ui/src/draw/canvas";

export function picture(): AnyCanvas {
  const c = makeCanvas(2496, 1404);
  const ctx = context2d(c);
  const g = ctx.createLinearGradient(0, 0, 0, 1404);
  g.addColorStop(0, "#2a5d9f");
  g.addColorStop(1, "#f0b36b");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, 2496, 1404);
  return c;
}

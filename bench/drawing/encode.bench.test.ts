// PNG encoding of drawn frames in Chromium: the canvas's own encoder (pixels put on an off-screen canvas, then
// convertToBlob, as the frame encoders did) against the app's PNG writer, on frames of the card, the route mark,
// the rain and snow loops and the statement hook, each pair measured one after the other (A, B, A, B ...). The
// JPEG kinds (relief map, photo treatment) are measured with the canvas's JPEG at 0.95 against the PNG writer, for
// time and size. Leaves the middle frame of each kind in build/bench-frames/ (raw RGBA) for the window's own
// measurement (bench/drawing/encode_window.mjs). Prints a line per kind; asserts nothing.
import { beforeAll, describe, it } from "vitest";
import { commands } from "vitest/browser";
import { frameCount } from "./quick";
import { picture } from "./picture";
import { defaultCaption, type Shot } from "../../ui/src/project/document";
import { context2d, makeCanvas } from "../../ui/src/draw/canvas";
import { cardSpec } from "../../ui/src/draw/card/cardInputs";
import { TYPE_STYLES } from "../../ui/src/draw/card/cardTypes";
import { cardAssets, cardFaces, drawCardFrame } from "../../ui/src/draw/card/drawCardFrame";
import { loadFaces } from "../../ui/src/draw/fonts/loadFaces";
import { paintMarkClip } from "../../ui/src/draw/marks/drawMark";
import { inputsOf } from "../../ui/src/draw/testing/marks";
import { drawAtmosphere } from "../../ui/src/draw/atmos/drawAtmosphere";
import { drawHook, hookFaces, redactedPaper, softCopy } from "../../ui/src/draw/hooks/drawHook";
import type { HookInputs } from "../../ui/src/draw/hooks/hookInputs";
import { drawTreatment } from "../../ui/src/draw/treatments/drawTreatment";
import { loadTreatment, treatmentFaces } from "../../ui/src/draw/treatments/loadTreatment";
import type { TreatmentInputs } from "../../ui/src/draw/treatments/treatmentInputs";
import { paletteOf } from "../../ui/src/draw/card/palette";
import { frameBox } from "../../ui/src/draw/frameBox";
import { mapFootage } from "../../ui/src/plan/maps/mapFootage";
import { writePng } from "../../ui/src/render/pngWriter";

type Ctx = ReturnType<typeof context2d>;
interface Kind {
  name: string;
  w: number;
  h: number;
  clipMs: number;
  jpeg?: boolean;
  draw: (ctx: Ctx, tMs: number) => void;
}

const W = 1920;
const H = 1080;
const FRAMES = frameCount(6);
const ROUNDS = frameCount(3);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

async function kinds(): Promise<Kind[]> {
  const project = { aspectRatio: "16:9" as const, cardBackground: "#101018", caption: { ...defaultCaption(), size: 64 } };
  const card = (backdrop: string): Kind => {
    const shot: Shot = { id: `enc_${backdrop}`, footage: "motion-graphic", visualPrompt: "Rivers shape the land", weight: 1, graphicTemplate: "statement", graphicBackdrop: backdrop, graphicEntrance: "auto", graphicKicker: "Chapter two" };
    const spec = cardSpec(project, shot, 12000);
    const assets = cardAssets(spec);
    return { name: `card on ${backdrop}`, w: spec.w, h: spec.h, clipMs: 12000, draw: (ctx, t) => drawCardFrame(ctx, spec, t, assets) };
  };
  const route = inputsOf("route");
  const pic = picture();
  const hook: HookInputs = {
    v: 2, style: "statement", lead: "In 1969 they waited", punch: "Forty years", sub: "and nobody came",
    beats: ["Fire", "Flood", "Silence"], pictures: ["p"], accent: "#ffcc00", bg: "#101018", latin: true, rtl: false,
    font: "Arial", w: W, h: H, clipMs: 4000,
  };
  const hookPictures = { pictures: [pic], soft: softCopy(pic), paper: redactedPaper(W, H) };
  const treatment: TreatmentInputs = {
    v: 3, kind: "headline", text: "The river came back", pictures: ["a", "b", "c"], w: W, h: H, clipMs: 4000,
    pace: 1, latin: true, rtl: false, font: "Arial", kicker: "News", sub: "A line under", accent: "#FFE44D",
    panel: "#111318", type: "impact", exit: true,
  };
  const treatmentState = await loadTreatment(treatment, async () => pic, true);
  const mapShot: Shot = { id: "enc_map", footage: "map", visualPrompt: "route", weight: 1, map: { kind: "route", places: ["Paris", "Rome", "Athens"], vehicle: "plane" } };
  const mapPlan = await mapFootage.plan(mapShot, 20000, frameBox(W, H), paletteOf({ bg: "#101018", accent: "#f5b800", ink: "#ffffff" }, "relief"), {});
  if (typeof mapPlan === "string") throw new Error(mapPlan);
  return [
    card("plain"),
    card("grain"),
    { name: "route mark", w: route.rect.w, h: route.rect.h, clipMs: route.clipMs, draw: (ctx, t) => paintMarkClip(ctx, route, t) },
    { name: "rain", w: W, h: H, clipMs: 3000, draw: (ctx, t) => drawAtmosphere(ctx, "rain", W, H, t) },
    { name: "snow", w: W, h: H, clipMs: 12000, draw: (ctx, t) => drawAtmosphere(ctx, "snow", W, H, t) },
    { name: "hook", w: W, h: H, clipMs: 4000, draw: (ctx, t) => drawHook(ctx, hook, t, hookPictures) },
    { name: "relief map", w: W, h: H, clipMs: mapPlan.clipMs, jpeg: true, draw: (ctx, t) => mapPlan.frame(ctx, t) },
    { name: "treatment", w: W, h: H, clipMs: 4000, jpeg: true, draw: (ctx, t) => drawTreatment(ctx, treatment, t, treatmentState) },
  ];
}

/** The canvas's encoder as the frame encoders used it: the pixels put on a canvas, then convertToBlob. */
async function canvasEncode(canvas: OffscreenCanvas, pixels: ImageData, type: string, quality?: number): Promise<number> {
  context2d(canvas).putImageData(pixels, 0, 0);
  return (await canvas.convertToBlob({ type, quality })).size;
}

function base64(bytes: Uint8ClampedArray): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

beforeAll(async () => {
  await loadFaces([
    ...TYPE_STYLES.flatMap((type) => cardFaces({ type } as never)),
    ...hookFaces({ latin: true, font: "Arial" }),
    ...treatmentFaces({ kind: "headline", latin: true, font: "Arial", type: "impact" }),
  ]);
  const i = inputsOf("word");
  await loadFaces([{ family: i.type.display, weight: i.type.weight }, { family: i.type.body, weight: 600 }]);
});

describe("frame encoding", () => {
  it("the canvas's encoder against the PNG writer, frame by frame", async () => {
    const rows: string[] = [];
    for (const kind of await kinds()) {
      const ctx = context2d(makeCanvas(kind.w, kind.h));
      const target = new OffscreenCanvas(kind.w, kind.h);
      const frames: ImageData[] = [];
      for (let k = 0; k < FRAMES; k++) {
        kind.draw(ctx, ((k + 0.5) * kind.clipMs) / FRAMES);
        frames.push(ctx.getImageData(0, 0, kind.w, kind.h));
      }
      const canvasMs: number[] = [];
      const writerMs: number[] = [];
      const canvasBytes: number[] = [];
      const writerBytes: number[] = [];
      for (let round = 0; round < ROUNDS; round++) {
        for (const pixels of frames) {
          let t = performance.now();
          const size = await canvasEncode(target, pixels, kind.jpeg ? "image/jpeg" : "image/png", kind.jpeg ? 0.95 : undefined);
          canvasMs.push(performance.now() - t);
          t = performance.now();
          const png = writePng(pixels);
          writerMs.push(performance.now() - t);
          if (round === 0) {
            canvasBytes.push(size);
            writerBytes.push(png.byteLength);
          }
        }
      }
      const a = median(canvasMs);
      const b = median(writerMs);
      const kib = (xs: number[]) => (median(xs) / 1024).toFixed(0);
      rows.push(
        `encode ${kind.name} (${kind.w} × ${kind.h}): canvas ${kind.jpeg ? "JPEG 0.95" : "PNG"} ${a.toFixed(1)} ms, ${kib(canvasBytes)} KiB; ` +
          `PNG writer ${b.toFixed(1)} ms, ${kib(writerBytes)} KiB; time ${(b / a).toFixed(2)}×, size ${(median(writerBytes) / median(canvasBytes)).toFixed(2)}×`,
      );
      const middle = frames[frames.length >> 1]!;
      await commands.writeFile(
        `../build/bench-frames/${kind.name.replace(/ /g, "-")}-${kind.w}x${kind.h}${kind.jpeg ? "-jpeg" : ""}.rgba`,
        base64(middle.data),
        "base64",
      );
    }
    console.log(rows.join("\n"));
  });
});

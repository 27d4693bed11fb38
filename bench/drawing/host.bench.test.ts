// Draw cost of a host frame in Chromium: the median over a 12 s clip of a talking host at the left of a
// 1920 × 1080 frame (794 × 692 box), and at its largest (a full-height host), target 4 ms. Prints a table; asserts
// nothing.
import { describe, it } from "vitest";
import { context2d, makeCanvas } from "../../ui/src/draw/canvas";
import { drawHostFrame } from "../../ui/src/draw/host/drawHostFrame";
import { hostBox, hostSeed } from "../../ui/src/draw/host/hostBox";
import type { HostInputs } from "../../ui/src/draw/host/hostInputs";
import { voiceFrames, voiceFromWords } from "../../ui/src/draw/host/hostVoice";
import { mouthTrack } from "../../ui/src/draw/host/mouthTrack";
import { HOST_PRESETS } from "../../ui/src/tables/characters";
import { frameCount } from "./quick";

const FPS = 30;
const CLIP_MS = 12000;
const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

function inputs(place: string, look = HOST_PRESETS[0]!): HostInputs {
  const words = Array.from({ length: 30 }, (_, i) => ({
    word: ["river", "shapes", "the", "land"][i % 4]!,
    startMs: i * 390,
    endMs: i * 390 + 300,
  }));
  return {
    character: look.id,
    place: place as HostInputs["place"],
    box: hostBox(place, "16:9"),
    durMs: CLIP_MS,
    fps: FPS,
    poses: [
      { t: 0, pose: "wave" },
      { t: 4, pose: "explain" },
      { t: 8, pose: "point" },
    ],
    moods: [
      { t: 0, mood: "happy" },
      { t: 6, mood: "worried" },
    ],
    words,
    seed: hostSeed("scene_1"),
    look,
    sceneNumber: 1,
  };
}

describe("host frame costs at 1920 × 1080", () => {
  it("frames", () => {
    const rows = ["left", "full"].map((place) => {
      const spec = inputs(place);
      const frames = voiceFrames(CLIP_MS, FPS);
      const track = mouthTrack(spec, voiceFromWords(spec.words, frames, FPS));
      const ctx = context2d(makeCanvas(spec.box.w, spec.box.h));
      const times: number[] = [];
      for (let i = 0; i < frames && i < 4 * frameCount(frames); i += 4) {
        const start = performance.now();
        drawHostFrame(ctx, spec, track, (i * 1000) / FPS);
        ctx.getImageData(0, 0, 1, 1); // waits for the drawing to finish
        times.push(performance.now() - start);
      }
      return `host frame ${place} (${spec.box.w} × ${spec.box.h}): ${median(times).toFixed(2)} ms (worst ${Math.max(...times).toFixed(2)} ms, target 4 ms)`;
    });
    console.log(rows.join("\n"));
  });
});

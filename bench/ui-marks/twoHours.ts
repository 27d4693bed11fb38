// The two-hour project the marks benchmarks place on: 600 scenes of 12 s with 30 timed words and two picture shots
// each (1,200 shots, 18,000 words), every picture showing a ship, an island and a tower found by a trusted finder.
import type { Project } from "../../ui/src/project/document";
import { longProject } from "../longProject";

export const MARK_LINES = [
  "From the old port they sailed to the island with 1,500 men.",
  "Cold. Silent. Nobody came back to the harbour that winter.",
  "On 4 July 1776 twelve soldiers crossed the bridge near the tower.",
  "The ship was not real, but the lighthouse stood on the hill.",
];

const thing = (label: string, x: number) => ({
  label,
  box: [x, 0.4, x + 0.2, 0.65],
});

/** `said(i)`: the 30 words of scene i; `prompt(i, k)`: the picture prompt of its shot k. */
export function twoHourProject(
  scenes: number,
  said: (i: number) => string[],
  prompt: (i: number, k: number) => string = () => "",
): Project {
  return longProject({
    scenes,
    sceneMs: 12_000,
    said,
    shots: (i) =>
      [0, 1].map((k) => ({
        id: `shot_${i}_${k}`,
        footage: "ai-image",
        visualPrompt: prompt(i, k),
        weight: 1,
        fromWord: k * 15,
        visual: {
          kind: "image",
          source: "ai",
          path: `/p/${i}_${k}.png`,
          things: [
            thing("ship", 0.55),
            thing("island", 0.1),
            thing("tower", 0.3),
          ],
          thingsBy: "gemini",
          thingsVer: 2,
          size: [1920, 1080],
        },
      })),
  });
}

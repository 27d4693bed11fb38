// The two-hour project the marks benchmarks place on: 600 scenes of 12 s with 30 timed words and two picture shots
// each (1,200 shots, 18,000 words), every picture showing a ship, an island and a tower found by a trusted finder.
import {
  newProject,
  type Project,
  type Scene,
} from "../../ui/src/project/document";

export const MARK_LINES = [
  "From the old port they sailed to the island with 1,500 men.",
  "Cold. Silent. Nobody came back to the harbour that winter.",
  "On 4 July 1776 twelve soldiers crossed the bridge near the tower.",
  "The ship was not real, but the lighthouse stood on the hill.",
];

/** `said(i)`: the 30 words of scene i; `prompt(i, k)`: the picture prompt of its shot k. */
export function twoHourProject(
  scenes: number,
  said: (i: number) => string[],
  prompt: (i: number, k: number) => string = () => "",
): Project {
  const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
  const list: Scene[] = [];
  for (let i = 0; i < scenes; i++) {
    const text = said(i);
    const words = text.map((word, k) => ({
      word,
      startMs: k * 400,
      endMs: k * 400 + 330,
    }));
    const thing = (label: string, x: number) => ({
      label,
      box: [x, 0.4, x + 0.2, 0.65],
    });
    list.push({
      id: `scene_${i}`,
      index: i,
      narration: text.join(" "),
      visualPrompt: "",
      durationMs: 12_000,
      audio: { path: `/a/${i}.mp3`, durationMs: 12_000 },
      words,
      shots: [0, 1].map((k) => ({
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
  p.scenes = list;
  p.sourceMode = "ai-director";
  return p;
}

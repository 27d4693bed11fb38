// Times (in processor time) placing the marks of a two-hour project (target 500 ms, shared with its atmospheres),
// its cameras aimed first, on one core. Prints one line per measurement and fails when a median is over its target.
import { it } from "vitest";
import { time, quick } from "../cpuTime";
import {
  newProject,
  type Project,
  type Scene,
} from "../../ui/src/project/document";
import { placeMarks } from "../../ui/src/plan/marks/placeMarks";
import { aimProject } from "../../ui/src/plan/aim/aimCameras";

const LINES = [
  "From the old port they sailed to the island with 1,500 men.",
  "Cold. Silent. Nobody came back to the harbour that winter.",
  "On 4 July 1776 twelve soldiers crossed the bridge near the tower.",
  "The ship was not real, but the lighthouse stood on the hill.",
];

/** 600 scenes of 12 s with 30 timed words and two picture shots each: 1,200 shots, 18,000 words. */
function twoHourProject(scenes: number): Project {
  const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
  const list: Scene[] = [];
  for (let i = 0; i < scenes; i++) {
    const text = (
      LINES[i % 4]! +
      " " +
      LINES[(i + 1) % 4]! +
      " " +
      LINES[(i + 2) % 4]!
    )
      .split(" ")
      .slice(0, 30);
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
        visualPrompt: "",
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

it("places the marks of a two-hour project within its target", () => {
  const project = twoHourProject(quick ? 20 : 600);
  const aimed = aimProject(project);
  const marks = time(() => placeMarks(aimed.project, () => 1), quick ? 1 : 5);
  console.log(
    `# ${aimed.aimed} shots aimed, ${placeMarks(aimed.project, () => 1).placed} shots with marks`,
  );
  console.log(`placing marks: ${marks.toFixed(1)} ms (target 500 ms)`);
  if (!quick && marks > 500) throw new Error("over target");
});

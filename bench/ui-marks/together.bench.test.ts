// Times (in processor time) choosing both the marks and the atmospheres of a two-hour project, as the automatic
// run does one after the other: 600 scenes of 12 s with two picture shots each (1,200 in all) and 30 words a scene
// (18,000 in all), lines that call for marks and for weather, light and fire, every scene's words its own. Target
// 500 ms for the two together, on one core. Prints one line and fails over the target.
import { it } from "vitest";
import { quick, time } from "../cpuTime";
import {
  newProject,
  type Project,
  type Scene,
} from "../../ui/src/project/document";
import { placeMarks } from "../../ui/src/plan/marks/placeMarks";
import { placeAtmospheres } from "../../ui/src/plan/atmos/place";
import { aimProject } from "../../ui/src/plan/aim/aimCameras";

const LINES = [
  "From the old port they sailed to the island with 1,500 men.",
  "Cold. Silent. Nobody came back to the harbour that winter.",
  "On 4 July 1776 twelve soldiers crossed the bridge near the tower.",
  "The ship was not real, but the lighthouse stood on the hill.",
  "The rain fell on the harbour all night while the storm moved in.",
  "Smoke rose over the ruined tower and the old chimney after the battle.",
  "The flames of the campfire threw sparks over the island at night.",
  "Snow covered the port and the frozen river in the long winter.",
];
const PROMPTS = [
  "a wide harbour at dusk, overcast sky, wet cobbles",
  "a lighthouse on a hill, warm light",
  "a close up portrait of an old sailor",
  "an island in the sea, clear sky",
];

function twoHourProject(scenes: number): Project {
  const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
  const list: Scene[] = [];
  for (let i = 0; i < scenes; i++) {
    const said = (k: number) => [
      ...LINES[(i * 3 + k) % LINES.length]!.split(" ").slice(0, 13),
      "mile",
      `${i}`,
    ];
    const text = [...said(0), ...said(1)];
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
        visualPrompt: `${PROMPTS[(i + k) % PROMPTS.length]!}, view ${i}`,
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

it("places the marks and the atmospheres of a two-hour project within their shared target", () => {
  const { project } = aimProject(twoHourProject(quick ? 20 : 600));
  // A fresh copy each time: the shots' timing is kept per scene object once worked out.
  const fresh = () => ({
    ...project,
    scenes: project.scenes.map((s) => ({ ...s })),
  });
  const ms = time(
    () => {
      placeMarks(fresh(), () => 1);
      placeAtmospheres(fresh());
    },
    quick ? 1 : 5,
  );
  const marked = placeMarks(project, () => 1).placed;
  const { shown } = placeAtmospheres(project);
  console.log(`# ${marked} shots with marks, ${shown} with an atmosphere`);
  console.log(
    `placing marks and atmospheres: ${ms.toFixed(1)} ms (target 500 ms)`,
  );
  if (!quick && ms > 500) throw new Error("over target");
});

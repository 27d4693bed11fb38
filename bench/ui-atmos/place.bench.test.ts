// Times (in processor time) placing the atmospheres of a two-hour project on one core: 600 scenes of 12 s, two
// picture shots each (1,200 in all), 30 words a scene (18,000 in all), lines and prompts that call for weather,
// light and fire. Target 500 ms for the whole placing. Prints one line and fails over the target.
import { it } from "vitest";
import { quick, time } from "../cpuTime";
import { placeAtmospheres } from "../../ui/src/plan/atmos/place";
import {
  newProject,
  type Project,
  type Scene,
} from "../../ui/src/project/document";

const LINES = [
  "the rain fell on the harbour all night while the storm moved in from the sea",
  "smoke rose over the ruined factory and the old chimney after the battle",
  "sunbeams came through the cathedral window and dust drifted in the light",
  "the flames of the campfire threw sparks into the dark forest",
  "snow covered the village and the frozen river in the long winter",
  "nothing in particular happened at the market on that ordinary day",
];
const PROMPTS = [
  "a wide street at dusk, overcast sky, wet cobbles",
  "a cathedral interior with tall windows, warm light",
  "a close up portrait of an old man",
  "a village in the mountains, clear sky",
];

function twoHourProject(): Project {
  const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
  const scenes: Scene[] = [];
  for (let i = 0; i < 600; i++) {
    // Each scene's lines end in their own words, as a real script's do: no two scenes read the same text.
    const a = [
      ...LINES[i % LINES.length]!.split(" ").slice(0, 13),
      "post",
      `${i}`,
    ].join(" ");
    const b = [
      ...LINES[(i * 7 + 3) % LINES.length]!.split(" ").slice(0, 13),
      "mile",
      `${i}`,
    ].join(" ");
    scenes.push({
      id: `scene_${i}`,
      index: i,
      narration: `${a} ${b}`,
      visualPrompt: "",
      durationMs: 12_000,
      shots: [a, b].map((line, k) => ({
        id: `s${i}_${k}`,
        footage: "ai-image",
        visualPrompt: PROMPTS[(i + k) % PROMPTS.length]!,
        weight: 1,
        fromWord: k * 15,
        visual: {
          kind: "image",
          source: "ai",
          path: `/p/${i}_${k}.png`,
          things: [{ label: line.split(" ")[1]!, box: [0.2, 0.3, 0.6, 0.9] }],
        },
      })),
    });
  }
  return { ...p, scenes };
}

it("places the atmospheres of a two-hour project within its target", () => {
  const project = twoHourProject();
  // A fresh copy each time: the shots' timing is kept per scene object once worked out.
  const ms = time(
    () =>
      placeAtmospheres({
        ...project,
        scenes: project.scenes.map((s) => ({ ...s })),
      }),
    5,
  );
  const { shown } = placeAtmospheres(project);
  console.log(`# ${shown} of 1200 picture shots show an atmosphere`);
  console.log(`placing: ${ms.toFixed(1)} ms (target 500 ms)`);
  if (!quick && ms > 500) throw new Error("over target");
});

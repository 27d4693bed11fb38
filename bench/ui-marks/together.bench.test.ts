// Times (in processor time) choosing both the marks and the atmospheres of a two-hour project, as the automatic
// run does one after the other: 600 scenes of 12 s with two picture shots each (1,200 in all) and 30 words a scene
// (18,000 in all), lines that call for marks and for weather, light and fire, every scene's words its own. Target
// 500 ms for the two together, on one core. Prints one line and fails over the target.
import { it } from "vitest";
import { quick, time } from "../cpuTime";
import { placeMarks } from "../../ui/src/plan/marks/placeMarks";
import { placeAtmospheres } from "../../ui/src/plan/atmos/place";
import { aimProject } from "../../ui/src/plan/aim/aimCameras";
import { MARK_LINES, twoHourProject } from "./twoHours";

const LINES = [
  ...MARK_LINES,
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

/** Two lines of 13 words, each ending in words of the scene's own. */
const said = (i: number) =>
  [0, 1].flatMap((k) => [
    ...LINES[(i * 3 + k) % LINES.length]!.split(" ").slice(0, 13),
    "mile",
    `${i}`,
  ]);
const prompt = (i: number, k: number) =>
  `${PROMPTS[(i + k) % PROMPTS.length]!}, view ${i}`;

it("places the marks and the atmospheres of a two-hour project within their shared target", () => {
  const { project } = aimProject(
    twoHourProject(quick ? 20 : 600, said, prompt),
  );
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

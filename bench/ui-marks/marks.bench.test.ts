// Times (in processor time) placing the marks of a two-hour project (target 500 ms, shared with its atmospheres),
// its cameras aimed first, on one core. Prints one line per measurement and fails when a median is over its target.
import { it } from "vitest";
import { time, quick } from "../cpuTime";
import { placeMarks } from "../../ui/src/plan/marks/placeMarks";
import { aimProject } from "../../ui/src/plan/aim/aimCameras";
import { MARK_LINES, twoHourProject } from "./twoHours";

/** Three of the lines, cut at 30 words. */
const said = (i: number) =>
  [0, 1, 2]
    .map((k) => MARK_LINES[(i + k) % 4]!)
    .join(" ")
    .split(" ")
    .slice(0, 30);

it("places the marks of a two-hour project within its target", () => {
  const project = twoHourProject(quick ? 20 : 600, said);
  const aimed = aimProject(project);
  const marks = time(() => placeMarks(aimed.project, () => 1), quick ? 1 : 5);
  console.log(
    `# ${aimed.aimed} shots aimed, ${placeMarks(aimed.project, () => 1).placed} shots with marks`,
  );
  console.log(`placing marks: ${marks.toFixed(1)} ms (target 500 ms)`);
  if (!quick && marks > 500) throw new Error("over target");
});

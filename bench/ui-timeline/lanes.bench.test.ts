// Times (in processor time) the timeline's derived lanes of a two-hour project on one core: scene blocks, shots,
// caption cues and cuts, recomputed as after every change (target 25 ms). The sound and light lanes follow a
// moment later and have their own benchmark (bench/cues). Prints one line and fails when the median is over its
// target.
import { it } from "vitest";
import { quick } from "../cpuTime";
import { longProject, perChange, vocabWords } from "../longProject";
import { derivePictureLanes } from "../../ui/src/timeline/derivedLanes";
import type { Project } from "../../ui/src/project/document";

/** 720 scenes of 10 s, 18,000 timed words, 2,500 shots anchored on their words, one scene change in four. */
function twoHourProject(): Project {
  const p = longProject({
    scenes: 720,
    sceneMs: 10_000,
    said: (i) => vocabWords(i, 25),
    shots: (i) =>
      Array.from({ length: i < 340 ? 4 : 3 }, (_, k) => ({
        id: `shot_${i}_${k}`,
        footage: "ai-image",
        visualPrompt: "",
        weight: 1,
        fromWord: k === 0 ? 0 : k * 6,
        transition: k === 0 && i % 3 === 0 ? "dissolve" : undefined,
        visual: { kind: "image", source: "ai", path: `/p/${i}_${k}.png` },
      })),
    extra: (i) => (i % 4 === 3 ? { board: { on: false } } : {}),
  });
  p.caption.wordsPerCaption = 0;
  const shotCount = p.scenes.reduce((n, s) => n + (s.shots?.length ?? 0), 0);
  if (shotCount < 2500) throw new Error(`only ${shotCount} shots`);
  return p;
}

it("derives the lanes of a two-hour project within the target", () => {
  const project = twoHourProject();
  let lanes = derivePictureLanes(project);
  const ms = perChange(project, (p) => (lanes = derivePictureLanes(p)));
  console.log(
    `# ${lanes.scenes.length} scenes, ${lanes.cuts.length} cuts, ${lanes.captions.length} captions`,
  );
  console.log(`derived lanes per change: ${ms.toFixed(1)} ms (target 25 ms)`);
  if (!quick && ms > 25) throw new Error("over target");
});

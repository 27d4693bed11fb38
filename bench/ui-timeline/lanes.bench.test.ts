// Times (in processor time) the timeline's derived lanes of a two-hour project on one core: scene blocks, shots,
// caption cues and cuts, recomputed as after every change (target 25 ms). The sound and light lanes follow a
// moment later and have their own benchmark (bench/cues). Prints one line and fails when the median is over its
// target.
import { it } from "vitest";
import { cpuMs, median, quick } from "../cpuTime";
import { derivePictureLanes } from "../../ui/src/timeline/derivedLanes";
import {
  newProject,
  type Project,
  type Scene,
  type Shot,
} from "../../ui/src/project/document";

const VOCAB =
  "river stone harbour lantern market winter engine letter garden soldier island bridge signal".split(
    " ",
  );
const SCENE_MS = 10_000;
const WORDS_PER_SCENE = 25;

/** 720 scenes of 10 s, 18,000 timed words, 2,500 shots anchored on their words, one scene change in four. */
function twoHourProject(): Project {
  const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
  p.sourceMode = "ai-director";
  p.caption.wordsPerCaption = 0;
  let shotCount = 0;
  const scenes: Scene[] = [];
  for (let i = 0; i < 720; i++) {
    const words = Array.from({ length: WORDS_PER_SCENE }, (_, k) => ({
      word: VOCAB[(i * 5 + k) % VOCAB.length]! + (k % 9 === 8 ? "." : ""),
      startMs: k * 400,
      endMs: k * 400 + 330,
    }));
    const n = i < 340 ? 4 : 3;
    const shots: Shot[] = Array.from({ length: n }, (_, k) => ({
      id: `shot_${i}_${k}`,
      footage: "ai-image",
      visualPrompt: "",
      weight: 1,
      fromWord: k === 0 ? 0 : k * 6,
      transition: k === 0 && i % 3 === 0 ? "dissolve" : undefined,
      visual: { kind: "image", source: "ai", path: `/p/${i}_${k}.png` },
    }));
    shotCount += n;
    scenes.push({
      id: `scene_${i}`,
      index: i,
      narration: words.map((w) => w.word).join(" "),
      visualPrompt: "",
      durationMs: SCENE_MS,
      audio: { path: `/a/${i}.mp3`, durationMs: SCENE_MS },
      words,
      shots,
      board: i % 4 === 3 ? { on: false } : undefined,
    });
  }
  p.scenes = scenes;
  if (shotCount < 2500) throw new Error(`only ${shotCount} shots`);
  return p;
}

it("derives the lanes of a two-hour project within the target", () => {
  const project = twoHourProject();
  const runs: number[] = [];
  let lanes = derivePictureLanes(project);
  for (let i = 0; i < 15; i++) {
    // Every change makes a new document: a scene's length is edited before each run.
    const scenes = [...project.scenes];
    scenes[i] = { ...scenes[i]!, durationMs: SCENE_MS + 100 * (i + 1) };
    const changed = { ...project, scenes };
    runs.push(cpuMs(() => (lanes = derivePictureLanes(changed))));
  }
  const ms = median(runs);
  console.log(
    `# ${lanes.scenes.length} scenes, ${lanes.cuts.length} cuts, ${lanes.captions.length} captions`,
  );
  console.log(`derived lanes per change: ${ms.toFixed(1)} ms (target 25 ms)`);
  if (!quick && ms > 25) throw new Error("over target");
});

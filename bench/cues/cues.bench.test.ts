// Times (in processor time, one core) what runs again after every change of a two-hour project (900 scenes, 3,600
// shots, 18,000 timed words, sound and light effects on every cut, the editor cutting): the sound cues with the
// light effects (target 50 ms together) and the YouTube check (target 100 ms). Prints one line per figure and fails
// when a median is over its target.
import { it } from "vitest";
import { quick } from "../cpuTime";
import { longProject, perChange, vocabWords } from "../longProject";
import type { Project } from "../../ui/src/project/document";
import { soundCues } from "../../ui/src/sound/cues";
import { lightEffects } from "../../ui/src/sound/light";
import { SOUND_LIBRARY } from "../../ui/src/sound/library";
import { youtubeCheck } from "../../ui/src/render/youtubeCheck";

const SCENES = quick ? 20 : 900;
const TRANSITIONS = ["none", "dissolve", "whip-left", "zoom-through", "fade"];

/** 900 scenes of 8 s with 20 timed words and 4 anchored shots each; every tenth scene has its host on. */
function twoHourProject(): Project {
  const p = longProject({
    scenes: SCENES,
    sceneMs: 8000,
    said: (i) => vocabWords(i, 20),
    shots: (i) =>
      Array.from({ length: 4 }, (_, k) => ({
        id: `shot_${i}_${k}`,
        footage: "ai-image",
        visualPrompt: k % 2 ? "a soldier on a bridge" : "a harbour at dawn",
        weight: 1,
        fromWord: k * 5,
        transition: TRANSITIONS[(i + k) % TRANSITIONS.length],
        visual: {
          kind: "image",
          source: "replicate",
          path: `/p/${i}_${k}.png`,
          ...(k === 3
            ? { attribution: `Archive ${i % 40}`, license: "CC BY 4.0" }
            : {}),
        },
        animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1.07 } },
      })),
    extra: (i) => (i % 10 === 0 ? { host: { on: true } } : {}),
  });
  p.sfx = { enabled: true, volume: 0.35, cuts: "all", style: "auto" };
  p.lightFx = { enabled: true, strength: 0.7, cuts: "all", style: "auto" };
  p.editing = "normal";
  return p;
}

it("computes the cues, the light and the check of a two-hour project within their targets", () => {
  const project = twoHourProject();
  let cues = 0;
  let lights = 0;
  const effects = perChange(project, (p) => {
    const list = soundCues(p, SOUND_LIBRARY);
    cues = list.length;
    lights = lightEffects(p, SOUND_LIBRARY, list).length;
  });
  let items = 0;
  const check = perChange(project, (p) => {
    items = youtubeCheck(p, ["music"], 0).result.items.length;
  });
  console.log(
    `# ${project.scenes.length} scenes, ${cues} cues, ${lights} light effects, ${items} check items`,
  );
  console.log(
    `sound cues and light per change: ${effects.toFixed(1)} ms (target 50 ms)`,
  );
  console.log(
    `YouTube check per change: ${check.toFixed(1)} ms (target 100 ms)`,
  );
  if (!quick && (effects > 50 || check > 100)) throw new Error("over target");
});

// A whole automatic run of a two-hour script (900 scenes, 20 words each, four shots a scene) against fakes of the
// native commands that answer at once, on one core: every scene voiced and aligned, planned in paced batches with the
// story bible, every shot filled (AI pictures and stock), then the finishing passes. The fakes answer on the next
// turn of the event loop, as the native bridge does, so the page's own work between answers is what is measured:
// the whole run (target 15 s) and its longest synchronous step, the longest the page could not paint (target 100 ms).
// Prints one line per figure and fails when a figure is over its target.
// Run: bench/director/run.sh (--quick: 20 scenes, no target checked).
import { it } from "vitest";
import { quick } from "../cpuTime";
import { newProject, type Project, type VisualAsset } from "../../ui/src/project/document";
import { createPipeline, type RunCommands } from "../../ui/src/plan/director/run/pipeline";
import { initialRunState, type AutoRunState } from "../../ui/src/plan/director/run/runState";
import { mulberry32 } from "../../ui/src/draw/math/random";

const SCENES = quick ? 20 : 900;
const WORDS = "the old fleet left harbour at dawn while storm clouds gathered over the grey sea and sailors pulled ropes tight".split(" ");
const FOOTAGE = ["ai-image", "stock-image", "ai-image", "stock-video"];

/** The next turn of the event loop. */
const turn = () => new Promise<void>((r) => setImmediate(r));

function twoHourScript(): Project {
  const random = mulberry32(7);
  const p = newProject({ now: () => 1_700_000_000_000, random });
  p.id = "bench_auto_run";
  p.sourceMode = "ai-director";
  p.chunkMode = "auto";
  p.director.palette = ["ai-image", "stock-image", "stock-video"];
  p.director.storyContinuity = true;
  p.auto.continueOnError = true;
  p.scenes = Array.from({ length: SCENES }, (_, i) => ({
    id: `scene_${i}`,
    index: i,
    narration: Array.from({ length: 20 }, (_, k) => WORDS[(i * 3 + k) % WORDS.length]).join(" ") + ".",
    visualPrompt: "",
  }));
  return p;
}

/** Fakes of the native commands, each answering on the next turn of the event loop. */
function instantCommands(doc: () => Project): RunCommands {
  let n = 0;
  const asset = (path: string): VisualAsset => ({ kind: "image", source: "bench", path });
  const answer =
    <A, R>(fn: (a: A) => R) =>
    async (a: A): Promise<R> => {
      await turn();
      return fn(a);
    };
  return {
    synthesize: answer((r: Record<string, unknown>) => ({ path: `/audio/${String(r.sceneId)}.mp3`, durationMs: 8000 })),
    align: answer((r: Record<string, unknown>) => ({
      words: String(r.narration)
        .split(" ")
        .map((word, k) => ({ word, startMs: k * 400, endMs: k * 400 + 330 })),
    })),
    storyBible: answer(() => ({
      logline: "An old fleet sails into a storm and not every ship comes home.",
      tone: "grave",
      locations: [{ id: "L1", name: "The harbour", desc: "a grey stone harbour with a lighthouse" }],
      sequences: [{ from: 1, to: SCENES, beat: "setup", where: "L1", mood: "uneasy" }],
    })),
    directScenes: answer((r: Record<string, unknown>) => ({
      scenes: (r.scenes as unknown[]).map((_, s) => ({
        shots: [0, 5, 10, 15].map((fromWord, k) => ({
          footage: FOOTAGE[k],
          visualPrompt: `a ship number ${(n++ % 97) + s} in the storm, ${k % 2 ? "close on the sailors" : "wide over the sea"}`,
          weight: 1,
          fromWord,
          loc: "L1",
        })),
      })),
      stats: { calls: 1, batch: (r.scenes as unknown[]).length, promptTokens: 1000, cachedTokens: 400 },
    })),
    reviseShots: answer(() => []),
    generateVisuals: answer((r: Record<string, unknown>) =>
      (r.narrations as string[]).map((t) => ({ visualPrompt: `a picture of ${t}` })),
    ),
    writeHook: answer(() => null),
    directorPlan: answer(() => ({ tier: "paid", countedTokens: 0 })),
    generateImage: answer((r: Record<string, unknown>) => asset(`/pictures/${String(r.sceneId)}.png`)),
    stockSearch: answer(() =>
      [1, 2, 3, 4, 5].map((k) => ({
        source: "pexels",
        id: `${n++}_${k}`,
        fullUrl: `https://stock.invalid/${n}_${k}.jpg`,
        width: 1920,
        height: 1080,
        title: "ship in a storm at sea",
      })),
    ),
    stockPick: answer((r: Record<string, unknown>) => asset(`/stock/${String(r.sceneId)}.jpg`)),
    cancel: answer(() => null),
    referenceImport: answer(() => "/refs/x.png"),
    referenceRemove: answer(() => null),
    drawShot: answer(() => asset("/clips/x.mp4")),
    redrawClips: answer(() => null),
    loadProject: answer(() => doc()),
    saveProject: answer(() => null),
  };
}

it("runs a two-hour script from narration to filled shots within its targets", async () => {
  let doc: Project | undefined = twoHourScript();
  let state: AutoRunState = initialRunState();
  const run = createPipeline({
    commands: instantCommands(() => doc!),
    host: {
      project: () => doc,
      edit: (id, fn) => {
        if (doc?.id === id) doc = fn(doc);
      },
      state: () => state,
      setState: (patch) => (state = { ...state, ...patch }),
      inWindow: () => true,
      log: () => undefined,
    },
    clock: { now: () => 1_700_000_000_000, random: mulberry32(3) },
    timers: { set: (fn, ms) => setTimeout(fn, ms), clear: (h) => clearTimeout(h as NodeJS.Timeout) },
  });

  // The longest the event loop was held: the gap between two turns of a watcher that runs on every turn.
  let longest = 0;
  let last = performance.now();
  let watching = true;
  const watch = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (watching) setImmediate(watch);
  };
  setImmediate(watch);

  const start = performance.now();
  await run.startAutoRun();
  const whole = performance.now() - start;
  watching = false;

  const shots = doc!.scenes.reduce((a, s) => a + (s.shots?.length ?? 0), 0);
  const filled = doc!.scenes.reduce((a, s) => a + (s.shots ?? []).filter((x) => x.visual?.path).length, 0);
  console.log(`# ${SCENES} scenes, ${shots} shots, ${filled} filled, phase ${state.phase}, ${state.failures.length} failures`);
  console.log(`whole automatic run: ${whole.toFixed(0)} ms (target 15000 ms)`);
  console.log(`longest synchronous step: ${longest.toFixed(1)} ms (target 100 ms)`);
  if (state.phase !== "done" || filled !== shots) throw new Error(`the run ended ${state.phase} with ${filled} of ${shots} shots`);
  if (!quick && (whole > 15000 || longest > 100)) throw new Error("over target");
});

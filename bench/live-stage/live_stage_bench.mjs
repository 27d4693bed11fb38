// The live stage in the real window: a voiced scene with one picture shot under a keyed camera move, captions, grain
// and vignette is opened; then 600 frames at 960 x 540 are painted through the page's own live-stage painter (30 with
// BENCH_QUICK=1). Then where a frame's time goes: the same frames painted without each part of the look and the
// captions, with a colour look preset, on the engine's default canvas, and worked out without painting, the
// variations taking turns in rounds so that a change in the machine's load falls on all of them alike.
// Prints the median and 95th-percentile frame cost of each; asserts nothing.
//   xvfb-run -a node bench/live-stage/live_stage_bench.mjs build/lumarro build/bench-live-stage
import { execFileSync } from "node:child_process";
import path from "node:path";
import { startWindowRun } from "../../tests/window/harness.mjs";

const FRAMES = process.env.BENCH_QUICK === "1" ? 30 : 600;
/** The variations the breakdown paints: a name and the page's options for it. */
const VARIATIONS = [
  ["whole frame", {}],
  ["without grain", { without: ["grain"] }],
  ["without vignette", { without: ["vignette"] }],
  ["without captions", { without: ["captions"] }],
  ["picture under its move only", { without: ["grain", "vignette", "captions"] }],
  ["with the cinematic colour look", { look: { preset: "cinematic" } }],
  ["whole frame, engine's default canvas", { defaultCanvas: true }],
  ["frame worked out, not painted", { modelOnly: true }],
];

/** The median, 95th percentile and worst of a list of costs. */
function spread(costs) {
  const sorted = [...costs].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { p50: at(0.5), p95: at(0.95), worst: sorted.at(-1) };
}
const w = await startWindowRun();
const { sync, waitFor } = w;
const NARRATION = "The harbour woke before dawn as the fishing boats slipped out past the lighthouse and into the grey sea.";
let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  const picture = path.join(w.scratch, "harbour.jpg");
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "testsrc2=s=1920x1080", "-frames:v", "1", "-y", picture]);
  const take = path.join(w.scratch, "take.wav");
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "anullsrc=r=24000:cl=mono", "-t", "24", "-y", take]);
  // The picture is stored in the project, where the page may read it.
  const visual = await w.invoke(session, "visual_import", { projectId: "live-bench", sceneId: "scene_1__shot_1", srcPath: picture });
  const words = NARRATION.split(" ").map((word, i) => ({ word, startMs: i * 1200, endMs: i * 1200 + 1000 }));
  const keys = [
    { ms: 0, zoom: 1, x: 0.5, y: 0.5 },
    { ms: 6000, zoom: 1.6, x: 0.3, y: 0.4 },
    { ms: 14000, zoom: 1.3, x: 0.7, y: 0.6 },
    { ms: 22000, zoom: 1.1, x: 0.5, y: 0.5 },
  ];
  await w.saveProject(session, {
    id: "live-bench",
    title: "Live stage bench",
    schemaVersion: 1,
    aspectRatio: "16:9",
    fps: 30,
    sourceMode: "ai-director",
    script: NARRATION,
    look: { preset: "none", strength: 1, grain: "fine", vignette: "soft", letterbox: false },
    scenes: [
      {
        id: "scene_1",
        index: 0,
        narration: NARRATION,
        visualPrompt: "",
        audio: { path: take, durationMs: 24000 },
        words,
        shots: [
          {
            id: "shot_1",
            footage: "ai-image",
            visualPrompt: "a harbour",
            weight: 1,
            visual,
            animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1, keys } },
          },
        ],
      },
    ],
  });
  session = await w.openStage(session, "live-bench", "visuals");
  await waitFor(session, `return document.querySelector('[data-stage="visuals"]') !== null`, "the Visuals stage");
  const costs = await w.driver.run(
    session,
    `const [n, done] = arguments; window.__lumarroTest.liveFrames(n, 960, 540, 0).then(done, (e) => done(String(e)));`,
    [FRAMES],
  );
  if (!Array.isArray(costs)) throw new Error(`the page could not paint: ${costs}`);
  const { p50, p95, worst } = spread(costs);
  console.log(`# live stage frames: ${costs.length}`);
  console.log(`# live stage frame p50: ${p50.toFixed(2)} ms`);
  console.log(`# live stage frame p95: ${p95.toFixed(2)} ms`);
  console.log(`# live stage frame worst: ${worst.toFixed(2)} ms`);
  const rounds = process.env.BENCH_QUICK === "1" ? 1 : 5;
  const perRound = process.env.BENCH_QUICK === "1" ? 10 : 40;
  const taken = new Map(VARIATIONS.map(([name]) => [name, []]));
  for (let round = 0; round < rounds; round++) {
    for (const [name, options] of VARIATIONS) {
      // Each round paints a different stretch of the move, the same for every variation.
      const part = await w.driver.run(
        session,
        `const [n, from, options, done] = arguments;
         window.__lumarroTest.liveFrames(n, 960, 540, from, options).then(done, (e) => done(String(e)));`,
        [perRound, round * 4000, options],
      );
      if (!Array.isArray(part)) throw new Error(`the page could not paint ${name}: ${part}`);
      taken.get(name).push(...part);
    }
  }
  console.log(`# where the time goes (${rounds} rounds of ${perRound} frames each, p50 / p95 ms):`);
  for (const [name, list] of taken) {
    const s = spread(list);
    console.log(`#   ${name.padEnd(34)} ${s.p50.toFixed(2).padStart(6)} ${s.p95.toFixed(2).padStart(6)}`);
  }
} catch (e) {
  w.fail("the live stage bench", e);
}
await w.finish();

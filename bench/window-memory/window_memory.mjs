// The window's memory and a long project's opening, in the real window: the summed PSS of the application and the
// WebKit processes it started (read from /proc/<pid>/smaps_rollup), idle on the Dashboard and with a 900-scene project
// open on the Timeline stage, and the time from asking the page to open that project until its first stage has
// painted (30 scenes with BENCH_QUICK=1). Prints the figures; asserts nothing.
//   xvfb-run -a node bench/window-memory/window_memory.mjs build/lumarro build/bench-window-memory
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { startWindowRun } from "../../tests/window/harness.mjs";
import { descendants } from "../processes.mjs";

const SCENES = process.env.BENCH_QUICK === "1" ? 30 : 900;
const SETTLE_MS = process.env.BENCH_QUICK === "1" ? 500 : 4000;
const w = await startWindowRun();
const { sync, waitFor } = w;

/** PSS in KiB of the application and its WebKit processes (the WebDriver and the display are not the application's). */
function windowPss() {
  const parts = {};
  for (const [pid, comm] of descendants()) {
    if (!/^(lumarro|WebKit(?!WebDriver))/.test(comm)) continue;
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const kib = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
      parts[comm] = (parts[comm] ?? 0) + kib;
    } catch {
      // gone meanwhile
    }
  }
  return parts;
}
const mib = (parts) => Object.values(parts).reduce((a, b) => a + b, 0) / 1024;
const show = (parts) => Object.entries(parts).map(([k, v]) => `${k} ${(v / 1024).toFixed(1)}`).join(", ");
const settle = () => new Promise((r) => setTimeout(r, SETTLE_MS));

/** A project of n voiced scenes of about 8 s, each with one picture shot (ten pictures shared between them). */
function longProject(n, media) {
  const pictures = Array.from({ length: 10 }, (_, i) => path.join(media, `p${i}.jpg`));
  const take = path.join(media, "take.wav");
  const scenes = Array.from({ length: n }, (_, i) => {
    const narration = `Scene ${i + 1} tells how the harbour woke before dawn as the boats slipped out past the light.`;
    const words = narration.split(" ").map((word, k) => ({ word, startMs: k * 450, endMs: k * 450 + 400 }));
    return {
      id: `scene_${i + 1}`, index: i, narration, visualPrompt: "a harbour at dawn",
      audio: { path: take, durationMs: 8000 }, words,
      shots: [{
        id: `shot_${i + 1}`, footage: "ai-image", visualPrompt: "a harbour at dawn", weight: 1,
        visual: { kind: "image", source: "ai", path: pictures[i % pictures.length] },
      }],
    };
  });
  return {
    id: "memory-bench", title: "Memory bench", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-image", script: scenes.map((s) => s.narration).join(" "), scenes,
  };
}

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]')?.dataset.library === "yes"`,
    "the Dashboard");
  await settle();
  const idle = windowPss();
  console.log(`# idle on the Dashboard: ${mib(idle).toFixed(1)} MiB PSS (${show(idle)})`);

  const media = path.join(w.scratch, "media");
  fs.mkdirSync(media, { recursive: true });
  for (let i = 0; i < 10; i++)
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", `testsrc2=s=1920x1080`, "-vf", `hue=h=${i * 36}`,
      "-frames:v", "1", path.join(media, `p${i}.jpg`)]);
  execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=24000:cl=mono", "-t", "8",
    path.join(media, "take.wav")]);
  const project = longProject(SCENES, media);
  await w.saveProject(session, project);
  await waitFor(session, `return typeof window.__lumarroTest?.openProject === "function"`, "the test hooks");
  // From the call to the frame painted after the first stage is in the page.
  const openMs = await w.driver.run(
    session,
    `const [id, done] = arguments;
    const start = performance.now();
    window.__lumarroTest.openProject(id).then(() => {
      const painted = () => document.querySelector("[data-stage]")
        ? requestAnimationFrame(() => done(performance.now() - start))
        : requestAnimationFrame(painted);
      painted();
    }, (e) => done(String(e)));`,
    [project.id],
  );
  if (typeof openMs !== "number") throw new Error(`the project did not open: ${openMs}`);
  console.log(`# opening a ${SCENES}-scene project to its first painted stage: ${openMs.toFixed(0)} ms`);
  await w.driver.click(session, '[data-stage-tab="timeline"]');
  await waitFor(session, `return document.querySelector("[data-lanes]") !== null`, "the lanes", 60000);
  await settle();
  const open = windowPss();
  console.log(`# ${SCENES}-scene project on the Timeline: ${mib(open).toFixed(1)} MiB PSS (${show(open)})`);
  const scenes = await sync(session, `return document.querySelectorAll("[data-scene-block]").length`);
  console.log(`# scene blocks on the lanes: ${scenes}`);
  console.log(`# window memory idle: ${mib(idle).toFixed(1)}`);
  console.log(`# window memory timeline: ${mib(open).toFixed(1)}`);
  console.log(`# window open ms: ${openMs.toFixed(0)}`);
} catch (e) {
  w.fail("the window memory bench", e);
}
await w.finish();

// The window's memory and a long project's opening, in the real window: the summed PSS of the application and the
// WebKit processes it started (read from /proc/<pid>/smaps_rollup), idle on the Dashboard and with a 900-scene project
// (tests/window/longProject.mjs, its pictures and take in the project's own folder, so the page shows them) open on
// the Timeline stage, the time from asking the page to open that project until its first stage has painted,
// then each stage in turn (Script, Scenes, Voice, Plan, Visuals, Timeline): the time its switch takes and the largest
// PSS on any of them (30 scenes with BENCH_QUICK=1). Prints the figures; asserts nothing.
//   xvfb-run -a node bench/window-memory/window_memory.mjs build/lumarro build/bench-window-memory
import fs from "node:fs";
import { startWindowRun } from "../../tests/window/harness.mjs";
import { longProject } from "../../tests/window/longProject.mjs";
import { descendants } from "../processes.mjs";

const SCENES = process.env.BENCH_QUICK === "1" ? 30 : 900;
const SETTLE_MS = process.env.BENCH_QUICK === "1" ? 500 : 4000;
const STAGES = ["script", "scenes", "voice", "plan", "visuals", "timeline"];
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

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]')?.dataset.library === "yes"`,
    "the Dashboard");
  await settle();
  const idle = windowPss();
  console.log(`# idle on the Dashboard: ${mib(idle).toFixed(1)} MiB PSS (${show(idle)})`);

  const id = "memory-bench";
  const media = await w.projectMedia(session, { id, title: "", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-image", script: "", scenes: [] });
  const project = longProject(id, SCENES, media);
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

  // Every stage in turn: the time from the tab's click until the stage has painted and the page answers again
  // (a 50 ms timer fires less than 100 ms late), and the PSS once it settled.
  let largest = 0;
  for (const stage of STAGES) {
    const ms = await w.driver.run(
      session,
      `const [stage, done] = arguments;
      const start = performance.now();
      document.querySelector('[data-stage-tab="' + stage + '"]').click();
      const free = () => {
        const asked = performance.now();
        setTimeout(() => (performance.now() - asked < 100 ? done(performance.now() - start) : free()), 50);
      };
      const painted = () => document.querySelector('[data-stage-shown="' + stage + '"] [data-stage]')
        ? requestAnimationFrame(free)
        : requestAnimationFrame(painted);
      painted();`,
      [stage],
    );
    await settle();
    const parts = windowPss();
    const pss = mib(parts);
    largest = Math.max(largest, pss);
    console.log(`# ${SCENES}-scene project, switching to the ${stage} stage: ${ms.toFixed(0)} ms, then ${pss.toFixed(1)} MiB PSS (${show(parts)})`);
    console.log(`# window stage ${stage} ms: ${ms.toFixed(0)}`);
  }
  console.log(`# window memory stages: ${largest.toFixed(1)}`);
} catch (e) {
  w.fail("the window memory bench", e);
}
await w.finish();

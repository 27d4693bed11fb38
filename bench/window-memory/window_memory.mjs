// The window's memory and a long project's opening, in the real window: the summed PSS of the application and the
// WebKit processes it started (read from /proc/<pid>/smaps_rollup), idle on the Dashboard and with a 900-scene project
// (tests/window/longProject.mjs, its pictures and take in the project's own folder, so the page shows them) open on
// the Timeline stage, the time from asking the page to open that project until its first stage has painted,
// then each stage in turn (Script, Scenes, Voice, Plan, Visuals, Timeline): the time its switch takes and the largest
// PSS on any of them (30 scenes with BENCH_QUICK=1). With WINDOW_MEMORY_SCENARIO=after-huge, in a window of its own:
// the PSS with a 12-scene project open on its Timeline, then again with that project opened again after a 35 MB one
// (a million chart points, 10 MB texts, cut on opening; a few MB with BENCH_QUICK=1). With
// WINDOW_MEMORY_SCENARIO=page-board, a doodle video whose one board holds WINDOW_MEMORY_THINGS things all on one page
// (tests/window/pageBoard.mjs), its preview played on the Boards stage while the board's clip is drawn in the
// background and for a minute after: the largest PSS and the rise of the PSS at a loop's end over that minute. Prints
// the figures; asserts nothing.
//   xvfb-run -a node bench/window-memory/window_memory.mjs build/lumarro build/bench-window-memory
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { startWindowRun } from "../../tests/window/harness.mjs";
import { longProject } from "../../tests/window/longProject.mjs";
import { onePageBoard, playBoardFor } from "../../tests/window/pageBoard.mjs";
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

/** A project of sizes no screen shows, as a damaged or pasted-in document may be: 35 MB of JSON. */
function hugeProject(id) {
  const quick = process.env.BENCH_QUICK === "1";
  const ten = "word ".repeat(quick ? 20_000 : 2_097_152);
  const narration = "In 1900 the river rose by 12 metres and 40 towns from Lisbon to Porto were flooded.";
  const shot = (sid, extra) => ({ id: sid, visualPrompt: "a flood", weight: 1, ...extra });
  return {
    id, title: "Huge", schemaVersion: 1, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director", script: ten,
    scenes: [
      { id: "scene_big", index: 0, narration: ten, visualPrompt: ten, durationMs: 6000,
        shots: [shot("shot_big", { footage: "ai-image", visualPrompt: ten })] },
      { id: "scene_data", index: 1, narration, visualPrompt: "a flood", durationMs: 12000, shots: [
        shot("chart", { footage: "chart", chart: { kind: "bar",
          points: Array.from({ length: quick ? 10_000 : 1_000_000 }, (_, i) => ({ label: `p${i}`, value: i })) } }),
        shot("timeline", { footage: "timeline", timeline: { title: "Floods",
          events: Array.from({ length: quick ? 500 : 50_000 }, (_, i) => ({ when: `${1000 + i}`, label: "a flood" })) } }),
        shot("map", { footage: "map", map: { kind: "pins", places: Array.from({ length: 9_000 }, () => "Lisbon") } }),
        shot("card", { footage: "motion-graphic", graphicText: ten, graphicTemplate: "statement" }),
      ] },
    ],
  };
}

/** Opens a stored project through the page's hook and waits for the given stage's lanes or rows to show. */
async function openOn(session, id, stage) {
  await waitFor(session, `return typeof window.__lumarroTest?.openProject === "function"`, "the test hooks");
  await w.openProject(session, id);
  await waitFor(session, `return document.querySelector('[data-stage-tab="${stage}"]') !== null`, `the ${stage} tab`, 120000);
  await w.driver.click(session, `[data-stage-tab="${stage}"]`);
  await waitFor(session, `return document.querySelector('[data-stage-shown="${stage}"] [data-stage]') !== null`,
    `the ${stage} stage`, 120000);
}

/** The PSS with a small project open, in a fresh window and then after a huge project was opened and left. */
async function afterHuge(session) {
  const id = "small";
  const media = await w.projectMedia(session, { id, title: "", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-image", script: "", scenes: [] });
  await w.saveProject(session, longProject(id, 12, media));
  const huge = hugeProject("huge-document");
  await w.saveProject(session, { ...huge, script: "", scenes: [] });
  // Written to the project's file directly: sending 35 MB through the page would only measure that.
  const renderPath = await w.invoke(session, "project_render_path", { id: huge.id, name: "probe" });
  fs.writeFileSync(path.join(path.dirname(path.dirname(renderPath)), "project.json"), JSON.stringify(huge));
  await openOn(session, id, "timeline");
  await settle();
  const fresh = windowPss();
  console.log(`# a 12-scene project on the Timeline in a fresh window: ${mib(fresh).toFixed(1)} MiB PSS (${show(fresh)})`);
  await openOn(session, huge.id, "scenes");
  await settle();
  const held = windowPss();
  console.log(`# the 35 MB project open: ${mib(held).toFixed(1)} MiB PSS (${show(held)})`);
  await openOn(session, id, "timeline");
  // What the huge project's opening took (its worker's heap among it) is given back in the background, in the
  // engine's own time: 20 s or so here, so the figure is read after half a minute.
  await new Promise((r) => setTimeout(r, process.env.BENCH_QUICK === "1" ? SETTLE_MS : 30000));
  const after = windowPss();
  console.log(`# the 12-scene project on the Timeline again after it: ${mib(after).toFixed(1)} MiB PSS (${show(after)})`);
  console.log(`# window memory fresh small: ${mib(fresh).toFixed(1)}`);
  console.log(`# window memory after huge: ${mib(after).toFixed(1)}`);
}

/** The long project's opening, its Timeline and every stage in turn, from the Dashboard. */
async function longProjectRun(session) {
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
  // (a 50 ms timer fires less than 100 ms late), and the PSS once it settled. The quick mode takes the first timer,
  // however late: on a busy machine every timer may be late, and a quick run never fails on speed.
  let largest = 0;
  for (const stage of STAGES) {
    const ms = await w.driver.run(
      session,
      `const [stage, quick, done] = arguments;
      const start = performance.now();
      document.querySelector('[data-stage-tab="' + stage + '"]').click();
      const free = () => {
        const asked = performance.now();
        setTimeout(() => (quick || performance.now() - asked < 100 ? done(performance.now() - start) : free()), 50);
      };
      const painted = () => document.querySelector('[data-stage-shown="' + stage + '"] [data-stage]')
        ? requestAnimationFrame(free)
        : requestAnimationFrame(painted);
      painted();`,
      [stage, process.env.BENCH_QUICK === "1"],
    );
    await settle();
    const parts = windowPss();
    const pss = mib(parts);
    largest = Math.max(largest, pss);
    console.log(`# ${SCENES}-scene project, switching to the ${stage} stage: ${ms.toFixed(0)} ms, then ${pss.toFixed(1)} MiB PSS (${show(parts)})`);
    console.log(`# window stage ${stage} ms: ${ms.toFixed(0)}`);
  }
  console.log(`# window memory stages: ${largest.toFixed(1)}`);
}

/**
 * A board of WINDOW_MEMORY_THINGS things all on one page, its preview played on the Boards stage while the board's
 * clip is drawn in the background and for a minute after (ten seconds with BENCH_QUICK=1): the largest PSS, and how
 * much the PSS at a loop's end grew from the first to the last loop of that minute.
 */
async function pageBoardRun(session) {
  const things = Number(process.env.WINDOW_MEMORY_THINGS ?? 140);
  const id = `page-board-${things}`;
  const blank = { id, title: "", schemaVersion: 1, aspectRatio: "16:9", fps: 30, sourceMode: "ai-image", script: "",
    scenes: [] };
  const media = await w.projectMedia(session, blank);
  const picture = path.join(media, "drawing.png");
  execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1280x720", "-frames:v", "1", picture]);
  await w.saveProject(session, onePageBoard(id, things, picture));
  // The Boards stage (the doodle project's "visuals" tab) shows the first board's preview.
  await w.openStage(session, id, "visuals");
  await waitFor(session, `return document.querySelector('canvas[aria-label="Board 1"]')?.dataset.boardReady === "yes"`,
    "the board's preview", 600000);
  const ready = windowPss();
  console.log(`# a board of ${things} things on one page, its preview ready: ${mib(ready).toFixed(1)} MiB PSS (${show(ready)})`);
  const started = Date.now();
  const played = await playBoardFor(w, session, process.env.BENCH_QUICK === "1" ? 10000 : 60000,
    () => Date.now() - started < w.patience(900000));
  const loops = played.loops.map((l) => `${l.clipDrawn ? "" : "(clip drawing) "}${l.peak.toFixed(0)}/${l.end.toFixed(0)}`);
  console.log(`# played while its clip was drawn and a minute after: largest ${played.peak.toFixed(1)} MiB PSS; each loop's largest/end: ${loops.join(", ")}`);
  // From the first loop begun after the clip was drawn to the last.
  const after = played.loops.filter((l) => l.clipDrawn).map((l) => l.end);
  const growth = after.length >= 2 ? after.at(-1) - after[0] : 0;
  console.log(`# window memory board ${things}: ${played.peak.toFixed(1)}`);
  console.log(`# window memory board ${things} growth: ${growth.toFixed(1)}`);
}

let session;
try {
  session = await w.newSession();
  await w.wd("POST", `/session/${session}/timeouts`, { script: w.patience(600000) });
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]')?.dataset.library === "yes"`,
    "the Dashboard");
  await settle();
  if (process.env.WINDOW_MEMORY_SCENARIO === "after-huge") await afterHuge(session);
  else if (process.env.WINDOW_MEMORY_SCENARIO === "page-board") await pageBoardRun(session);
  else await longProjectRun(session);
} catch (e) {
  w.fail("the window memory bench", e);
}
await w.finish();

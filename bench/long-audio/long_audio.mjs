// Long audio in the real window: "Cut the video" of a 30-scene project (4 minutes) without music (the cut's own
// cost), then with six hours of WAV as its music, then two hours of MP3, and SceneSync's Audio step in Beat Sync with a two-hour recording. For each: the wall time
// from the click until the work is done, and how far the summed PSS of the application and its WebKit processes
// (read from /proc/<pid>/smaps_rollup every 100 ms) rose above where it stood before the click. The files are made
// at run time (tests/window/longAudio.mjs); BENCH_QUICK=1 makes them six and two minutes long. Prints the figures
// as "# long audio <what> s: N" and "# long audio <what> MiB: N"; asserts only that the work was done.
//   xvfb-run -a node bench/long-audio/long_audio.mjs build/lumarro build/bench-long-audio
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun } from "../../tests/window/harness.mjs";
import { longMp3, longWav } from "../../tests/window/longAudio.mjs";
import { longProject } from "../../tests/window/longProject.mjs";
import { has, newSync } from "../../tests/window/syncSteps.mjs";
import { descendants } from "../processes.mjs";

const QUICK = process.env.BENCH_QUICK === "1";
const HOURS = QUICK ? 1 / 60 : 1;
const SETTLE_MS = QUICK ? 500 : 3000;
const w = await startWindowRun();
const { sync, waitFor, driver } = w;

/** PSS in MiB of the application and its WebKit processes by name (ffmpeg, the WebDriver and the display are not counted). */
function windowPss() {
  const parts = {};
  for (const [pid, comm] of descendants()) {
    if (!/^(lumarro|WebKit(?!WebDriver))/.test(comm)) continue;
    try {
      const kib = Number(/^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
      parts[comm] = (parts[comm] ?? 0) + kib / 1024;
    } catch {
      // gone meanwhile
    }
  }
  return parts;
}
const total = (parts) => Object.values(parts).reduce((a, b) => a + b, 0);
const show = (parts) => Object.entries(parts).map(([k, v]) => `${k} ${v.toFixed(1)}`).join(", ");
const settle = () => new Promise((r) => setTimeout(r, SETTLE_MS));

/**
 * Runs `work` while the PSS is read every 100 ms; answers what `work` answers (its times in seconds, measured in the
 * page) and how far the PSS rose over where it stood before.
 */
async function measured(work) {
  await settle();
  const before = windowPss();
  let peak = before;
  const look = () => {
    const now = windowPss();
    if (total(now) > total(peak)) peak = now;
  };
  const timer = setInterval(look, 100);
  let times;
  try {
    times = await work();
  } finally {
    clearInterval(timer);
  }
  look();
  return { ...times, rise: total(peak) - total(before), before: total(before), parts: `${show(before)} before, ${show(peak)} at the peak` };
}

/**
 * Clicks an element in the page and answers the seconds until each of the `marks` first held, in order, as the page
 * measured them (checked every 50 ms). A mark is [what, argument]: "beat" (the open project's music beat is of that
 * file), "enabled" (the element is there and enabled), "present" (the element is there), "beat done" (SceneSync's beat
 * is found and the wizard is idle). The page runs no script text of ours: its security policy forbids that.
 */
async function timedClick(selector, marks) {
  await sync(
    session,
    `const [selector, marks] = arguments;
    const holds = ([what, arg]) => {
      if (what === "beat") return window.__lumarroTest.openProjectNow()?.musicBeats?.key === arg;
      if (what === "enabled") return document.querySelector(arg)?.disabled === false;
      if (what === "present") return document.querySelector(arg) !== null;
      return document.querySelector("[data-beat]")?.dataset.beat === "done" && document.querySelector("[data-busy]") === null;
    };
    const checks = marks.map((m) => () => holds(m));
    const timed = (window.__timed = { times: [], error: null });
    const start = performance.now();
    document.querySelector(selector).click();
    const poll = () => {
      try {
        while (timed.times.length < checks.length && checks[timed.times.length]())
          timed.times.push((performance.now() - start) / 1000);
      } catch (e) {
        timed.error = String(e);
        return;
      }
      if (timed.times.length < checks.length) setTimeout(poll, 50);
    };
    setTimeout(poll, 50);
    return null;`,
    [selector, marks],
  );
  await waitFor(session, `return window.__timed.error !== null || window.__timed.times.length === ${marks.length}`,
    `the marks after a click on ${selector}`, 900000);
  const timed = await sync(session, `return window.__timed`);
  assert(!timed.error, timed.error);
  return timed.times;
}

const report = (what, m, detail) => {
  console.log(`# ${what}: ${m.seconds.toFixed(1)} s (${detail}), PSS ${m.before.toFixed(1)} MiB rising by ${m.rise.toFixed(1)} MiB (${m.parts})`);
  console.log(`# long audio ${what} s: ${m.seconds.toFixed(1)}`);
  console.log(`# long audio ${what} MiB: ${m.rise.toFixed(1)}`);
};

let session;
try {
  const files = path.join(w.scratch, "music");
  fs.mkdirSync(files, { recursive: true });
  const music = { wav: longWav(files, 6 * HOURS, "six.wav"), mp3: longMp3(files, 2 * HOURS, "two.mp3") };
  const recording = longMp3(files, 2 * HOURS, "recording.mp3");
  for (const [name, file] of Object.entries(music)) {
    const mib = (fs.statSync(file).size / 1048576).toFixed(0);
    console.log(`# ${name}: ${path.basename(file)}, ${mib} MiB`);
  }

  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]')?.dataset.library === "yes"`,
    "the Dashboard");
  const id = "long-audio-bench";
  const media = await w.projectMedia(session, { id, title: "", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-image", script: "", scenes: [] });
  // The same cut without music first, for the cost of the cut itself; then each music.
  for (const [name, file] of [["without music", ""], ...Object.entries(music)]) {
    // A project of its own for each music, which the page opens afresh.
    const project = { ...longProject(id, 30, media), id: `${id}-${name.replace(/ /g, "-")}` };
    project.music = { enabled: file !== "", path: file, name: path.basename(file), volume: 0.2, duck: 0.75 };
    await w.saveProject(session, project);
    session = await w.openStage(session, project.id, "visuals");
    await waitFor(session, `return document.querySelector("#cut-video")?.disabled === false`, "Cut the video");
    if (!file) {
      const m = await measured(async () => {
        const [seconds] = await timedClick("#cut-video", [["present", '[data-tool-note="cuts"]'], ["enabled", "#cut-video"]]);
        return { seconds };
      });
      report(`cut ${name}`, m, "no music");
      continue;
    }
    const m = await measured(async () => {
      const [beat, seconds] = await timedClick("#cut-video", [["beat", file], ["enabled", "#cut-video"]]);
      return { beat, seconds };
    });
    const beats = await sync(session, `return window.__lumarroTest.openProjectNow().musicBeats`);
    assert(beats.bpm > 0 && beats.beats.length > 0, `no beat found in ${name}: ${JSON.stringify(beats).slice(0, 200)}`);
    report(`cut ${name}`, m, `the beat found after ${m.beat.toFixed(1)} s`);
  }

  await newSync(w, session);
  await driver.click(session, '[data-mode="beat"]');
  await driver.click(session, "[data-next]");
  await waitFor(session, has('[data-step="audio"]'), "the Audio step");
  await w.queueDialogs(session, [recording]);
  const m = await measured(async () => {
    const [imported, seconds] = await timedClick("[data-choose-audio]", [["present", "[data-audio]"], ["beat done"]]);
    return { imported, seconds };
  });
  report("scenesync recording", m, `copied and its pauses found after ${m.imported.toFixed(1)} s`);
} catch (e) {
  w.fail("the long audio bench", e);
}
await w.finish();

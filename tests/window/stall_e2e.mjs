// A drawn clip that stalls, in the real window: Auto-fill draws a voiced scene's chart while the page holds one of
// its frame uploads back, so the native side gives up on the clip once a later frame has waited two minutes for it;
// the frames of the drawings after it (the finishing passes' drawing of the chart) are refused. When the run ends, its closing line and its failure
// read as the stage counts the shots, the failure is one sentence naming the shot and what to do, and the log keeps
// the technical lines. Redraw on that shot then draws the chart. Run by scripts/test.d/window.sh:
//   node tests/window/stall_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";

const NARRATION = "In 1900 the river rose by 12 metres and 40 towns along its banks were flooded for a month.";
/** The frame of the chart's clip the page holds back. */
const HELD = 10;

const w = await startWindowRun();
const { driver, sync, waitFor, check } = w;

/** The app's log files under the run's state folder, as one text. */
function appLog() {
  const dir = path.join(w.scratch, "state");
  return fs
    .readdirSync(dir, { recursive: true })
    .map(String)
    .filter((f) => f.endsWith(".log"))
    .sort()
    .map((f) => fs.readFileSync(path.join(dir, f), "utf8"))
    .join("");
}

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  const project = {
    id: "stalled-chart",
    title: "A river in flood",
    schemaVersion: 1,
    aspectRatio: "16:9",
    fps: 30,
    chunkMode: "auto",
    sourceMode: "ai-director",
    script: NARRATION,
    scenes: [],
  };
  const media = await w.projectMedia(session, project);
  const picture = path.join(media, "river.png");
  const take = path.join(media, "take.wav");
  execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x2a6f97:s=640x360", "-frames:v", "1", picture]);
  execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=24000:cl=mono", "-t", "8", take]);
  project.scenes = [
    {
      id: "scene_1",
      index: 0,
      narration: NARRATION,
      visualPrompt: "a river in flood",
      audio: { path: take, durationMs: 8000 },
      words: NARRATION.split(" ").map((word, i) => ({ word, startMs: i * 420, endMs: i * 420 + 380 })),
      shots: [
        { id: "shot_river", footage: "ai-image", visualPrompt: "a river in flood", weight: 1, fromWord: 0,
          visual: { kind: "image", source: "upload", path: picture } },
        { id: "shot_chart", footage: "chart", visualPrompt: "how far the river rose", weight: 1, fromWord: 8,
          chart: { kind: "bar", title: "The flood", points: [{ label: "Metres", value: 12 }, { label: "Towns", value: 40 }] } },
      ],
    },
  ];
  await w.saveProject(session, project);
  session = await w.openStage(session, project.id, "visuals");
  // The stage draws the chart on its own once the project is open: wait for that drawing.
  await waitFor(session, `return !!window.__lumarroTest.openProjectNow().scenes[0].shots[1].visual?.path`,
    "the chart's first drawing", 120000);

  await check("a stalled chart reads as one sentence naming the shot, and the run's counts are the stage's", async () => {
    // From here the page holds frame HELD of the first chart drawing back until the native side has refused a later
    // frame of it; the frames of every later drawing are refused at once (without reaching the native side, where a
    // frame that waited for a refused one would wait its two minutes too).
    await sync(session, `const held = arguments[0];
      const real = window.fetch.bind(window);
      window.__realFetch = real;
      const jobs = [];
      window.fetch = (url, init = {}) => {
        const headers = init.headers || {};
        if (!String(url).endsWith("/__ipc/graphic_frame")) return real(url, init);
        if (!jobs.includes(headers["x-job"])) jobs.push(headers["x-job"]);
        if (jobs.indexOf(headers["x-job"]) > 0) return Promise.resolve(new Response("the frame was refused", { status: 400 }));
        if (headers["x-index"] === String(held))
          return new Promise((resolve) => (window.__releaseHeld = () => resolve(real(url, init))));
        const answer = real(url, init);
        answer.then((r) => !r.ok && window.__releaseHeld?.());
        return answer;
      };
      return null;`, [HELD]);
    // The chart is drawn again by Auto-fill, as when it had no picture yet: its picture goes, and the run starts
    // before the stage's own redrawing would.
    await sync(session, `window.__lumarroTest.editShot("scene_1", "shot_chart", { visual: undefined });
      return window.__lumarroTest.startAutoRun({ visual: true, voice: false, writePrompts: false });`);
    await waitFor(session, `return ["done", "failed"].includes(document.querySelector("#auto-run-banner")?.dataset.phase)`,
      "the run to end", 300000);
    const seen = await sync(session, `const text = (css) => document.querySelector(css)?.textContent ?? null;
      return { line: text("#auto-run-line"), ready: text("#shots-ready"), drawn: text("#graphics-drawn"),
        failures: [...document.querySelectorAll("#auto-run-failures li")].map((li) => li.textContent) };`);
    assert(JSON.stringify(seen.failures) === JSON.stringify([
      "Scene 1 (visual) — The chart in shot 2 stopped while being drawn: press Redraw on that shot to draw it again.",
    ]), JSON.stringify(seen));
    assert(seen.line === "1/2 illustrated · 1 to look at" && seen.ready === "1 of 2 shots have a picture",
      `the run and the stage count differently: ${JSON.stringify(seen)}`);
    const log = appLog();
    assert(log.includes(`frame ${HELD} never came within 120.0 s`), "the native side's line is not in the log");
    assert(log.includes("scene 1, shot 2: the clip was not made: The drawing stalled: its frames stopped coming, so the clip was not made."),
      "the page's technical line is not in the log");
    await w.looksFinished(session, "stall-closing-line");
  });

  await check("Redraw on that shot draws the chart again", async () => {
    await sync(session, `window.fetch = window.__realFetch; return null;`);
    await driver.click(session, '[data-visuals-scene="1"] [data-shot-tile="2"]');
    await driver.click(session, '[data-visuals-scene="1"] [data-action="draw"]');
    await waitFor(session, `return document.querySelector("#shots-ready")?.textContent === "2 of 2 shots have a picture"`,
      "the chart's picture", 120000);
  });
} catch (e) {
  w.fail("the stalled clip run", e);
}
await w.finish();

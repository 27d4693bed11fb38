// SceneSync in the real window, offline: a recording of four tones split by 600 ms pauses and four numbered
// pictures (made with ffmpeg) become a sync through the New sync wizard (Auto Split), open on the Timeline with
// four scenes and export to an MP4 as long as the scenes; the folder's text named as a picture and its named pipe are
// left out, each with the sentence that says why; the stored project is a SceneSync project whose cuts
// sit in the pauses. A picture tile is dragged into another place and back. Beat Sync finds the beat of a two-hour
// recording made at run time (the native side reads its loudness; the page never holds its samples) and cuts four
// pictures on it. Transcribe & Guide (its transcript from
// a loopback transcription service) offers Split only on scenes that can be split and saves the scene sheet with
// "Open" beside it. Screenshots of the SceneSync home and the wizard's Pictures, Timing and Scenes steps in both
// themes at two window sizes.
//   node tests/window/sync_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";
import { startTranscriptionFake } from "./fakes/transcription.mjs";
import { longWav } from "./longAudio.mjs";
import { addPictureFolder, autoSplitWithPictures, chooseRecording, has, idle, newSync } from "./syncSteps.mjs";

// What the transcription service hears in the recording: two sentences of nine words, each over a tone and a half.
const HEARD = [
  "The river rose over the banks and the fields.",
  "Then the water fell and the mud stayed behind.",
];
const heardWords = HEARD.flatMap((sentence, k) =>
  sentence
    .replace(/\./g, "")
    .split(" ")
    .map((word, i) => [word, +(k * 4.2 + 0.1 + i * 0.38).toFixed(2), +(k * 4.2 + 0.4 + i * 0.38).toFixed(2)]),
);
const transcription = await startTranscriptionFake(HEARD.join(" "), heardWords);
const w = await startWindowRun({
  env: { LUMARRO_ENDPOINTS: `groq=${transcription.url}` },
  cleanup: [() => transcription.close()],
});
const { scratch, waitFor, check, driver } = w;

// Tones of 1.5 s from 0, 2.1, 4.2 and 6.3 s: pauses 1.5–2.1, 3.6–4.2 and 5.7–6.3 s (midpoints 1.8, 3.9 and 6 s).
const PAUSE_MIDS = [1800, 3900, 6000];
const inputs = path.join(scratch, "inputs");
const pictures = path.join(inputs, "pictures");
fs.mkdirSync(pictures, { recursive: true });
const wav = path.join(inputs, "talk.wav");
const ffmpeg = (...args) =>
  execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
ffmpeg(
  "-f",
  "lavfi",
  "-i",
  "aevalsrc='if(lt(mod(t\\,2.1)\\,1.5)\\,0.5*sin(2*PI*440*t)\\,0)':s=44100:d=7.8",
  wav,
);
["red", "green", "blue", "yellow"].forEach((c, i) =>
  ffmpeg(
    "-f",
    "lavfi",
    "-i",
    `color=c=${c}:s=640x360`,
    "-frames:v",
    "1",
    path.join(pictures, `0${i + 1}.png`),
  ),
);
// Beside the pictures: a text file named as one, which the import refuses, and a named pipe named as one, which the
// folder's listing leaves out (importing it would wait for a writer).
fs.writeFileSync(path.join(pictures, "x_text.jpg"), "just some text");
execFileSync("mkfifo", [path.join(pictures, "05.png")]);


async function shots(id, name) {
  for (const [width, height] of [
    [1360, 860],
    [1080, 700],
  ]) {
    await w.resize(id, width, height);
    for (const dark of [false, true]) {
      await w.theme(id, dark);
      await w.screenshot(
        id,
        `sync-${name}-${width}-${dark ? "dark" : "light"}.png`,
      );
    }
  }
  await w.resize(id, 1360, 860);
  await w.theme(id, false);
}

/**
 * Presses tile `from` on its name, moves the mouse in steps to the `side` half of tile `to` and lets go.
 */
async function dragTile(from, to, side) {
  const boxes = await driver.sync(
    session,
    `return [...document.querySelectorAll("[data-item]")].map((t) => {
      const r = t.getBoundingClientRect();
      const name = t.querySelector("[data-name]").getBoundingClientRect();
      return { x: name.x + name.width / 2, y: r.y + r.height / 2, left: r.left, right: r.right };
    })`,
  );
  const start = { x: Math.round(boxes[from].x), y: Math.round(boxes[from].y) };
  const end = {
    x: Math.round(side === "right" ? boxes[to].right - 8 : boxes[to].left + 8),
    y: Math.round(boxes[to].y),
  };
  const move = (p, duration) => ({ type: "pointerMove", duration, origin: "viewport", x: p.x, y: p.y });
  await w.wd("POST", `/session/${session}/actions`, {
    actions: [{
      type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
      actions: [
        move(start, 0),
        { type: "pointerDown", button: 0 },
        move({ x: start.x + 3, y: start.y }, 50),
        move({ x: Math.round((start.x + end.x) / 2), y: end.y }, 150),
        move(end, 150),
        { type: "pointerUp", button: 0 },
      ],
    }],
  });
  await w.wd("DELETE", `/session/${session}/actions`).catch(() => {});
}

let session;
try {
  session = await w.newSession();
  await waitFor(session, has('[data-screen="dashboard"]'), "the Dashboard");
} catch (e) {
  w.fail("start", e);
  await w.finish();
}

/** Closes the export dialog of the export check when it is still open. */
async function leaveTheExport() {
  if (await driver.sync(session, has("#export-done"))) await driver.click(session, "#export-done");
}

let projectId;
await check(
  "the SceneSync home is on the rail and opens the New sync wizard",
  async () => {
    await driver.click(session, '[data-rail="SceneSync"]');
    await waitFor(
      session,
      has('[data-screen="scenesync"]'),
      "the SceneSync home",
    );
    await shots(session, "home");
    await driver.click(session, "[data-new-sync]");
    await waitFor(
      session,
      has('[data-screen="scenesync-wizard"][data-step="mode"]'),
      "the Mode step",
    );
  },
);

await check(
  "Auto Split of four tones and four numbered pictures cuts in the pauses and opens on the Timeline; the folder's refused picture and named pipe each say why they were left out",
  async () => {
    await autoSplitWithPictures(w, session, { recording: wav, pictures, items: 4, what: "four pictures" });
    const leftOut = await driver.sync(
      session,
      `return [...document.querySelectorAll("[data-could-not-use] li")].map((li) => li.textContent)`,
    );
    assert(
      JSON.stringify(leftOut) ===
        JSON.stringify([
          "x_text.jpg can't be used: it is not a picture the app can read.",
          "05.png can't be used: it is a named pipe, not a file.",
        ]),
      `left out ${JSON.stringify(leftOut)}`,
    );
    // A tile dragged by its name past the middle of the next one swaps with it; dragged back, the order is restored.
    const orderIs = (names) =>
      `return [...document.querySelectorAll("[data-item]")].map((t) => t.dataset.item).join() === "${names}"`;
    await dragTile(0, 1, "right");
    await waitFor(session, orderIs("02.png,01.png,03.png,04.png"), "the dragged order", 5000);
    await dragTile(1, 0, "left");
    await waitFor(session, orderIs("01.png,02.png,03.png,04.png"), "the order dragged back", 5000);
    await shots(session, "wizard-pictures");
    await driver.click(session, "[data-next]");
    await waitFor(session, has('[data-step="timing"]'), "the Timing step");
    const cuts = await driver.sync(
      session,
      `return [...document.querySelectorAll("[data-cut]")].map((c) => Number(c.dataset.cut))`,
    );
    assert(cuts.length === 3, `cuts ${JSON.stringify(cuts)}`);
    await shots(session, "wizard-timing");
    await driver.click(session, "[data-next]");
    await waitFor(
      session,
      has('[data-stage-tab="timeline"]'),
      "the project on the Timeline",
      60000,
    );
    const p = await driver.sync(
      session,
      `return window.__lumarroTest.openProjectNow()`,
    );
    projectId = p.id;
    assert(
      p.origin === "scenesync" && p.scenes.length === 4,
      `${p.origin} with ${p.scenes.length} scenes`,
    );
    const names = p.scenes.map((s) => path.basename(s.visual?.path ?? ""));
    assert(
      names.every((n, i) => n.startsWith(`0${i + 1}`)),
      `pictures ${JSON.stringify(names)}`,
    );
  },
);

await check(
  "the sync exports an MP4 as long as its scenes; its project is a SceneSync with cuts in the pauses",
  async () => {
    assert(projectId, "no sync was built");
    const p = await driver.sync(
      session,
      `return window.__lumarroTest.openProjectNow()`,
    );
    const total = p.scenes.reduce((a, s) => a + s.audio.durationMs, 0);
    const video = await w.exportMp4(session, "sync");
    const seconds = Number(
      execFileSync("ffprobe", [
        "-v",
        "error",
        "-show_entries",
        "format=duration",
        "-of",
        "csv=p=0",
        video,
      ]).toString(),
    );
    assert(
      Math.abs(seconds * 1000 - total) <= 1000 / 30 + 1,
      `video ${seconds} s, scenes ${total} ms`,
    );
    const file = path.join(
      scratch,
      "data",
      "com.lumarro.app",
      "projects",
      projectId,
      "project.json",
    );
    const stored = JSON.parse(fs.readFileSync(file, "utf8"));
    assert(stored.origin === "scenesync", `origin ${stored.origin}`);
    const starts = stored.scenes.slice(1).map((s) => s.audio.sourceInMs);
    assert(
      starts.length === 3 &&
        starts.every((ms, i) => Math.abs(ms - PAUSE_MIDS[i]) <= 150),
      `cuts ${JSON.stringify(starts)}`,
    );
  },
);

await check(
  "Beat Sync finds the beat of a two-hour recording on the Audio step and cuts four pictures on it",
  async () => {
    // Two hours of clicks at 120 bpm, made now (the file is never committed): a WAV, whose minutes join without a gap.
    const long = longWav(inputs, 2);
    await leaveTheExport();
    await newSync(w, session);
    await chooseRecording(w, session, "beat", long);
    await waitFor(session, has("[data-audio]"), "the imported recording", 120000);
    await waitFor(session, `return document.querySelector("[data-beat]")?.dataset.beat === "done"`, "the beat", 300000);
    const line = await driver.sync(session, `return document.querySelector("[data-beat]").textContent`);
    const [, bpm, beats] = /([\d.]+) BPM · (\d+) beats/.exec(line) ?? [];
    assert(Math.abs(Number(bpm) - 120) <= 1 && Math.abs(Number(beats) - 14400) <= 720, line);
    assert(line.includes("A steady beat — cuts will land on it."), line);
    await waitFor(session, idle, "the pauses", 120000);
    await addPictureFolder(w, session, { pictures, items: 4, what: "four pictures" });
    await driver.click(session, "[data-next]");
    await waitFor(session, has('[data-step="timing"]'), "the Timing step");
    // Every bar is 2 s: each cut sits on a click (250 ms past a half second), far apart over the two hours.
    const cuts = await driver.sync(
      session,
      `return [...document.querySelectorAll("[data-cut]")].map((c) => Number(c.dataset.cut))`,
    );
    assert(
      cuts.length === 3 && cuts.every((c) => Math.abs(((c - 250) % 500 + 500) % 500 - 250) >= 200) &&
        cuts.every((c, i) => i === 0 || c - cuts[i - 1] > 20 * 60 * 1000),
      `cuts ${JSON.stringify(cuts)}`,
    );
    await driver.sync(
      session,
      `[...document.querySelectorAll('[data-screen="scenesync-wizard"] footer button')]
        .find((b) => b.textContent === "Cancel").click(); return null`,
    );
    await waitFor(session, has('[data-screen="scenesync"]'), "the SceneSync home", 60000);
    fs.rmSync(long);
  },
);

await check(
  "Transcribe & Guide offers Split only on scenes that can be split, and saves the scene sheet with Open beside it; the Scenes step looks finished in both themes at 1360×860 and 1080×700",
  async () => {
    await w.invoke(session, "keychain_set", { key: "GROQ_API_KEY", value: "test-key" });
    await leaveTheExport();
    await newSync(w, session);
    await chooseRecording(w, session, "guided", wav);
    await waitFor(session, has('[data-transcription="done"]'), "the transcript", 30000);
    await waitFor(session, idle, "the pauses", 30000);
    await driver.click(session, "[data-next]");
    await waitFor(session, has('[data-step="scenes"] [data-guide]'), "the Scenes step");
    // A split needs 1.5 s of the scene on both sides: a scene under 3 s never offers one.
    const rows = () =>
      driver.sync(
        session,
        `return [...document.querySelectorAll("[data-guide]")].map((r) => ({ ms: Number(r.dataset.lengthMs), split: r.querySelector("[data-split]") !== null }))`,
      );
    const before = await rows();
    assert(
      before.every((r) => r.ms >= 3000 || !r.split) && before.some((r) => r.split),
      `scenes ${JSON.stringify(before)}`,
    );
    const at = before.findIndex((r) => r.split);
    await driver.click(session, `[data-guide="${at}"] [data-split]`);
    await waitFor(
      session,
      `return document.querySelectorAll("[data-guide]").length === ${before.length + 1}`,
      "the split scene",
    );
    const after = await rows();
    assert(after.every((r) => r.ms >= 3000 || !r.split), `scenes ${JSON.stringify(after)}`);

    const sheets = path.join(scratch, "sheets");
    fs.mkdirSync(sheets, { recursive: true });
    await w.queueDialogs(session, [sheets]);
    await driver.click(session, "#sheet-save");
    await waitFor(session, has('[data-sheet="saved"]'), "the saved sheet", 30000);
    await waitFor(session, idle, "the sheet's folder shown", 30000);
    assert(await driver.sync(session, has("#sheet-open")), "no Open beside the saved sheet");
    const saved = await driver.sync(
      session,
      `return document.querySelector("[data-sheet]").textContent.replace(/^Saved to /, "")`,
    );
    assert(fs.existsSync(path.join(saved, "scene_sheet.txt")), `no sheet in ${saved}`);
    await w.looksFinished(session, "sync-wizard-scenes");
    // Joining two scenes changes them: the saved sheet is out of date, and can still be opened.
    await driver.click(session, '[data-guide="0"] [data-join]');
    await waitFor(session, has('[data-sheet="stale"]'), "the out-of-date sheet");
    assert(await driver.sync(session, has("#sheet-open")), "no Open beside the out-of-date sheet");
    await w.looksFinished(session, "sync-wizard-scenes-stale");
  },
);

// The window's web process may still write its shader cache into the run's folders for a moment after the
// session ends: it ends first and gets that moment before the folders are removed.
await w.endSession(session);
await new Promise((resolve) => setTimeout(resolve, 3000));
await w.finish();

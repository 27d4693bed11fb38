// A SceneSync video as its user sees it in the real window: a spoken recording (espeak-ng, a pause between its
// sentences) and five numbered pictures go through the New sync wizard's Auto Split, whose pacing slider moves the
// cuts as its rule says (even at one end; into the pauses near the even points at the other); the sync opens on the
// Timeline with a waveform in every Narration block and a header that says it is saved; and each list shows the
// projects of its own kind (Projects the AI videos, the Doodle and SceneSync homes theirs, the Dashboard all).
//   node tests/window/sync_views_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";
import { autoSplitWithPictures, has, newSync } from "./syncSteps.mjs";

const w = await startWindowRun();
const { scratch, waitFor, check, driver, sync } = w;

const SPOKEN = [
  "The river runs past the old mill and under the stone bridge.",
  "In winter the water freezes and the mill falls silent until spring.",
  "Then the wheel turns again and the miller opens the doors.",
];
const inputs = path.join(scratch, "inputs");
const pictures = path.join(inputs, "pictures");
fs.mkdirSync(pictures, { recursive: true });
const ffmpeg = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
const parts = SPOKEN.map((text, i) => {
  const wav = path.join(inputs, `p${i}.wav`);
  execFileSync("espeak-ng", ["-v", "en-us", "-s", "165", "-w", wav, text]);
  return wav;
});
const recording = path.join(inputs, "my reading.wav");
ffmpeg(...parts.flatMap((p) => ["-i", p]), "-filter_complex",
  parts.map((_, i) => `[${i}:a]aresample=24000,apad=pad_dur=0.8[a${i}]`).join(";") + ";" +
    parts.map((_, i) => `[a${i}]`).join("") + `concat=n=${parts.length}:v=0:a=1[out]`,
  "-map", "[out]", recording);
const PICTURES = 5;
for (let i = 1; i <= PICTURES; i++)
  ffmpeg("-f", "lavfi", "-i", `color=c=0x${(40 * i).toString(16).padStart(2, "0")}6080:s=640x360`, "-frames:v", "1",
    path.join(pictures, `0${i}.png`));

const cutsNow = `return [...document.querySelectorAll("[data-cut]")].map((c) => Number(c.dataset.cut))`;
const setPacing = (v) => `const r = [...document.querySelectorAll('input[type="range"]')]
  .find((x) => x.closest("label")?.textContent.startsWith("Pacing: even ↔ follow pauses"));
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(r, "${v}");
  r.dispatchEvent(new Event("input", { bubbles: true })); return null;`;

let session;
try {
  session = await w.newSession();
  await waitFor(session, has('[data-screen="dashboard"]'), "the Dashboard");
} catch (e) {
  w.fail("start", e);
  await w.finish();
}

let projectId;
await check("Auto Split's pacing spreads the cuts evenly at one end and draws them into the pauses at the other", async () => {
  await newSync(w, session);
  await autoSplitWithPictures(w, session, { recording, pictures, items: PICTURES });
  await driver.click(session, "[data-next]");
  await waitFor(session, has('[data-step="timing"]'), "the Timing step");

  // The pauses as the wizard finds them (silences of at least 200 ms, by their midpoints), and the recording's length.
  const silences = await w.invoke(session, "audio_silences", { path: recording, minMs: 200 });
  const pauses = silences.map(([a, b]) => ({ at: (a + b) / 2, a, b }));
  const length = await w.invoke(session, "audio_probe", { path: recording });
  const slot = length / PICTURES;
  const even = Array.from({ length: PICTURES - 1 }, (_, k) => Math.round((k + 1) * slot));
  console.log(`# ${length} ms, pauses ${JSON.stringify(pauses.map((p) => [p.a, p.b]))}, even cuts ${JSON.stringify(even)}`);
  assert(pauses.length >= 2, "the recording's pauses were not found");

  await sync(session, setPacing(0));
  await waitFor(session, `const c = ${cutsNow.slice(7)}; return JSON.stringify(c) === ${JSON.stringify(JSON.stringify(even))}`,
    "even cuts at pacing 0", 5000).catch(async () => {
    throw new Error(`cuts at pacing 0: ${JSON.stringify(await sync(session, cutsNow))}, even ${JSON.stringify(even)}`);
  });
  await sync(session, setPacing(100));
  await new Promise((r) => setTimeout(r, 500));
  const followed = await sync(session, cutsNow);
  console.log(`# cuts at full "follow pauses": ${JSON.stringify(followed)}`);
  // Each cut lies in a pause within 40 % of a slot of its even point, or stays at that point when none is there. A
  // pause whose middle lies within 25 ms of that reach may go either way (the app measures the recording itself).
  followed.forEach((cut, k) => {
    const within = (by) => pauses.filter((p) => Math.abs(p.at - even[k]) <= 0.4 * slot + by);
    const [inside, reached] = [within(-25), within(25)];
    const inPause = reached.some((p) => cut >= p.a && cut <= p.b);
    if (reached.length === 0) assert(cut === even[k], `cut ${k + 1} at ${cut}, no pause near ${even[k]}`);
    else if (inside.length > 0) assert(inPause, `cut ${k + 1} at ${cut} is not in a pause near ${even[k]}`);
    else assert(inPause || cut === even[k], `cut ${k + 1} at ${cut}, neither in a pause near ${even[k]} nor there`);
  });
  assert(followed.some((c, k) => c !== even[k]), "no cut followed a pause");
  await w.screenshot(session, "sync-views-pacing.png");

  await driver.click(session, "[data-next]");
  await waitFor(session, has('[data-stage-tab="timeline"]'), "the sync on the Timeline", 60000);
  projectId = (await sync(session, `return window.__lumarroTest.openProjectNow()`)).id;
});

await check("the sync's Narration lane draws the waveform of every scene", async () => {
  assert(projectId, "no sync was built");
  await waitFor(session, `return document.querySelectorAll('[data-lane="narration"] canvas').length === ${PICTURES}`,
    "a Narration block per scene", 15000);
  // Each block's canvas has drawn bars: some of its pixels are not clear.
  const inked = `return [...document.querySelectorAll('[data-lane="narration"] canvas')].map((c) => {
    if (c.width === 0 || c.height === 0) return 0;
    const px = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0; for (let i = 3; i < px.length; i += 4) if (px[i] > 0) n++;
    return Math.round((100 * n) / (px.length / 4));
  })`;
  await waitFor(session, `return (${inked.slice(7).replace(/^return /, "")}).every((v) => v > 2)`, "every waveform drawn", 20000)
    .catch(() => undefined);
  const share = await sync(session, inked);
  await w.screenshot(session, "sync-views-timeline.png");
  console.log(`# inked share of each Narration block: ${JSON.stringify(share)} %`);
  assert(share.every((v) => v > 2), `blocks without a waveform: ${JSON.stringify(share)}`);
});

await check("the new sync's header says it is saved", async () => {
  assert(projectId, "no sync was built");
  // The sync is in the library's list: its header says so (it has no script of its own).
  const saved = `return document.querySelector("#save-state")?.textContent`;
  await waitFor(session, `${saved} === "Saved"`, "the header to say Saved", 15000).catch(() => undefined);
  const header = await sync(session, saved);
  assert(header === "Saved", `the header of the saved sync says ${JSON.stringify(header)}`);
});

await check("each list shows the projects of its kind: Projects the AI videos, the homes their own, the Dashboard all", async () => {
  const now = Date.now();
  const video = { id: "views-ai-video", title: "An AI video", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-director", script: "One line.", scenes: [] };
  const doodle = { ...video, id: "views-doodle", title: "A doodle", origin: "whiteboard" };
  for (const p of [video, doodle]) {
    await w.invoke(session, "project_save", {
      id: p.id, project: { ...p, createdAt: now, updatedAt: now },
      summary: { id: p.id, title: p.title, createdAt: now, updatedAt: now, aspectRatio: "16:9", imageStyle: "cinematic",
        sourceMode: p.sourceMode, sceneCount: 0, narrationMs: 0, voicedCount: 0, shotCount: 0, visualCount: 0,
        ...(p.origin ? { origin: p.origin } : {}) },
    });
  }
  // A new window reads the library.
  await w.endSession(session);
  session = await w.newSession();
  await waitFor(session, has('[data-screen="dashboard"]'), "the Dashboard");
  const listed = async (rail, sel) => {
    await driver.click(session, `[data-rail="${rail}"]`);
    await waitFor(session, has(sel), `the ${rail} view`, 10000);
    await new Promise((r) => setTimeout(r, 500));
    return sync(session, `return document.querySelector(${JSON.stringify(sel)}).innerText`);
  };
  const projects = await listed("Projects", '[data-screen="projects"]');
  assert(projects.includes("An AI video") && !projects.includes("A doodle") && !projects.includes("my reading"),
    `Projects lists: ${projects.slice(0, 400)}`);
  const syncs = await listed("SceneSync", '[data-screen="scenesync"]');
  assert(syncs.includes("my reading") && !syncs.includes("An AI video"), `SceneSync lists: ${syncs.slice(0, 400)}`);
  const doodles = await listed("Doodle", '[data-screen="doodle-home"]');
  assert(doodles.includes("A doodle") && !doodles.includes("An AI video"), `Doodle lists: ${doodles.slice(0, 400)}`);
  const dashboard = await listed("Dashboard", '[data-screen="dashboard"]');
  assert(["An AI video", "A doodle", "my reading"].every((t) => dashboard.includes(t)), `Dashboard: ${dashboard.slice(0, 600)}`);
});

await w.endSession(session);
await new Promise((resolve) => setTimeout(resolve, 3000));
await w.finish();

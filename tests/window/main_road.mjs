// The main road in the real window, as a user travels it: keys typed into Settings, a pasted script made into a
// project by the wizard with the AI Director, voiced, planned, filled with pictures and exported; then the same
// with the user's own recording. Every remote service is one loopback process (fakes/road.mjs); a route it does
// not know fails the road. Run by scripts/test.d/main-road.sh:
//   node tests/window/main_road.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, frameOf, psnrOfPictures, startWindowRun } from "./harness.mjs";
import { startRoadFakes } from "./fakes/road.mjs";

// Three paragraphs of clearly different lengths, about 25 s spoken.
const SCRIPT = [
  "The lighthouse keeper climbed the stairs every single night for forty long years and never missed one.",
  "Storms came in from the west and broke against the black rocks below, and the ships passed safely through the narrow channel because of the small light turning high above them in the dark.",
  "His granddaughter keeps the lamp now, and it still burns every night over the quiet harbour and its boats.",
];
// The recording road's script, spoken by espeak-ng with pauses between its paragraphs.
const SPOKEN = [
  "The river runs past the old mill and under the stone bridge.",
  "In winter the water freezes and the mill falls silent until spring.",
  "Then the wheel turns again and the miller opens the doors.",
];

const fakes = await startRoadFakes();
const w = await startWindowRun({ env: { LUMARRO_ENDPOINTS: fakes.env }, cleanup: [() => fakes.close()] });
const { driver, sync, screenshot } = w;
let failures = 0;
/** A check that, when it fails, keeps a screenshot and the page's text of where the road stopped. */
// Each stage of the road needs the one before it: after a failure the rest are reported as not reached.
const check = (name, fn) =>
  w.check(name, async () => {
    if (failures > 0 && !name.startsWith("no service")) throw new Error("not reached: an earlier stage failed");
    try {
      await fn();
    } catch (e) {
      failures++;
      await screenshot(session, `road-failed-${failures}.png`).catch(() => {});
      const page = await sync(session, `return document.body.innerText.slice(0, 1500)`).catch(() => "");
      console.log(`# the page when "${name}" failed:\n# ${page.replaceAll("\n", "\n# ")}`);
      throw e;
    }
  });

/**
 * The app's own sentence when a step of the road has failed, or null: an alert the page shows (a stage's failure, a
 * scene's failed take), the failures the automatic run lists when it ends (a picture service that refused), or the
 * export dialog's end when it is not the video.
 */
const FAILURE = `
  const shown = (el) => el.offsetParent !== null && el.textContent.trim() !== "";
  const alert = [...document.querySelectorAll('[role="alert"]')].find(shown);
  if (alert) return alert.textContent.trim();
  const run = [...document.querySelectorAll("#auto-run-failures li")].filter(shown);
  if (run.length > 0) return run.map((li) => li.textContent.trim()).join("; ");
  const heading = document.querySelector("#export-dialog-heading")?.textContent;
  if (heading === "Export failed" || heading === "Some files are missing")
    return heading + ": " + (document.querySelector("#export-error")?.textContent ?? "");
  return null;`;

/**
 * Waits for a condition, naming the stage of the road it belongs to when it does not come. The page is watched for
 * the app's failure sentence at the same time: a failed step ends the wait at once with that sentence.
 */
const waitStage = (s, stage, script, ms = 60000) =>
  w.waitFor(s, `const failure = (() => { ${FAILURE} })();
    if (failure) throw new Error("the app failed: " + failure);
    ${script}`, stage, ms).catch((e) => {
    const failed = /the app failed: ([\s\S]*)$/.exec(e instanceof Error ? e.message : String(e));
    throw failed ? new Error(`${stage}: the app failed: ${failed[1]}`) : e;
  });
const textOf = (css) => `return document.querySelector(${JSON.stringify(css)})?.textContent?.trim() ?? null`;
const pageHas = (text) => `return document.body.innerText.includes(${JSON.stringify(text)})`;

/** Clicks, as the user would, the button whose text is `label` (or starts with it, when `prefix` is set). */
async function clickButton(s, label, { prefix = false } = {}) {
  const test = prefix
    ? `starts-with(normalize-space(.), ${JSON.stringify(label)})`
    : `normalize-space(.)=${JSON.stringify(label)} or .//*[normalize-space(.)=${JSON.stringify(label)}]`;
  const xpath = `//button[${test}][not(@disabled)]`;
  await waitStage(s, `the button "${label}"`, `return document.evaluate(${JSON.stringify(xpath)},
    document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null`);
  await driver.click(s, { xpath });
}

/** The open project as the page holds it now. */
const openProject = (s) => sync(s, `return window.__lumarroTest.openProjectNow()`);

function probe(file) {
  const out = execFileSync("ffprobe", ["-v", "error", "-show_entries",
    "stream=codec_type,codec_name,width,height,r_frame_rate,channels,duration", "-of", "json", file]).toString();
  return JSON.parse(out).streams;
}

/** The scenes' lengths added up (by the interface's own `sceneLength`), the hook's lead-in and the shots' starts. */
const videoTiming = (s, project) => sync(s, `return window.__lumarroTest.videoTiming(arguments[0])`, [project]);

/** Keeps a picture of a stage of one road ("script" or "recording") as road-<road>-<stage>.png. */
const stageShot = (s, road, stage) => screenshot(s, `road-${road}-${stage}.png`);

/**
 * Checks that the stage in the picture `name` is painted: the area the open stage takes in the page holds more
 * than one colour (a stage presented before it was painted shows only the page's background there).
 */
async function stagePainted(s, name) {
  const box = await sync(s, `const r = document.querySelector("[data-stage-shown]").getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map((v) => Math.floor(v * devicePixelRatio));`);
  const [x, y, width, height] = box;
  const grey = execFileSync("ffmpeg", ["-v", "error", "-i", path.join(w.artifacts, name),
    "-vf", `crop=${width}:${height}:${x}:${y},format=gray`, "-f", "rawvideo", "-"]);
  let low = 255;
  let high = 0;
  for (const v of grey) {
    low = Math.min(low, v);
    high = Math.max(high, v);
  }
  assert(grey.length > 0 && high - low > 16, `${name}: the stage's ${width}×${height} area is one colour (grey ${low}–${high})`);
}

/**
 * From the Voice stage's end to the exported video: plan every scene, fill every shot, export as `name`, and
 * check the file, keeping a picture of each stage of the road `road`. Answers the exported path and the saved
 * project.
 */
async function planFillExport(s, road, name, scenes) {
  await clickButton(s, "Continue to Plan");
  await waitStage(s, "the Plan stage", `return document.querySelector('[data-stage="plan"]') !== null`);
  if (!/^(\d+) of \1 /.test((await sync(s, textOf("#planned-count"))) ?? "")) {
    await driver.click(s, "#plan-all");
  }
  await waitStage(s, "every scene planned", `return /^(\\d+) of \\1 scenes planned$/.test(document.querySelector("#planned-count")?.textContent ?? "")`, 120000);
  await stageShot(s, road, "plan");
  await stagePainted(s, `road-${road}-plan.png`);
  // How much of the prompts the provider cached is for the log, never for the user.
  assert(!(await sync(s, pageHas("prompt tokens came from the provider's cache"))), "the plan shows the cache figures");

  await driver.click(s, '[data-stage-tab="visuals"]');
  await waitStage(s, "the Visuals stage", `return document.querySelector('[data-stage="visuals"]') !== null`);
  // Every title the run's banner shows while Auto-fill makes the pictures: it names only what the run makes.
  await sync(s, `window.__bannerTitles = [];
    const seen = () => { const t = document.querySelector("#auto-run-title")?.textContent;
      if (t && !window.__bannerTitles.includes(t)) window.__bannerTitles.push(t); };
    window.__bannerWatch?.disconnect();
    window.__bannerWatch = new MutationObserver(seen);
    window.__bannerWatch.observe(document.body, { subtree: true, childList: true, characterData: true }); return null;`);
  await clickButton(s, "Auto-fill", { prefix: true });
  await waitStage(s, "every shot with a picture",
    `return /^(\\d+) of \\1 shots? ha(ve|s) a picture$/.test(document.body.innerText.match(/\\d+ of \\d+ shots? ha(ve|s) a picture/)?.[0] ?? "")`,
    240000);
  const titles = await sync(s, `window.__bannerWatch.disconnect(); return window.__bannerTitles`);
  console.log(`# ${road}: the banner's titles while Auto-fill ran: ${JSON.stringify(titles)}`);
  assert(titles.includes("Generating visuals…") && !titles.some((t) => /narration|voicing/i.test(t)),
    `Auto-fill's banner reads ${JSON.stringify(titles)}`);
  await stageShot(s, road, "visuals");

  await clickButton(s, "Timeline");
  await waitStage(s, "the Timeline", `return document.querySelector('[data-stage="timeline"]') !== null`);
  const blocks = await sync(s, `return document.querySelectorAll("[data-scene-block]").length`);
  assert(blocks === scenes, `${blocks} scene blocks on the Timeline, for ${scenes} scenes`);
  await stageShot(s, road, "timeline");

  // A 1080p export of about 25 s: bounded generously, since a shared machine may encode slowly.
  await waitStage(s, "Export MP4 to be enabled", `return document.querySelector("#export-mp4")?.disabled === false`, 120000);
  const exported = await w.exportMp4(s, name, { endMs: 900000 });
  const line = await sync(s, pageHas(`Subtitles saved beside it as ${name}.srt`));
  assert(line, "the dialog does not name the subtitles");
  await stageShot(s, road, "export");
  await clickButton(s, "Done");

  assert(!fs.existsSync(`${exported}.part`), "a .part file is left");
  const streams = probe(exported);
  const video = streams.find((x) => x.codec_type === "video");
  const audio = streams.find((x) => x.codec_type === "audio");
  assert(video?.codec_name === "h264" && video.width === 1920 && video.height === 1080 && video.r_frame_rate === "30/1",
    JSON.stringify(video));
  assert(audio?.codec_name === "aac" && audio.channels === 2, JSON.stringify(audio));
  const errors = execFileSync("ffmpeg", ["-v", "error", "-i", exported, "-f", "null", "-"], { stdio: ["ignore", "pipe", "pipe"] });
  assert(errors.toString() === "", `decoding errors: ${errors}`);
  // The saved document, as project.json holds it. The render is recorded by an edit of the project, which
  // reaches the file with the next autosave, moments after the export's dialog.
  const id = (await openProject(s)).id;
  let project = await w.invoke(s, "project_load", { id });
  for (const end = Date.now() + w.patience(10000); !(project.renderedAt && project.renderPath) && Date.now() < end; ) {
    await new Promise((r) => setTimeout(r, 500));
    project = await w.invoke(s, "project_load", { id });
  }
  assert(project.renderedAt && project.renderPath, "the project does not record its render");
  const timing = await videoTiming(s, project);
  const expectMs = timing.scenesMs + timing.leadInMs;
  const videoMs = Number(video.duration) * 1000;
  const audioMs = Number(audio.duration) * 1000;
  assert(Math.abs(videoMs - expectMs) <= 1000 / 30 + 1, `video ${videoMs} ms against ${expectMs} ms`);
  assert(Math.abs(audioMs - expectMs) <= 50, `audio ${audioMs} ms against ${expectMs} ms`);
  return { exported, project };
}

/** Every drawn clip the director's shots show is what the exported frame shows at that shot. */
async function drawnClipsShow(s, exported, project, name) {
  const starts = (await videoTiming(s, project)).shotStartsMs;
  console.log(`# ${name}: palette ${JSON.stringify(project.director?.palette)}, shots ${JSON.stringify(
    project.scenes.map((scene) => (scene.shots ?? []).map((shot) => shot.footage)))}`);
  let k = 0;
  for (const scene of project.scenes)
    for (const shot of scene.shots ?? []) {
      const clip = shot.cardClip?.path ?? (shot.visual?.source === "graphic" ? shot.visual.path : undefined);
      const start = starts[shot.id];
      if (!clip || start === undefined) continue;
      const dir = path.join(w.scratch, `drawn-${name}-${++k}`);
      fs.mkdirSync(dir, { recursive: true });
      const index = Math.round(((start + 1000) * 30) / 1000);
      const drawn = frameOf(clip, 30, path.join(dir, "clip.png"));
      const frame = frameOf(exported, index, path.join(dir, "export.png"));
      const db = psnrOfPictures(drawn, frame);
      assert(db >= 30, `shot ${shot.id}: PSNR ${db} dB against its drawn clip`);
    }
  return k;
}

let session;
try {
  session = await w.newSession();
  await check("the Dashboard of an empty library leads to Settings, where three keys are saved", async () => {
    await waitStage(session, "the empty library", textOf("#library-line").replace("return", "return (") +
      `) === "Your library is empty. Choose a tool below to make your first video."`);
    await stageShot(session, "script", "dashboard");
    await driver.click(session, '[data-rail="Settings"]');
    for (const [key, value] of [["GROQ_API_KEY", "test-key"], ["REPLICATE_API_TOKEN", "r8-test"], ["PEXELS_API_KEY", "pexels-test-key"]]) {
      const row = `[data-key="${key}"]`;
      await waitStage(session, `the ${key} row`, `return document.querySelector('${row} input') !== null`);
      await driver.type(session, `${row} input`, value);
      await driver.click(session, `${row} [data-key-save]`);
      // "Saved" shows for a moment only; the row's state stays "Set".
      await waitStage(session, `${key} saved`, `return document.querySelector('${row} [data-key-state]')?.textContent === "Set"`);
    }
    await screenshot(session, "road-settings.png");
  });

  await check("a pasted script becomes a project with the AI Director and Pexels", async () => {
    await driver.click(session, '[data-rail="Dashboard"]');
    await driver.click(session, '[data-tool="video"] button');
    await waitStage(session, "the wizard", `return document.querySelector('[data-screen="wizard"]') !== null`);
    await driver.type(session, "#script", SCRIPT.join("\n\n").replaceAll("\n", "\uE006"));
    await stageShot(session, "script", "wizard");
    for (let step = 2; step <= 10; step++) {
      await driver.click(session, "#continue");
      await waitStage(session, `wizard step ${step}`, `return document.querySelector("#step-line").textContent.startsWith("Step ${step} of 10")`);
      if (await sync(session, `return document.evaluate('//button[.//*[normalize-space(.)="AI Director"]]', document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null`))
        await clickButton(session, "AI Director");
      // Text cards join the director's sources.
      if (await sync(session, `const box = document.querySelector('input[data-source="motion-graphic"]');
          if (box && !box.checked) { box.click(); return true; } return false;`))
        await waitStage(session, "the card source ticked", `return document.querySelector('input[data-source="motion-graphic"]').checked`);
      if (await sync(session, `return document.querySelector('select[aria-label="Stock library"]') !== null`))
        await sync(session, `const s = document.querySelector('select[aria-label="Stock library"]');
          s.value = "pexels"; s.dispatchEvent(new Event("change", { bubbles: true })); return null;`);
    }
    await waitStage(session, "the Review's scene count", pageHas("3 scenes"));
    await stageShot(session, "script", "review");
    await clickButton(session, "Create project");
    await waitStage(session, "the Scenes stage", `return document.querySelectorAll("[data-scene] textarea").length === 3`);
    await stageShot(session, "script", "scenes");
    const project = await openProject(session);
    assert(project.sourceMode === "ai-director", `source mode ${project.sourceMode}`);
  });

  await check("the three scenes are voiced and captioned", async () => {
    await clickButton(session, "Continue to voiceover");
    await clickButton(session, "Generate 3 scenes");
    await waitStage(session, "the voiced scenes", `return document.querySelector("#voiced-count")?.textContent.includes("Voiced 3 / 3 scenes")
      && document.body.innerText.includes("Captioned 3/3")`, 180000);
    assert(fakes.speech.length >= 3, `${fakes.speech.length} texts spoken`);
    await stageShot(session, "script", "voice");
  });

  await check("planned, filled and exported: the video holds every scene, its sound and its subtitles", async () => {
    const { exported, project } = await planFillExport(session, "script", "road", 3);
    const srt = fs.readFileSync(exported.replace(/\.mp4$/, ".srt"), "utf8");
    const firstCue = srt.split(/\r?\n/).slice(2).find((l) => l.trim() !== "") ?? "";
    assert(SCRIPT[0].startsWith(firstCue.split(" ").slice(0, 3).join(" ")), `first cue: ${firstCue}`);
    const drawn = await drawnClipsShow(session, exported, project, "road");
    console.log(`# ${drawn} drawn shots compared with their clips`);
    await driver.click(session, '[data-rail="Dashboard"]');
    await waitStage(session, "the Dashboard's count", pageHas("1 exported"));
  });

  await check("a recording is transcribed, planned, voiced as cut and exported at its own length", async () => {
    // espeak-ng reads the script with a second of silence between its paragraphs.
    const dir = path.join(w.scratch, "recording");
    fs.mkdirSync(dir, { recursive: true });
    const parts = SPOKEN.map((text, i) => {
      const wav = path.join(dir, `p${i}.wav`);
      execFileSync("espeak-ng", ["-v", "en-us", "-s", "165", "-w", wav, text]);
      return wav;
    });
    const recording = path.join(dir, "my reading.wav");
    const inputs = parts.flatMap((p) => ["-i", p]);
    const filter = parts.map((_, i) => `[${i}:a]aresample=24000,apad=pad_dur=1[a${i}]`).join(";") + ";" +
      parts.map((_, i) => `[a${i}]`).join("") + `concat=n=${parts.length}:v=0:a=1[out]`;
    execFileSync("ffmpeg", ["-v", "error", ...inputs, "-filter_complex", filter, "-map", "[out]", "-ac", "1", "-y", recording]);
    const lengthOf = (f) => Math.round(Number(execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration",
      "-of", "csv=p=0", f]).toString()) * 1000);
    const recordingMs = lengthOf(recording);
    // The words the transcription hears: each paragraph's words spread over its own speech.
    let at = 0;
    const words = [];
    parts.forEach((p, i) => {
      const ms = lengthOf(p);
      const list = SPOKEN[i].split(" ");
      list.forEach((word, k) => words.push([word, (at + (k * ms) / list.length) / 1000, (at + ((k + 0.8) * ms) / list.length) / 1000]));
      at += ms + 1000;
    });
    fakes.registerRecording(recordingMs, words);

    await stageShot(session, "recording", "dashboard");
    await driver.click(session, '[data-tool="video"] button');
    await waitStage(session, "the wizard", `return document.querySelector('[data-screen="wizard"]') !== null`);
    await driver.click(session, '[data-source="voiceover"]');
    await w.queueDialogs(session, [recording]);
    await driver.click(session, "#choose-recording");
    await waitStage(session, "the chosen recording", `return document.querySelector("#chosen-recording")?.textContent === ${JSON.stringify(recording)}`);
    await driver.click(session, "#transcribe");
    await waitStage(session, "the planned scenes", `return document.querySelector("[data-plan]") !== null`, 120000);
    await stageShot(session, "recording", "wizard");
    for (let step = 2; step <= 10; step++) {
      await driver.click(session, "#continue");
      await waitStage(session, `wizard step ${step}`, `return document.querySelector("#step-line").textContent.startsWith("Step ${step} of 10")`);
    }
    await clickButton(session, "Create project");
    await waitStage(session, "the Scenes stage", `return document.querySelector('[data-stage="scenes"]') !== null`);
    await stageShot(session, "recording", "scenes");
    await clickButton(session, "Continue to voiceover");
    await waitStage(session, "the Voice stage with the recording",
      `return /Your recording, cut into \\d+ scenes?/.test(document.body.innerText)`, 120000);
    await stageShot(session, "recording", "voice");
    const scenes = (await openProject(session)).scenes.length;
    const { exported } = await planFillExport(session, "recording", "recording", scenes);
    const videoMs = Number(probe(exported).find((x) => x.codec_type === "video").duration) * 1000;
    assert(Math.abs(videoMs - recordingMs) <= 1000 / 30 + 1, `video ${videoMs} ms against the recording's ${recordingMs} ms`);
    const srt = fs.readFileSync(exported.replace(/\.mp4$/, ".srt"), "utf8");
    assert(srt.includes("river") && srt.includes("miller"), "the subtitles do not follow the recording's words");
  });

  await check("no service was asked anything it does not answer", async () => {
    assert(fakes.unexpected.length === 0, `unexpected requests: ${fakes.unexpected.join("; ")}`);
  });
} catch (e) {
  w.fail("the main road", e);
}
if (failures > 0 || fakes.unexpected.length > 0) {
  // What the services were asked, beside the driver's log, for the failed run.
  const log = [...fakes.requests.map((r) => `${r.method} ${r.path}`), ...fakes.speech.map((t) => `spoken ${t.ms} ms: ${t.text}`),
    ...fakes.unexpected.map((u) => `unexpected: ${u}`)];
  fs.writeFileSync(path.join(w.artifacts, "main_road-fakes.log"), log.join("\n") + "\n");
}
await w.finish();

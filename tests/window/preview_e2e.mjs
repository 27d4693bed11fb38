// The Timeline stage's preview in the real window: a proxy of one scene renders at half size, plays and follows
// the timeline; a double-click on a scene block renders that scene; while the timeline plays, "Preview scene {n}"
// names the scene being played; one shot of a scene is selected on the lanes;
// a file dropped from the desktop (the window's drop event) lands on a layer at the drop time; audio files give their
// waveforms (with their lengths), read by the native side.
//   node tests/window/preview_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun } from "./harness.mjs";

const w = await startWindowRun();
const { scratch, driver, sync, waitFor, check, screenshot } = w;

const fixturesDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "fixtures", "projects");
const media = path.join(scratch, "media");
execFileSync("bash", [path.join(fixturesDir, "media.sh"), media]);
const ff = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
ff("-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ar", "44100", "-c:a", "libmp3lame", path.join(media, "tone.mp3"));
ff("-f", "lavfi", "-i", "sine=frequency=330:duration=3", "-ar", "44100", "-c:a", "aac", path.join(media, "tone.m4a"));
const dropped = path.join(scratch, "desktop", "my picture.png");
fs.mkdirSync(path.dirname(dropped), { recursive: true });
fs.copyFileSync(path.join(media, "p4.png"), dropped);

// Three scenes of 2000, 2500 and 1600 ms; an overlay layer to drop onto.
const project = JSON.parse(fs.readFileSync(path.join(fixturesDir, "two-scenes.json"), "utf8").replaceAll("$MEDIA", media));
project.id = "preview-three-scenes";
project.title = "Three scenes";
project.scenes.push({
  id: "scene_3", index: 2, narration: "It still burns.", visualPrompt: "a flame",
  audio: { path: path.join(media, "a3.wav"), durationMs: 1600 },
  words: [{ word: "It", startMs: 100, endMs: 300 }, { word: "still", startMs: 300, endMs: 700 }, { word: "burns.", startMs: 700, endMs: 1400 }],
  shots: [{ id: "shot_3", footage: "ai-image", visualPrompt: "a flame", weight: 1, visual: { kind: "image", source: "ai", path: path.join(media, "p3.png") } }],
});
// Scene 2 is cut into two shots.
project.scenes[1].shots.push({ id: "shot_2b", footage: "stock-image", visualPrompt: "embers glowing", weight: 1,
  visual: { kind: "image", source: "pexels", path: path.join(media, "p4.png") } });
project.tracks = [{ id: "track_over", kind: "overlay", name: "Overlay 1", muted: false, locked: false, clips: [] }];
const SCENE_3_START = 2000 + 2500;

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-rail="Projects"]') !== null`, "the rail");
  const now = Date.now();
  Object.assign(project, { createdAt: now, updatedAt: now });
  await w.invoke(session, "project_save", {
    id: project.id,
    project,
    summary: {
      id: project.id, title: project.title, createdAt: now, updatedAt: now, aspectRatio: project.aspectRatio,
      imageStyle: "cinematic", sourceMode: project.sourceMode, sceneCount: 3, narrationMs: 6100, voicedCount: 3,
      shotCount: 4, visualCount: 4,
    },
  });
  session = await w.openStage(session, project.id, "timeline");
  await waitFor(session, `return document.querySelector("#preview-scene")?.disabled === false`, "the preview buttons");

  await check("Preview scene 3 renders a 960×540 proxy that plays and maps to the timeline", async () => {
    await sync(session, `window.__lumarroTest.selectScene(2); return null;`);
    await waitFor(session, `return document.querySelector("#preview-scene")?.textContent === "Preview scene 3"`, "the scene 3 button");
    // Before any proxy the preview offers the whole video or just the chosen scene.
    await waitFor(session, `return document.querySelector("#preview-just-scene")?.textContent === "Just scene 3"
      && document.querySelector("#preview-generate")?.textContent === "Generate preview"`, "the Just scene 3 button");
    await driver.click(session, "#preview-scene");
    await waitFor(session, `return document.querySelector("#preview-status") !== null || document.querySelector("#preview-video") !== null`, "the render to start");
    await waitFor(session, `const v = document.querySelector("#preview-video"); return !!v && v.readyState >= 2`, "the proxy to load", 180000);
    const info = await sync(session, `const v = document.querySelector("#preview-video");
      return { w: v.videoWidth, h: v.videoHeight, start: v.dataset.proxyStart, scene: v.dataset.proxyScene, d: v.duration,
               error: document.querySelector("#preview-error-text")?.textContent ?? null }`);
    assert(info.error === null, `a failure was shown: ${info.error}`);
    assert(info.w === 960 && info.h === 540, `proxy size ${info.w}×${info.h}`);
    assert(Number(info.start) === SCENE_3_START && info.scene === "2", `proxy start ${info.start} for scene ${info.scene}`);
    assert(Math.abs(info.d - 1.6) < 0.2, `proxy length ${info.d}`);
    // Seeking the timeline moves the proxy; playing moves the playhead from the scene's start.
    await sync(session, `document.querySelector("#transport-start").click(); return null;`);
    await driver.click(session, "#transport-play");
    // The playhead's text is redrawn once a frame, so on a busy machine it trails the playing video: the two agree
    // once a redraw comes right before a read (a playhead that does not follow the proxy never agrees). The transport
    // is paused however the check ends, so the next check starts from a still timeline.
    try {
      await waitFor(session, `const v = document.querySelector("#preview-video"); return v.currentTime > 0.3`, "the proxy to play", 20000);
      await waitFor(session, `const v = document.querySelector("#preview-video");
        const shown = document.querySelector("#transport-time").textContent;
        const [m, s] = shown.split(" / ")[0].split(":");
        const playhead = (Number(m) * 60 + Number(s)) * 1000;
        window.__previewRead = shown + " against the proxy at " + v.currentTime + "s";
        return playhead >= ${SCENE_3_START} && Math.abs(playhead - (${SCENE_3_START} + v.currentTime * 1000)) < 600;`,
        "the playhead to follow the proxy", 20000).catch(async (e) => {
        throw new Error(`${e.message}: last read playhead ${await sync(session, "return window.__previewRead")}`);
      });
      await screenshot(session, "preview-scene-3.png");
    } finally {
      await sync(session, `const b = document.querySelector("#transport-play"); if (b.title.startsWith("Pause")) b.click(); return null;`);
    }
    // A change to scene 3 marks the proxy out of date.
    const stale = await sync(session, `return document.querySelector("#preview-stale")?.textContent ?? null`);
    assert(stale === null, `stale at once: ${stale}`);
  });

  await check("a double-click on scene 2 of the timeline renders and shows its proxy", async () => {
    // Two clicks the machine delivers too far apart (or the first one's selection moving the block) are not a
    // double-click: as a user would, the check double-clicks again when no render started, three times at most.
    const started = `const v = document.querySelector("#preview-video");
      return document.querySelector("#preview-status") !== null || (!!v && v.dataset.proxyScene === "1")
        || document.querySelector("#preview-error-text") !== null`;
    for (let tries = 1; ; tries++) {
      await sync(session, `document.querySelector('[data-scene-block="2"]').scrollIntoView({ block: "center", inline: "center" }); return null;`);
      const at = await sync(session, `const r = document.querySelector('[data-scene-block="2"]').getBoundingClientRect();
        return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height - 6) };`);
      await w.wd("POST", `/session/${session}/actions`, {
        actions: [{
          type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", duration: 0, origin: "viewport", x: at.x, y: at.y },
            { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 },
            { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 },
          ],
        }],
      });
      await w.wd("DELETE", `/session/${session}/actions`).catch(() => {});
      const taken = await waitFor(session, started, "the render of scene 2 to start", 10000).then(() => true, () => false);
      if (taken) break;
      if (tries >= 3) throw new Error("three double-clicks on scene 2 started no render");
    }
    await waitFor(session, `const v = document.querySelector("#preview-video");
      return (!!v && v.dataset.proxyScene === "1" && v.readyState >= 2) || document.querySelector("#preview-error-text") !== null`,
      "the proxy of scene 2", 180000);
    const info = await sync(session, `const v = document.querySelector("#preview-video");
      return { start: v.dataset.proxyStart, d: v.duration, button: document.querySelector("#preview-scene").textContent,
               error: document.querySelector("#preview-error-text")?.textContent ?? null }`);
    assert(info.error === null, `a failure was shown: ${info.error}`);
    assert(Number(info.start) === 2000 && Math.abs(info.d - 2.5) < 0.2, `proxy from ${info.start} for ${info.d}s`);
    assert(info.button === "Preview scene 2", `the preview did not take scene 2: ${info.button}`);
    await screenshot(session, "preview-double-click.png");
  });

  await check("while the timeline plays, Preview scene names the scene being played", async () => {
    const label = `return document.querySelector("#preview-scene")?.textContent`;
    await driver.click(session, '[data-preview-mode="live"]');
    await sync(session, `window.__lumarroTest.selectScene(0); document.querySelector("#transport-start").click(); return null;`);
    await waitFor(session, `${label} === "Preview scene 1"`, "scene 1 chosen");
    await driver.click(session, "#transport-play");
    try {
      await waitFor(session, `${label} === "Preview scene 2"`, "the button to follow the playhead into scene 2", 20000);
      await waitFor(session, `${label} === "Preview scene 3"`, "the button to follow the playhead into scene 3", 20000);
      await waitFor(session, `return document.querySelector("#transport-play").title === "Play (space)"`, "the end", 20000);
      const end = await sync(session, label);
      assert(end === "Preview scene 3", `at the end the button reads ${end}`);
    } finally {
      await sync(session, `const b = document.querySelector("#transport-play"); if (b.title.startsWith("Pause")) b.click(); return null;`);
      await driver.click(session, '[data-preview-mode="rendered"]');
    }
  });

  await check("a shot of a scene selected on the lanes shows its details in the side panel", async () => {
    await driver.click(session, '[data-scene-block="2"] [data-shot="shot_2b"]');
    await waitFor(session, `return document.querySelector('[data-shot-details="shot_2b"]') !== null`, "the details of shot 2");
    const seen = await sync(session, `return {
      lane: document.querySelector('[data-shot="shot_2b"]').hasAttribute("data-shot-selected"),
      source: document.querySelector("[data-shot-source]").textContent,
      words: document.querySelector("[data-shot-words]").textContent,
      tile: document.querySelector('[data-shot-tile="shot_2b"]').getAttribute("aria-pressed") };`);
    assert(seen.lane && seen.tile === "true", `shot 2 is not marked as selected: ${JSON.stringify(seen)}`);
    assert(seen.source === "Stock photo · Pexels" && seen.words === "embers glowing", JSON.stringify(seen));
    await screenshot(session, "timeline-shot-selected.png");
    // The tiles of the side panel pick the other shot.
    await driver.click(session, '[data-shot-tile="shot_2"]');
    await waitFor(session, `return document.querySelector('[data-shot-details="shot_2"]') !== null
      && document.querySelector('[data-shot="shot_2"]').hasAttribute("data-shot-selected")`, "the details of shot 1");
  });

  await check("a file dropped from the desktop lands on a layer at the drop time", async () => {
    // The layer's lane puts time 0 at its left edge, at its own pixels per second.
    await sync(session, `document.querySelector('[data-drop-lane="layer"][data-track-id="track_over"]')?.scrollIntoView({ block: "center", inline: "nearest" });
      return null;`);
    const at = await sync(session, `const lane = document.querySelector('[data-drop-lane="layer"][data-track-id="track_over"]');
      if (!lane) return null;
      const r = lane.getBoundingClientRect(); const pps = Number(lane.dataset.pxPerSecond);
      return { x: Math.round(r.left + 2.5 * pps), y: Math.round(r.top + r.height / 2), left: r.left, pps };`);
    assert(at, "the stage draws no lane for the layer");
    await w.emit(session, "window://drag-over", { position: { x: at.x, y: at.y } });
    await waitFor(session, `return document.querySelector('[data-drop-lane="layer"][data-drop-hover]') !== null`, "the lane to light up");
    await w.emit(session, "window://drag-drop", { paths: [dropped], position: { x: at.x, y: at.y } });
    await waitFor(session, `return document.querySelector("[data-drop-hover]") === null`, "the highlight to clear");
    const wanted = Math.round(((at.x - at.left) / at.pps) * 1000);
    let clip;
    for (const end = Date.now() + w.patience(30000); !clip && Date.now() < end; ) {
      const saved = await w.invoke(session, "project_load", { id: project.id });
      clip = (saved.project ?? saved).tracks?.find((t) => t.id === "track_over")?.clips?.[0];
      if (!clip) await new Promise((r) => setTimeout(r, 500));
    }
    assert(clip, "no clip was saved on the layer");
    assert(clip.kind === "image" && clip.label === "my picture.png" && clip.durationMs === 3000, JSON.stringify(clip));
    assert(clip.startMs === wanted, `the clip starts at ${clip.startMs}, dropped at ${wanted}`);
    assert(clip.path !== dropped && fs.existsSync(clip.path), `the file was not imported: ${clip.path}`);
  });

  await check("MP3, WAV and M4A files give their waveforms in the window", async () => {
    // The page reads files of its granted folders: the workspace is one.
    for (const file of ["tone.mp3", "a1.wav", "tone.m4a"]) {
      const readable = path.join(w.workspace, file);
      fs.copyFileSync(path.join(media, file), readable);
      const peaks = await driver.run(session, `const [p, done] = arguments;
        window.__lumarroTest.waveform(p).then((w) => done(w && { n: w.peaks.length, max: Math.max(...w.peaks),
          loud: w.peaks.filter((v) => v > 0.5).length, ms: w.fileMs }), (e) => done(String(e)));`,
        [readable]);
      // A steady tone: nearly every bucket is loud (encoders may add a little silence at the ends).
      assert(peaks && peaks.n === 600 && peaks.max === 1 && peaks.loud >= 540, `${file}: ${JSON.stringify(peaks)}`);
      // Its length as read is what a longer clip repeats by.
      const wanted = file === "a1.wav" ? 2000 : 3000;
      assert(Math.abs(peaks.ms - wanted) < 150, `${file}: read as ${peaks.ms} ms, made ${wanted} ms long`);
    }
  });
} catch (e) {
  w.fail("the preview run", e);
}
await w.finish();

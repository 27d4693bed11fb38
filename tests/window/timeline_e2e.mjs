// The Timeline stage in the real window: a fixture project with a picture layer is written into the library, the
// window is started afresh and the project opened on its Timeline stage, whose lanes show each picture and waveform
// or that it is being made, from their first frame; the lanes show the project, and a clip
// dragged with the pointer onto another clip of its layer lands in the nearest free gap and is saved there; a
// selected caption shows its words in the project's caption style, and its "Caption style" button opens the scene's
// Captions tab, where a changed setting is saved in the project; the Audio tab's "Hear" plays a sound effect, and
// sound effects switched on there put cues on the Sound FX lane; playing Live over the cut plays its sound effect
// from the effect library, and switching back to Rendered stops it; the exported video's player shows the video's
// length from the moment the dialog says it is ready; a scene length typed as 1e308 holds the scene a day, and one of
// -1e308 holds it to its narration.
//   node tests/window/timeline_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun, unfinishedScript } from "./harness.mjs";

const w = await startWindowRun();
const { scratch, driver, wd, sync, waitFor, check, screenshot } = w;

const fixturesDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "fixtures", "projects");

/**
 * Two scenes of 2 and 2.5 s; an overlay layer with clip A at 0–1 s and clip B at 1.5–3 s. Its media are made in the
 * project's own media folder, which the page may read (the lanes draw the takes' waveforms).
 */
function fixtureProject(media) {
  execFileSync("bash", [path.join(fixturesDir, "media.sh"), media]);
  const picture = (id, file, startMs, durationMs) => ({
    id, kind: "image", path: path.join(media, file), label: file, startMs, durationMs, sourceInMs: 0,
    volume: 1, fadeMs: 0, x: 0.5, y: 0.5, scale: 0.35, opacity: 1,
  });
  const p = JSON.parse(fs.readFileSync(path.join(fixturesDir, "two-scenes.json"), "utf8").replaceAll("$MEDIA", media));
  p.id = "fixture-timeline";
  p.title = "Timeline editing";
  p.tracks = [
    { id: "track_pictures", kind: "overlay", name: "Pictures", muted: false, locked: false,
      clips: [picture("clip_a", "p3.png", 0, 1000), picture("clip_b", "p4.png", 1500, 1500)] },
  ];
  return p;
}
let project = { id: "fixture-timeline", title: "Timeline editing", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
  sourceMode: "ai-image", script: "", scenes: [] };

let session;
const ipc = (name, args) => w.invoke(session, name, args);
/** Presses the mouse at `from`, moves it through `via` to `to` and lets go. */
const drag = async (from, via, to) => {
  await wd("POST", `/session/${session}/actions`, {
    actions: [{
      type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", duration: 0, origin: "viewport", x: from.x, y: from.y },
        { type: "pointerDown", button: 0 },
        { type: "pointerMove", duration: 150, origin: "viewport", x: via.x, y: via.y },
        { type: "pointerMove", duration: 150, origin: "viewport", x: to.x, y: to.y },
        { type: "pointerUp", button: 0 },
      ],
    }],
  });
  await wd("DELETE", `/session/${session}/actions`).catch(() => {});
};
const clipStarts = (doc) => Object.fromEntries(doc.tracks[0].clips.map((c) => [c.id, c.startMs]));

try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");
  project = fixtureProject(await w.projectMedia(session, project));
  const now = Date.now();
  Object.assign(project, { createdAt: now, updatedAt: now });
  await ipc("project_save", {
    id: project.id, project,
    summary: {
      id: project.id, title: project.title, createdAt: now, updatedAt: now, aspectRatio: "16:9", imageStyle: "cinematic",
      sourceMode: project.sourceMode, sceneCount: 2, narrationMs: 4500, voicedCount: 2, shotCount: 2, visualCount: 2,
    },
  });
  // Opened on the Visuals stage: the first check opens the Timeline and watches its lanes come.
  session = await w.openStage(session, project.id, "visuals");

  await check("the lanes show their pictures and sounds being made from the moment the stage opens", async () => {
    // Frame by frame from the first that shows the lanes: each scene's picture and each take's waveform is shown, or
    // shows that it is being made (it pulses); never a blank block.
    const seen = await driver.run(session, `const [done] = arguments;
      const running = (el) => [el, ...el.querySelectorAll("*")].some((e) => e.getAnimations().some((a) => a.playState === "running"));
      const picture = (b) => getComputedStyle(b).backgroundImage !== "none" ? "shown" : running(b) ? "making" : "blank";
      const sound = (b) => b.querySelector('[data-waveform="drawn"]') ? "shown" : running(b) ? "making" : "blank";
      const states = () => [
        ...[...document.querySelectorAll('[data-lane="visual"] [data-shot]')].map((b) => "picture " + picture(b)),
        ...[...document.querySelectorAll('[data-lane="narration"] > div:last-child > [title]')].map((b) => "sound " + sound(b)),
      ];
      const frames = [];
      const started = Date.now();
      document.querySelector('[data-stage-tab="timeline"]').click();
      const look = () => {
        const now = states();
        if (now.length > 0) frames.push(now.join(", "));
        if ((now.length === 4 && now.every((s) => s.endsWith("shown"))) || Date.now() - started > 30000) done(frames);
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);`);
    assert(seen.at(-1) === "picture shown, picture shown, sound shown, sound shown", `last frame: ${seen.at(-1)}`);
    assert(seen.every((f) => !f.includes("blank")), `a blank block: ${seen.find((f) => f.includes("blank"))}`);
  });
  await waitFor(session, `return document.querySelector('[data-lanes]') !== null`, "the lanes");

  await check("the Timeline stage shows the lanes of the project", async () => {
    const seen = await sync(session, `
      const all = (css) => [...document.querySelectorAll(css)];
      return {
        lanes: all("[data-lane]").map((l) => l.dataset.lane),
        scenes: all("[data-scene-block]").map((b) => b.textContent),
        captions: all("[data-caption]").map((c) => c.textContent),
        cuts: all("[data-cut]").map((c) => c.dataset.cut),
        clips: all("[data-clip]").map((c) => c.dataset.clip),
        inspector: document.querySelector("[data-inspector]")?.dataset.inspector,
      };`);
    assert(JSON.stringify(seen.lanes) ===
      '["track_pictures","captions","visual","transitions","light","narration","sfx","music"]', JSON.stringify(seen.lanes));
    assert(seen.scenes.length === 2 && seen.scenes[0].startsWith("1 · 1 shot · 2.0s"), JSON.stringify(seen.scenes));
    assert(JSON.stringify(seen.captions) === '["The keeper climbed the","stairs.","The lamp never went","dark."]',
      JSON.stringify(seen.captions));
    assert(JSON.stringify(seen.cuts) === '["shot_2"]', JSON.stringify(seen.cuts));
    assert(JSON.stringify(seen.clips) === '["clip_a","clip_b"]', JSON.stringify(seen.clips));
    assert(seen.inspector === "scene", `inspector shows ${seen.inspector}`);
    await screenshot(session, "timeline-stage.png");
  });

  await check("a clip dragged onto another lands in the nearest gap and is saved there", async () => {
    const box = (css) => sync(session, `const r = document.querySelector(arguments[0]).getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };`, [css]);
    const a = await box('[data-clip="clip_a"]');
    const b = await box('[data-clip="clip_b"]');
    // Held by its middle (0.5 s in) and dropped over B at 2.6 s: nearer B's end, so it goes after B, at 3 s.
    const from = { x: Math.round(a.x + a.width / 2), y: Math.round(a.y + a.height / 2) };
    const to = { x: Math.round(b.x + (b.width * 11) / 15), y: from.y };
    await drag(from, { x: from.x + 20, y: from.y }, to);
    await waitFor(session, `const a = document.querySelector('[data-clip="clip_a"]')?.getBoundingClientRect();
      const b = document.querySelector('[data-clip="clip_b"]')?.getBoundingClientRect();
      return !!a && !!b && Math.abs(a.x - (b.x + b.width)) < 2;`, "clip A to sit right after clip B", 5000);
    let doc;
    for (const end = Date.now() + w.patience(15000); Date.now() < end; await new Promise((r) => setTimeout(r, 200))) {
      doc = await ipc("project_load", { id: project.id });
      if (clipStarts(doc).clip_a !== 0) break;
    }
    assert(JSON.stringify(clipStarts(doc)) === '{"clip_b":1500,"clip_a":3000}', JSON.stringify(clipStarts(doc)));
    await screenshot(session, "timeline-dragged.png");
  });

  await check("the lanes and the preview share one scene selection", async () => {
    const selected = `return [...document.querySelectorAll("[data-scene-block]")].map((b) => b.classList.contains("border-accent"))`;
    await driver.click(session, '[data-scene-block="2"]');
    await waitFor(session, `return document.querySelector("#preview-scene")?.textContent === "Preview scene 2"`, "the preview to take scene 2");
    assert(JSON.stringify(await sync(session, selected)) === "[false,true]", "scene 2 is not selected on the lanes");
    await sync(session, `window.__lumarroTest.selectScene(0); return null;`);
    await waitFor(session, `${selected}.join() === "true,false"`, "the lanes to select scene 1 with the preview");
  });

  await check("a caption selected on the lanes shows its words in the caption style", async () => {
    await driver.click(session, '[data-caption="scene_2:0"]');
    await waitFor(session, `return document.querySelector('[data-inspector="caption"] [data-caption-style] [data-preview="caption"]') !== null`,
      "the caption's side panel");
    const shown = await sync(session, `const box = document.querySelector('[data-caption-style] [data-preview="caption"]');
      const word = box.querySelector("span");
      return { text: box.textContent.replace(/\s+/g, " ").trim(), font: getComputedStyle(word).fontFamily,
               width: box.getBoundingClientRect().width, panel: document.querySelector("[data-inspector]").getBoundingClientRect().width };`);
    assert(shown.text === "The lamp never went", JSON.stringify(shown));
    assert(shown.font.includes("Arial Black"), `the preview is not in the caption font: ${shown.font}`);
    assert(shown.width < shown.panel, `the preview (${shown.width}px) overflows the side panel (${shown.panel}px)`);
    await screenshot(session, "timeline-caption-selected.png");
  });

  await check("Caption style opens the scene's Captions tab, whose settings are saved in the project", async () => {
    await driver.click(session, "#caption-style");
    await waitFor(session, `return document.querySelector('[data-scene-tabs] [aria-pressed="true"]')
      ?.textContent === "Captions" && document.querySelector("#scene-heading")?.textContent === "Scene 2"`,
      "scene 2 on its Captions tab");
    const note = await sync(session, `return document.querySelector("[data-every-scene]")?.textContent`);
    assert(note === "Changes apply to every scene in the project", `the tab says ${note}`);
    await driver.click(session, '[data-panel="captions"] [data-choice="Position"] [data-value="top"]');
    let doc;
    for (const end = Date.now() + w.patience(15000); Date.now() < end; await new Promise((r) => setTimeout(r, 200))) {
      doc = await ipc("project_load", { id: project.id });
      if (doc.caption?.position === "top") break;
    }
    assert(doc.caption?.position === "top", `saved caption position: ${doc.caption?.position}`);
    await screenshot(session, "timeline-captions-tab.png");
  });

  await check("the Audio tab lays the music settings out for the side column", async () => {
    await driver.click(session, '[data-scene-tabs] button:nth-child(5)');
    await waitFor(session, `return document.querySelector('[data-inspector] [data-panel="music"]') !== null`, "the music panel");
    const fits = await sync(session, `const panel = document.querySelector("[data-inspector]").getBoundingClientRect();
      return [...document.querySelectorAll('[data-panel="music"] input[type="range"]')]
        .map((r) => r.getBoundingClientRect()).every((b) => b.width > 0 && b.right <= panel.right + 1);`);
    assert(fits, "a music slider runs past the side panel");
    await screenshot(session, "timeline-audio-tab.png");
  });

  await check("the Audio tab's Hear plays the style's next sound, and sound effects switched on fill the Sound FX lane", async () => {
    await waitFor(session, `return ["sfx", "light", "punch"].every((p) => document.querySelector('[data-panel="' + p + '"]'))`,
      "the cut-effect panels");
    // "Playing: …" shows only while the sound lasts (about a second), which a slow poll of a busy machine can miss:
    // the page notes every text the status takes.
    await sync(session, `const status = document.querySelector("[data-hear-status]");
      window.__hearStatus = [];
      new MutationObserver(() => window.__hearStatus.push(status.textContent))
        .observe(status, { childList: true, characterData: true, subtree: true });
      return null;`);
    await driver.click(session, "[data-hear]");
    await waitFor(session, `return window.__hearStatus.some((text) => /^Playing: /.test(text))`, "Hear to play a sound", 15000);
    await waitFor(session, `const a = document.querySelector("[data-hear-audio]"); return !!a && a.currentTime > 0`,
      "the sound to play on", 15000);
    // The fixture has no sound-effect settings, so none play until they are switched on.
    assert(await sync(session, `return document.querySelectorAll("[data-sfx]").length`) === 0, "cues before switching on");
    await driver.click(session, '[data-panel="sfx"] input[type="checkbox"]');
    await waitFor(session, `return document.querySelectorAll("[data-sfx]").length > 0`, "a cue on the Sound FX lane");
    await screenshot(session, "timeline-cut-effects.png");
    // The cut inspector chooses the cut's own sound: the lane marks it as the user's pick.
    await driver.click(session, "[data-cut]");
    await waitFor(session, `return !!document.querySelector('[data-cut-modes="sound"]')`, "the cut's Sound effect section");
    await driver.click(session, '[data-cut-modes="sound"] button:nth-child(2)');
    await waitFor(session, `return [...document.querySelectorAll("[data-sfx]")].some((b) => b.textContent.endsWith("(your pick)"))`,
      "the chosen sound on the lane");
    await screenshot(session, "timeline-cut-sound.png");
  });

  await check("playing Live over the cut plays its sound effect from the library, and Rendered stops it", async () => {
    // The cut's sound as chosen in the previous check, and its file in the library's table.
    let doc;
    for (const end = Date.now() + 15000; Date.now() < end; await new Promise((r) => setTimeout(r, 200))) {
      doc = await ipc("project_load", { id: project.id });
      if (doc.scenes[1].shots[0].sfxSound) break;
    }
    const chosen = doc.scenes[1].shots[0].sfxSound;
    const library = JSON.parse(fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), "..", "..",
      "ui", "src", "sound", "library.json"), "utf8"));
    const file = library.find((s) => s.id === chosen)?.file;
    assert(file, `the cut's sound ${chosen} is not in the library`);
    // Every audio element the page makes from here on is noted, with whether it has played.
    await sync(session, `const Made = (window.__madeAudio = window.Audio);
      window.__audio = [];
      window.Audio = function (src) {
        const a = new Made(src);
        const seen = { src: decodeURIComponent(src ?? ""), el: a, played: false };
        a.addEventListener("playing", () => (seen.played = true));
        window.__audio.push(seen);
        return a;
      };
      return null;`);
    await driver.click(session, '[data-preview-mode="live"]');
    await waitFor(session, `return document.querySelector("#live-stage") !== null`, "the Live stage");
    await driver.click(session, "#transport-start");
    await driver.click(session, "#transport-play");
    await waitFor(session, `return window.__audio.some((a) => a.src.endsWith("/" + ${JSON.stringify(file)}) && a.played)`,
      `the cut's sound ${file} to play`, 15000);
    await screenshot(session, "timeline-live-sound.png");
    // The playhead stops at the end of the video (4.5 s).
    await waitFor(session, `return document.querySelector("#transport-play").title === "Play (space)"`, "the end", 15000);
    await driver.click(session, '[data-preview-mode="rendered"]');
    await waitFor(session, `return window.__audio.every((a) => a.el.paused && !a.el.getAttribute("src"))`,
      "every sound of the Live preview to stop", 5000);
    await sync(session, `window.Audio = window.__madeAudio; return null;`);
  });

  await check("Position layers: the frame is the picture's rectangle, and a layer dragged to its corner is exported there", async () => {
    // A proxy of scene 1 in the preview; clip A (now at 3–4 s, over scene 2) selected; placing on.
    await driver.click(session, "#preview-just-scene");
    await waitFor(session, `const v = document.querySelector("#preview-video"); return !!v && v.readyState >= 1 && v.videoWidth > 0`,
      "the scene's proxy", 120000);
    await driver.click(session, '[data-clip="clip_a"]');
    if (await sync(session, `return document.querySelector("#position-layers").getAttribute("aria-pressed")`) !== "true")
      await driver.click(session, "#position-layers");
    await waitFor(session, `const f = document.querySelector("[data-placing-frame]")?.getBoundingClientRect();
      const p = document.querySelector("[data-preview-picture]")?.getBoundingClientRect();
      return !!f && !!p && p.width > 0 && f.width > 0`, "the placing frame over the picture");
    // A first small move can mark the proxy out of date, and the notice above it moves the picture: the frame follows.
    const start = await sync(session, `const b = document.querySelector('[data-placing="clip_a"]').getBoundingClientRect();
      return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) };`);
    await drag(start, start, { x: start.x + 10, y: start.y + 10 });
    // The picture settles into its final place and size first.
    const measure = () => sync(session, `const r = (css) => { const b = document.querySelector(css).getBoundingClientRect();
        return { x: b.x, y: b.y, width: b.width, height: b.height }; };
      return { frame: r("[data-placing-frame]"), picture: r("[data-preview-picture]"), clip: r('[data-placing="clip_a"]') };`);
    let rects = await measure();
    for (const end = Date.now() + w.patience(6000); Date.now() < end; ) {
      await new Promise((r) => setTimeout(r, 300));
      const again = await measure();
      const same = JSON.stringify(again) === JSON.stringify(rects);
      rects = again;
      if (same) break;
    }
    const { frame, picture, clip } = rects;
    const near = (a, b) => Math.abs(a - b) <= 1.5;
    assert(near(frame.x, picture.x) && near(frame.y, picture.y) && near(frame.width, picture.width) &&
      near(frame.height, picture.height), JSON.stringify(rects));
    // The layer (a 16:9 picture at 35 % of the frame's width) dragged by its middle so that its top-left corner
    // sits on the frame's: its centre goes to 17.5 % across and down.
    const from = { x: Math.round(clip.x + clip.width / 2), y: Math.round(clip.y + clip.height / 2) };
    const to = { x: Math.round(frame.x + 0.175 * frame.width), y: Math.round(frame.y + 0.175 * frame.height) };
    await drag(from, { x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2) }, to);
    await screenshot(session, "timeline-position-layers.png");
    let doc;
    for (const end = Date.now() + w.patience(15000); Date.now() < end; await new Promise((r) => setTimeout(r, 200))) {
      doc = await ipc("project_load", { id: project.id });
      if (doc.tracks[0].clips.find((c) => c.id === "clip_a").x < 0.3) break;
    }
    const a = doc.tracks[0].clips.find((c) => c.id === "clip_a");
    assert(Math.abs(a.x - 0.175) < 0.01 && Math.abs(a.y - 0.175) < 0.01 && a.scale === 0.35, JSON.stringify(a));
    // The export: at 3.5 s the green picture of clip A covers the top-left 35 % of the frame, and no more.
    const out = path.join(scratch, "placed.mp4");
    await w.queueDialogs(session, [out]);
    await driver.click(session, "#export-mp4");
    await waitFor(session, `const h = document.querySelector("#export-dialog-heading")?.textContent;
      return h === "Your video is ready" || h === "Export failed"`, "the end of the export", 240000);
    assert(await sync(session, `return document.querySelector("#export-dialog-heading").textContent`) === "Your video is ready",
      await sync(session, `return document.querySelector("#export-error")?.textContent ?? ""`));
    await screenshot(session, "timeline-placed-export.png");
    await driver.click(session, "#export-done");
    const frameAt = execFileSync("ffmpeg", ["-v", "error", "-ss", "3.5", "-i", out, "-frames:v", "1", "-vf", "scale=192:108",
      "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
    const px = (fx, fy) => { const i = (Math.round(fy * 107) * 192 + Math.round(fx * 191)) * 3; return [frameAt[i], frameAt[i + 1], frameAt[i + 2]]; };
    const green = ([r, g, b]) => Math.abs(r - 0x3a) < 30 && Math.abs(g - 0x7d) < 30 && Math.abs(b - 0x44) < 30;
    const inside = [[0.03, 0.05], [0.32, 0.05], [0.03, 0.3], [0.32, 0.3]];
    const outside = [[0.4, 0.05], [0.03, 0.42], [0.5, 0.5]];
    for (const [x, y] of inside) assert(green(px(x, y)), `not the layer at ${x},${y}: ${px(x, y)}`);
    for (const [x, y] of outside) assert(!green(px(x, y)), `the layer reaches ${x},${y}`);
  });

  /** What the finished dialog's player shows: the video's length at once, then where it is paused. */
  const finishedPlayer = async () => {
    const first = await sync(session, `return window.__readyPlayer`);
    assert(first?.time === "0:00 / 0:04", `the player first showed ${JSON.stringify(first)}`);
    // Paused at 1 s (as a user would leave it), it shows where it is in the whole video.
    for (let attempt = 1; ; attempt++) {
      await sync(session, `const v = document.querySelector("#export-video"); v.pause(); v.currentTime = 1; return null;`);
      try {
        await waitFor(session, `const v = document.querySelector("#export-video"); return !v.seeking && v.readyState >= 2`, "the video to seek", 10000);
        break;
      } catch (e) {
        if (attempt === 3) throw e;
      }
    }
    await waitFor(session, `return document.querySelector("[data-export-controls] .tabular-nums")?.textContent === "0:01 / 0:04"`,
      "the player to show 0:01 of 0:04");
    await w.looksFinished(session, "timeline-export-done");
  };

  await check("the finished video's player shows the video's length from the moment the dialog says it is ready", async () => {
    // The player's time as the dialog first shows the finished video, before the video has loaded anything.
    await sync(session, `window.__readyPlayer = null;
      new MutationObserver((_, watch) => {
        if (document.querySelector("#export-dialog-heading")?.textContent !== "Your video is ready") return;
        window.__readyPlayer = { time: document.querySelector("[data-export-controls] .tabular-nums")?.textContent,
          loaded: document.querySelector("#export-video")?.readyState };
        watch.disconnect();
      }).observe(document.body, { childList: true, subtree: true, characterData: true });
      return null;`);
    await w.exportMp4(session, "player");
    try {
      await finishedPlayer();
    } finally {
      await driver.click(session, "#export-done");
      await waitFor(session, `return document.querySelector("#export-dialog") === null`, "the dialog to close");
    }
  });

  await check("the stages lay out at 1080×700 and 1360×860 in both themes, with accent sliders and no raw ids", async () => {
    const problems = [];
    for (const [width, height] of [[1360, 860], [1080, 700]]) {
      await w.resize(session, width, height);
      for (const dark of [false, true]) {
        await w.theme(session, dark);
        for (const stage of ["timeline", "script", "scenes", "voice"]) {
          await driver.click(session, `[data-stage-tab="${stage}"]`);
          await waitFor(session, `return document.querySelector('[data-stage="${stage}"]') !== null`, `the ${stage} stage`);
          if (stage === "script") {
            await sync(session, `[...document.querySelectorAll('[data-stage="script"] [role="tab"]')]
              .find((b) => b.textContent === "Audio")?.click(); return null;`);
          }
          await new Promise((r) => setTimeout(r, 300));
          const found = await sync(session, unfinishedScript);
          problems.push(...found.map((p) => `${stage} at ${width}×${height}${dark ? " dark" : ""}: ${p}`));
          await screenshot(session, `layout-${stage}-${width}x${height}-${dark ? "dark" : "light"}.png`);
        }
      }
    }
    await w.theme(session, false);
    assert(problems.length === 0, problems.join("; "));
  });

  await check("a scene length typed far past a day holds the scene a day, and far below its narration holds it to the narration", async () => {
    await driver.click(session, '[data-stage-tab="timeline"]');
    await waitFor(session, `return document.querySelector('[data-scene-block="1"]') !== null`, "the lanes");
    await driver.click(session, '[data-scene-block="1"]');
    await sync(session, `[...document.querySelectorAll("[data-scene-tabs] button")].find((b) => b.textContent === "Scene").click();
      return null;`);
    await waitFor(session, `return document.querySelector("#scene-length") !== null`, "the scene's length box");
    const narrationMs = (await ipc("project_load", { id: project.id })).scenes[0].audio.durationMs;
    /** Types into the length box as the user does (an input event React sees), then reads the stored length. */
    const typed = async (value, want) => {
      await sync(session, `const el = document.querySelector("#scene-length");
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, arguments[0]);
        el.dispatchEvent(new Event("input", { bubbles: true })); return null;`, [value]);
      let doc;
      for (const end = Date.now() + w.patience(15000); Date.now() < end; await new Promise((r) => setTimeout(r, 200))) {
        doc = await ipc("project_load", { id: project.id });
        if (doc.scenes[0].durationMs === want) break;
      }
      assert(doc.scenes[0].durationMs === want, `${value} stored ${doc.scenes[0].durationMs}, not ${want}`);
    };
    await typed("1e308", 86_400_000);
    const shown = await sync(session, `return document.querySelector("#scene-length").value`);
    assert(shown === "86400.0", `the box shows ${shown}`);
    await typed("-1e308", Math.max(300, narrationMs));
    await sync(session, `[...document.querySelectorAll('[data-inspector="scene"] button')].find((b) => b.textContent === "Reset").click();
      return null;`);
  });
} catch (e) {
  w.fail("the timeline run", e);
}
await w.finish();

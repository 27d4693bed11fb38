// Every shot is seen before the export, in the real window: drawn charts and maps, stock clips and text cards play on
// the Visuals cards, in Preview all and on the Timeline's Visual lane through the loopback media server (the web
// view's media engine reads no custom scheme); the talking host stands where the export puts it, in the host editor's
// preview and on the Live stage, whose frame matches the exported frame; the Timeline stays usable at 1080×700.
//   node tests/window/previews_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, frameOf, psnrOfPictures, startWindowRun } from "./harness.mjs";

const w = await startWindowRun();
const { scratch, driver, sync, waitFor, check, screenshot } = w;

const fixturesDir = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "fixtures", "projects");
// The media live in the project's own folder, which the window grants to the page and its media server; the
// project names them once that folder is known.
let media = "$MEDIA";
let clip = "$MEDIA/clip.mp4";

const words = (text, startMs = 100, stepMs = 300) =>
  text.split(" ").map((word, i) => ({ word, startMs: startMs + i * stepMs, endMs: startMs + (i + 1) * stepMs - 20 }));

// Scene 1: a drawn chart and a stock clip; scene 2: a text card drawn as a clip (no picture of its own); scene 3: a
// drawn map. Their clips are one test clip, so every preview plays the same known frames.
const project = {
  id: "previews-every-shot",
  title: "Every shot seen",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: 30,
  sourceMode: "ai-director",
  script: "",
  scenes: [
    {
      id: "scene_1", index: 0, narration: "It rained 42 mm in May and then the river rose.", visualPrompt: "",
      audio: { path: path.join(media, "a1.wav"), durationMs: 2000 },
      words: words("It rained 42 mm in May and then the river rose.", 0, 180),
      shots: [
        { id: "chart_1", footage: "chart", weight: 1, visualPrompt: "",
          chart: { kind: "bar", title: "Rain in May", unit: "mm", points: [{ label: "May", value: 42 }] },
          visual: { kind: "video", source: "graphic", path: clip } },
        { id: "stock_1", footage: "stock-video", weight: 1, visualPrompt: "a river",
          visual: { kind: "video", source: "pexels", path: clip } },
      ],
    },
    {
      id: "scene_2", index: 1, narration: "The lamp never went dark.", visualPrompt: "",
      audio: { path: path.join(media, "a2.wav"), durationMs: 2500 },
      words: words("The lamp never went dark."),
      shots: [{ id: "card_1", footage: "motion-graphic", weight: 1, visualPrompt: "The lamp never went dark",
        graphicText: "The lamp never went dark", graphicTemplate: "statement",
        cardClip: { path: clip, key: "stale" } }],
    },
    {
      id: "scene_3", index: 2, narration: "From Lisbon to Madrid.", visualPrompt: "",
      audio: { path: path.join(media, "a3.wav"), durationMs: 1600 },
      words: words("From Lisbon to Madrid."),
      shots: [{ id: "map_1", footage: "map", weight: 1, visualPrompt: "",
        map: { kind: "route", places: ["Lisbon", "Madrid"], vehicle: "car", label: "South" },
        visual: { kind: "video", source: "graphic", path: clip } }],
    },
  ],
};

/**
 * Every <video> inside `root`: where it reads from, whether it shows a frame, whether a still has been moved to the
 * frame it holds (a still seeks to its middle once its length is known, and shows nothing while it seeks), and its
 * media error.
 */
const videosIn = (root) => `return [...document.querySelectorAll(${JSON.stringify(`${root} video`)})].map((v) => ({
  src: v.currentSrc || v.src, ready: v.readyState, error: v.error ? v.error.code : 0,
  held: !v.hasAttribute("data-clip-frame") || (v.currentTime > 0 && !v.seeking),
  where: (v.closest("[data-shot-picture],[data-shot],[data-preview-shot],[id]")?.outerHTML ?? "").slice(0, 80) }))`;

/** Waits until every video in `root` shows a frame or fails, then asserts that they all show one from the media server. */
async function videosPlay(s, root, atLeast, shot) {
  const shown = () => waitFor(s, `const vs = ${videosIn(root).slice(7)};
    return vs.length >= ${atLeast} && vs.every((v) => (v.ready >= 2 && v.held) || v.error)
      && vs.every((v) => !v.error && /^http:\\/\\/127\\.0\\.0\\.1:\\d+\\//.test(v.src))`, `the videos of ${root}`, 30000)
    .then(() => true, () => false);
  await shown();
  await screenshot(s, shot);
  // The background drawing may still redraw a stale clip and so lay the lane out again, its stills loading anew:
  // what counts is that every video shows its frame once it settles.
  if (await shown()) return;
  const vs = await sync(s, videosIn(root));
  assert(vs.length >= atLeast, `${vs.length} videos in ${root}, wanted ${atLeast}`);
  const bad = vs.filter((v) => v.error || v.ready < 2 || !v.held || !/^http:\/\/127\.0\.0\.1:\d+\//.test(v.src));
  assert(bad.length === 0, `videos that show nothing: ${JSON.stringify(bad)}`);
}

let session;

/**
 * Runs `body` and closes whatever dialog it opened (a shot editor, Preview all, the export dialog) however it ends,
 * back in the light theme at 1360×860: a failed check leaves no dialog over the next one.
 */
async function closingDialogs(body) {
  try {
    await body();
  } finally {
    await sync(session, `for (const id of ["#shot-editor-done", "#export-done", "#export-close"]) document.querySelector(id)?.click();
      if (document.querySelector("#preview-all")) window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
      return null;`).catch(() => undefined);
    await waitFor(session, `return !document.querySelector("#shot-editor, #export-dialog, #preview-all")`, "the dialog to close")
      .catch(() => undefined);
    await w.theme(session, false).catch(() => undefined);
    await w.resize(session, 1360, 860).catch(() => undefined);
  }
}

try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-rail="Projects"]') !== null`, "the rail");
  const folder = await w.projectMedia(session, project);
  execFileSync("bash", [path.join(fixturesDir, "media.sh"), folder]);
  Object.assign(project, JSON.parse(JSON.stringify(project).replaceAll("$MEDIA", folder)));
  media = folder;
  clip = path.join(folder, "clip.mp4");
  await w.saveProject(session, project);
  session = await w.openStage(session, project.id, "visuals");
  await waitFor(session, `return document.querySelector('[data-stage="visuals"]') !== null`, "the Visuals stage");

  await check("the Visuals cards play drawn charts, maps and stock clips from the media server", async () => {
    await videosPlay(session, '[data-stage="visuals"] #visuals-scenes', 3, "previews-visuals-cards.png");
  });

  await check("Preview all plays the clip of each scene from the media server", () => closingDialogs(async () => {
    await driver.click(session, "#preview-all-scenes");
    await waitFor(session, `return document.querySelector("#preview-all") !== null`, "Preview all");
    await videosPlay(session, "#preview-all", 1, "previews-preview-all.png");
    await sync(session, `window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return null;`);
    await waitFor(session, `return document.querySelector("#preview-all") === null`, "Preview all to close");
  }));

  await check("the Timeline's Visual lane shows a frame of every shot, the text card's too", async () => {
    await driver.click(session, '[data-stage-tab="timeline"]');
    await waitFor(session, `return document.querySelectorAll("[data-scene-block]").length === 3`, "the scene blocks");
    // Scene 1 has room for its first shot only: every shot placed on the lane is a clip.
    const placed = await sync(session, `return document.querySelectorAll("[data-scene-block] [data-shot]").length`);
    assert(placed === 3, `${placed} shots on the lane`);
    await videosPlay(session, "[data-scene-block]", placed, "previews-timeline-lane.png");
    const empty = await sync(session, `return [...document.querySelectorAll("[data-scene-block] [data-shot]")]
      .filter((el) => el.textContent.includes("no visual")).map((el) => el.dataset.shot)`);
    assert(empty.length === 0, `shots shown as "no visual": ${empty.join(", ")}`);
  });

  await check("at 1080×700 the Timeline's preview is usable and its sound lanes can be reached", async () => {
    await sync(session, `document.querySelector('[data-preview-mode="live"]').click(); return null;`);
    for (const [width, height] of [[1360, 860], [1080, 700]]) {
      await w.resize(session, width, height);
      for (const dark of [false, true]) {
        await w.theme(session, dark);
        const seen = await sync(session, `const r = document.querySelector("#live-stage").getBoundingClientRect();
          const out = { preview: [Math.round(r.width), Math.round(r.height)], lanes: {} };
          for (const id of ["narration", "music"]) {
            const lane = document.querySelector('[data-lane="' + id + '"]');
            if (!lane) { out.lanes[id] = "missing"; continue; }
            const name = lane.firstElementChild;
            lane.scrollIntoView({ block: "nearest", inline: "nearest" });
            const b = name.getBoundingClientRect();
            const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
            out.lanes[id] = b.top >= 0 && b.bottom <= innerHeight && !!hit && name.contains(hit) ? "reached" : "hidden at " + Math.round(b.top);
          }
          return out;`);
        console.log(`# ${width}×${height} ${dark ? "dark" : "light"}: ${JSON.stringify(seen)}`);
        await screenshot(session, `previews-timeline-${width}-${dark ? "dark" : "light"}.png`);
        assert(seen.preview[0] >= 360, `the preview is ${seen.preview[0]} px wide`);
        assert(Object.values(seen.lanes).every((v) => v === "reached"), JSON.stringify(seen.lanes));
      }
    }
    await w.theme(session, false);
    await w.resize(session, 1360, 860);
  });

  await check("the map editor's preview says it is drawing while it has nothing to show", () => closingDialogs(async () => {
    // A window of its own: the page has not loaded the world's shapes yet.
    session = await w.openProjectStage(session, project.id, "visuals");
    await waitFor(session, `return document.querySelector('[data-visuals-scene="3"] [data-editor="graphic"]') !== null`, "the map's card");
    // An edit of the map clears its drawn picture: the preview has only the map's own drawing to wait for.
    await sync(session, `window.__lumarroTest.editShot("scene_3", "map_1", { visual: undefined,
      map: { kind: "route", places: ["Porto", "Madrid"], vehicle: "car", label: "East" } }); return null;`);
    await driver.click(session, '[data-visuals-scene="3"] [data-editor="graphic"]');
    await waitFor(session, `return document.querySelector('#shot-editor[data-editor-open="graphic"] [data-shot-preview]') !== null`, "the map editor");
    // Every 100 ms: whether the preview is all black, and whether it says it is drawing; until it has drawn for 1 s.
    const samples = await driver.run(session, `const done = arguments[0];
      const out = []; const started = Date.now(); let drawnSince = 0;
      const probe = document.createElement("canvas"); probe.width = 64; probe.height = 36;
      const tick = () => {
        const c = document.querySelector("[data-shot-preview]");
        const hint = document.querySelector("[data-drawing-hint]");
        if (!c) { done(out); return; }
        const g = probe.getContext("2d"); g.drawImage(c, 0, 0, 64, 36);
        const px = g.getImageData(0, 0, 64, 36).data;
        // Not painted yet (a new canvas is clear): the next frame tells.
        if (px.every((v, i) => i % 4 !== 3 || v === 0)) { setTimeout(tick, 50); return; }
        // One dark colour but for a line of small text: the stage's frame with nothing to show.
        let dark = 0; for (let i = 0; i < px.length; i += 4)
          if (Math.abs(px[i] - px[0]) + Math.abs(px[i + 1] - px[1]) + Math.abs(px[i + 2] - px[2]) < 12) dark++;
        const black = px[0] + px[1] + px[2] < 120 && dark / (px.length / 4) > 0.9;
        const said = !!hint && !hint.hidden && hint.textContent === "Drawing…";
        out.push({ ms: Date.now() - started, black, said, dark: Math.round((100 * dark) / (px.length / 4)), png: out.every((x) => !x.png) && said ? c.toDataURL() : undefined });
        if (!black && !said) drawnSince ||= Date.now(); else drawnSince = 0;
        if ((drawnSince && Date.now() - drawnSince > 1000) || Date.now() - started > 20000) done(out); else setTimeout(tick, 100);
      };
      tick();`);
    const silent = samples.filter((x) => x.black && !x.said);
    const drawing = samples.find((x) => x.png);
    if (drawing) fs.writeFileSync(path.join(w.artifacts, "previews-map-drawing.png"), Buffer.from(drawing.png.split(",")[1], "base64"));
    console.log(`# map preview: ${JSON.stringify(samples.map((x) => ({ ...x, png: undefined })))}`);
    assert(silent.length === 0, `the preview was black with no word at ${silent.map((x) => x.ms).join(", ")} ms`);
    assert(samples.some((x) => !x.black), "the map never drew");
    await w.looksFinished(session, "previews-map-editor");
  }));

  // One still picture under a talking host at the left: no camera move, no captions, no cuts, so the live stage's
  // frame and the exported frame differ only by the encoding, and by where each draws the host.
  const host = {
    id: "previews-host", title: "Host where it exports", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-director", script: "", caption: { enabled: false },
    director: { transitionsEnabled: false },
    host: { characterId: "anchor", place: "left" },
    scenes: [{
      id: "scene_h", index: 0, narration: "The keeper climbed the stairs.", visualPrompt: "",
      audio: { path: "$MEDIA/a1.wav", durationMs: 2000 }, words: words("The keeper climbed the stairs."),
      host: { on: true, characterId: "anchor", place: "left" },
      shots: [{ id: "host_shot", footage: "ai-image", weight: 1, visualPrompt: "a wall",
        animation: { kenBurns: { enabled: false } },
        visual: { kind: "image", source: "ai", path: "$MEDIA/p1.png" } }],
    }],
  };
  const hostMedia = await w.projectMedia(session, host);
  execFileSync("bash", [path.join(fixturesDir, "media.sh"), hostMedia]);
  Object.assign(host, JSON.parse(JSON.stringify(host).replaceAll("$MEDIA", hostMedia)));
  await w.saveProject(session, host);
  const frames = path.join(scratch, "host-frames");
  fs.mkdirSync(frames, { recursive: true });
  let exportedFrame;

  /** The box (fractions of the frame) of what differs from the picture's colour, read from a picture file. */
  const hostBoxIn = (png) => {
    const [W, H] = [384, 216];
    const raw = execFileSync("ffmpeg", ["-v", "error", "-i", png, "-vf", `scale=${W}:${H}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
    const bg = [raw[0], raw[1], raw[2]];
    let [x0, y0, x1, y1] = [W, H, -1, -1];
    for (let y = 0; y < H; y++)
      for (let x = 0; x < W; x++) {
        const i = 3 * (y * W + x);
        if (Math.abs(raw[i] - bg[0]) + Math.abs(raw[i + 1] - bg[1]) + Math.abs(raw[i + 2] - bg[2]) < 60) continue;
        [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
      }
    return x1 < 0 ? null : { x0: x0 / W, y0: y0 / H, x1: (x1 + 1) / W, y1: (y1 + 1) / H };
  };
  const near = (a, b, by = 0.04) => a && b && ["x0", "y0", "x1", "y1"].every((k) => Math.abs(a[k] - b[k]) <= by);
  const savePng = (dataUrl, name) => {
    const file = path.join(frames, name);
    fs.writeFileSync(file, Buffer.from(dataUrl.split(",")[1], "base64"));
    fs.copyFileSync(file, path.join(w.artifacts, `previews-${name}`));
    return file;
  };

  await check("the Live stage draws the host where the export puts it: its frame matches the exported frame", () => closingDialogs(async () => {
    await w.openStage(session, host.id, "timeline");
    const exported = await w.exportMp4(session, "host", { enableMs: 60000 });
    exportedFrame = frameOf(exported, 30, path.join(frames, "export.png"));
    fs.copyFileSync(exportedFrame, path.join(w.artifacts, "previews-host-export.png"));
    await sync(session, `[...document.querySelectorAll("#export-dialog button")].find((b) => b.textContent.trim() === "Done")?.click(); return null;`);
    const live = await driver.run(session, `const done = arguments[0];
      window.__lumarroTest.liveFrameImage(1000, 1920, 1080).then(done, (e) => done("error: " + e));`);
    assert(live.startsWith("data:image/png"), live.slice(0, 200));
    const liveFile = savePng(live, "host-live.png");
    const [a, b] = [hostBoxIn(exportedFrame), hostBoxIn(liveFile)];
    console.log(`# host in the export ${JSON.stringify(a)}, on the Live stage ${JSON.stringify(b)}`);
    assert(a && a.x1 < 0.5 && a.y1 > 0.95, `the exported host is not at the bottom left: ${JSON.stringify(a)}`);
    assert(near(a, b), "the Live stage draws the host elsewhere");
    const db = psnrOfPictures(exportedFrame, liveFile);
    console.log(`# PSNR of the Live stage's frame against the exported frame: ${db} dB`);
    assert(db >= 30, `PSNR ${db} dB`);
  }));

  /**
   * The host's box in the editor's preview, which loops over the scene: the largest of the boxes seen over one loop,
   * so a frame taken while the host fades in or out at the scene's ends does not count.
   */
  const previewBox = async (name) => {
    // The host is drawn once its voice is read; then a frame is taken every 200 ms for one loop of the 2 s scene.
    await new Promise((r) => setTimeout(r, 1500));
    const shots = await driver.run(session, `const done = arguments[0]; const out = [];
      const take = () => { const c = document.querySelector("[data-shot-preview]"); if (c) out.push(c.toDataURL());
        if (out.length >= 12 || !c) done(out); else setTimeout(take, 200); };
      take();`);
    assert(shots.length > 0, "the preview is gone");
    const boxes = shots.map((png, k) => {
      const file = path.join(frames, `${name}-${k}.png`);
      fs.writeFileSync(file, Buffer.from(png.split(",")[1], "base64"));
      return { png, box: hostBoxIn(file) };
    }).filter((b) => b.box);
    assert(boxes.length > 0, "the preview never shows the host");
    const area = ({ box: b }) => (b.x1 - b.x0) * (b.y1 - b.y0);
    const best = boxes.reduce((a, b) => (area(b) > area(a) ? b : a));
    const least = boxes.reduce((a, b) => (area(b) < area(a) ? b : a));
    console.log(`# ${name}: ${boxes.length} frames, the smallest host box ${JSON.stringify(least.box)}`);
    savePng(best.png, `${name}.png`);
    return best.box;
  };
  const mirrored = (b) => b && { x0: 1 - b.x1, y0: b.y0, x1: 1 - b.x0, y1: b.y1 };

  await check("the Talking host editor's preview puts the host where the export puts it, left and right", () => closingDialogs(async () => {
    const exportedLeft = hostBoxIn(exportedFrame);
    await driver.click(session, '[data-stage-tab="visuals"]');
    await waitFor(session, `return document.querySelector('[data-visuals-scene="1"] [data-editor="host"]') !== null`, "the host button");
    await driver.click(session, '[data-visuals-scene="1"] [data-editor="host"]');
    await waitFor(session, `return document.querySelector('#shot-editor[data-editor-open="host"] [data-shot-preview]') !== null`, "the host editor");
    const left = await previewBox("host-editor-left");
    console.log(`# host in the editor at the left ${JSON.stringify(left)}, exported ${JSON.stringify(exportedLeft)}`);
    assert(near(left, exportedLeft, 0.05), `the editor draws the host elsewhere: ${JSON.stringify(left)}`);
    await sync(session, `[...document.querySelectorAll("[data-host-editor] button")].find((b) => b.textContent.trim() === "Right").click(); return null;`);
    await waitFor(session, `return window.__lumarroTest.openProjectNow().scenes[0].host.place === "right"`, "the host at the right");
    const right = await previewBox("host-editor-right");
    await w.looksFinished(session, "previews-host-editor");
    await driver.click(session, "#shot-editor-done");
    // The export at the right: the same box as at the left, mirrored (standing as far from the right edge).
    await driver.click(session, '[data-stage-tab="timeline"]');
    const exported = await w.exportMp4(session, "host-right", { enableMs: 60000 });
    await sync(session, `[...document.querySelectorAll("#export-dialog button")].find((b) => b.textContent.trim() === "Done")?.click(); return null;`);
    const exportedRight = hostBoxIn(frameOf(exported, 30, path.join(frames, "export-right.png")));
    fs.copyFileSync(path.join(frames, "export-right.png"), path.join(w.artifacts, "previews-host-export-right.png"));
    console.log(`# host in the editor at the right ${JSON.stringify(right)}, exported ${JSON.stringify(exportedRight)}`);
    assert(near(exportedRight, mirrored(exportedLeft)), `the export at the right: ${JSON.stringify(exportedRight)}`);
    assert(near(right, exportedRight, 0.05), `the editor at the right: ${JSON.stringify(right)}`);
  }));

  await check("the Voice stage plays a take in the app's own player, its check boxes in the app's colours", async () => {
    await driver.click(session, '[data-stage-tab="voice"]');
    await waitFor(session, `return document.querySelector('[data-stage="voice"]') !== null`, "the Voice stage");
    await w.looksFinished(session, "previews-voice");
  });
} catch (e) {
  w.fail("the previews run", e);
}
await w.finish();

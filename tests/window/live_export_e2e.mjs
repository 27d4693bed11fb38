// The Live stage shows the frame the export makes, in the real window: a framed print that lands long before its shot
// ends holds its last frame under the export's slow push, and a text layer rises into its place and fades in as the
// export draws it; a stock clip plays from its offset into the file and loops; a clip the app drew holds its last frame
// under the same slow push. At each moment the Live stage's frame matches the exported frame.
//   node tests/window/live_export_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, frameOf, psnrOfPictures, startWindowRun } from "./harness.mjs";

const w = await startWindowRun();
const { scratch, driver, sync, check } = w;

const FPS = 30;
const words = (text, startMs = 100, stepMs = 300) =>
  text.split(" ").map((word, i) => ({ word, startMs: startMs + i * stepMs, endMs: startMs + (i + 1) * stepMs - 20 }));

/** One 6 s scene: a detailed picture dropped in as a framed print (a 2.6 s clip), and a text layer from 3 s to 5 s. */
const project = (id, withText) => ({
  id,
  title: "Live as exported",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-director",
  script: "",
  caption: { enabled: false, font: "DejaVu Sans", size: 90, color: "#FFFFFF" },
  director: { transitionsEnabled: false },
  sfx: { enabled: false },
  lightFx: { enabled: false },
  scenes: [{
    id: "scene_1", index: 0, narration: "The print landed on the desk.", visualPrompt: "",
    audio: { path: "$MEDIA/voice.wav", durationMs: 2000 }, durationMs: 6000,
    words: words("The print landed on the desk."),
    shots: [{ id: "print_1", footage: "ai-image", weight: 1, visualPrompt: "a test card",
      animation: { kenBurns: { enabled: false } }, photoTreatment: { kind: "print" },
      visual: { kind: "image", source: "ai", path: "$MEDIA/card.png" } }],
  }],
  tracks: withText
    ? [{ id: "track_1", kind: "overlay", name: "Overlay 1", muted: false, locked: false, clips: [{
        id: "clip_text", kind: "text", label: "Text", startMs: 3000, durationMs: 2000, sourceInMs: 0, volume: 1,
        fadeMs: 300, x: 0.5, y: 0.3, scale: 0.7, opacity: 1, text: "FORTY YEARS", color: "#FFE14D",
        animationPreset: "fade-up" }] }]
    : [],
});

/**
 * One 6 s scene of a 4 s stock clip entered 1.5 s in: its colours turn a quarter of the way round the wheel every
 * second, so a frame from another time into the file is plainly another picture.
 */
const clipProject = (id) => {
  const p = project(id, false);
  p.scenes[0].shots = [{ id: "clip_1", footage: "stock-video", weight: 1, visualPrompt: "a test clip",
    sourceInMs: 1500, animation: { kenBurns: { enabled: false } },
    visual: { kind: "video", source: "pexels", path: "$MEDIA/clip.mp4" } }];
  return p;
};

/**
 * A 4 s clip the app drew (still over its last second, as a drawn clip settles), played from its start: held on its
 * last frame for the shot's last 2 s.
 */
const drawnClipProject = (id) => {
  const p = clipProject(id);
  const visual = { kind: "video", source: "graphic", path: "$MEDIA/drawn.mp4" };
  Object.assign(p.scenes[0].shots[0], { sourceInMs: 0, visual });
  return p;
};

/** The project with its media in its own folder. */
async function saved(session, p) {
  const media = await w.projectMedia(session, p);
  const ff = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
  ff("-f", "lavfi", "-i", "testsrc2=size=1280x720", "-frames:v", "1", path.join(media, "card.png"));
  // Small, so that the web engine and ffmpeg read its untagged colours alike (an HD file's are read differently).
  ff("-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=4,hue=h=90*t", "-c:v", "libx264", "-preset",
    "ultrafast", "-pix_fmt", "yuv420p", path.join(media, "clip.mp4"));
  ff("-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=3,tpad=stop_mode=clone:stop_duration=1", "-c:v",
    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path.join(media, "drawn.mp4"));
  ff("-f", "lavfi", "-i", "sine=frequency=300:duration=2", "-ar", "44100", "-ac", "2", path.join(media, "voice.wav"));
  const filled = JSON.parse(JSON.stringify(p).replaceAll("$MEDIA", media));
  await w.saveProject(session, filled);
  return filled;
}

const frames = path.join(scratch, "live-export");
fs.mkdirSync(frames, { recursive: true });
const savePng = (dataUrl, name) => {
  const file = path.join(frames, name);
  fs.writeFileSync(file, Buffer.from(dataUrl.split(",")[1], "base64"));
  fs.copyFileSync(file, path.join(w.artifacts, `live-export-${name}`));
  return file;
};
/** The Live stage's frame of the open project at t, at the export's size. */
const liveAt = async (session, t, name) => {
  const live = await driver.run(session, `const done = arguments[0];
    window.__lumarroTest.liveFrameImage(${t}, 1920, 1080).then(done, (e) => done("error: " + e));`);
  assert(live.startsWith("data:image/png"), live.slice(0, 200));
  return savePng(live, name);
};
const exportedAt = (video, t, name) => {
  const file = frameOf(video, Math.round((t / 1000) * FPS), path.join(frames, name));
  fs.copyFileSync(file, path.join(w.artifacts, `live-export-${name}`));
  return file;
};

/** The box (fractions of the frame) where a picture differs from a reference by more than a little. */
const boxOfDifference = (png, reference) => {
  const [W, H] = [480, 270];
  const raw = (file) =>
    execFileSync("ffmpeg", ["-v", "error", "-i", file, "-vf", `scale=${W}:${H}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
  const [a, b] = [raw(png), raw(reference)];
  let [x0, y0, x1, y1] = [W, H, -1, -1];
  for (let y = 0; y < H; y++)
    for (let x = 0; x < W; x++) {
      const i = 3 * (y * W + x);
      if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) < 90) continue;
      [x0, y0, x1, y1] = [Math.min(x0, x), Math.min(y0, y), Math.max(x1, x), Math.max(y1, y)];
    }
  return x1 < 0 ? null : { x0: x0 / W, y0: y0 / H, x1: (x1 + 1) / W, y1: (y1 + 1) / H };
};

let session;
try {
  session = await w.newSession();
  await w.waitFor(session, `return document.querySelector('[data-rail="Projects"]') !== null`, "the rail");
  const plain = await saved(session, project("live-export-plain", false));
  const layered = await saved(session, project("live-export", true));

  // The Live stage's frames of the project without its text layer: what the picture alone shows at each moment.
  await w.openStage(session, plain.id, "timeline");
  const bare = await liveAt(session, 3200, "bare-3200.png");
  const bareLater = await liveAt(session, 3800, "bare-3800.png");

  await w.openStage(session, layered.id, "timeline");
  const drawn = await driver.run(session, `const done = arguments[0];
    window.__lumarroTest.redrawClips().then(done, (e) => done({ error: String(e) }));`);
  assert(!drawn.error && drawn.failed.length === 0, JSON.stringify(drawn.error ?? drawn.failed));
  const exported = await w.exportMp4(session, "live-export", { enableMs: 300000 });
  await sync(session, `[...document.querySelectorAll("#export-dialog button")].find((b) => b.textContent.trim() === "Done")?.click(); return null;`);

  await check("the print's held last frame settles into the export's slow push on the Live stage", async () => {
    const shown = exportedAt(exported, 5500, "export-5500.png");
    const live = await liveAt(session, 5500, "live-5500.png");
    // The held frame as it lands, before any push: what the Live stage showed here before.
    const held = await liveAt(session, 2700, "live-2700.png");
    const [db, unpushed] = [psnrOfPictures(shown, live), psnrOfPictures(shown, held)];
    console.log(`# at 5.5 s: PSNR ${db} dB against the export, ${unpushed} dB for the frame without the push`);
    assert(db >= 30, `PSNR ${db} dB`);
    assert(db >= unpushed + 3, `the push brings the Live frame only from ${unpushed} to ${db} dB`);
  });

  await check("a text layer rises into its place as the export draws it, and the frames match", async () => {
    const shown = exportedAt(exported, 3200, "export-3200.png");
    const live = await liveAt(session, 3200, "live-3200.png");
    const settled = await liveAt(session, 3800, "live-3800.png");
    const [a, b, rest] = [boxOfDifference(shown, bare), boxOfDifference(live, bare), boxOfDifference(settled, bareLater)];
    console.log(`# the text at 3.2 s: exported ${JSON.stringify(a)}, on the Live stage ${JSON.stringify(b)}; settled ${JSON.stringify(rest)}`);
    assert(a && b && rest, "no text found");
    const near = (p, q, by) => ["x0", "y0", "x1", "y1"].every((k) => Math.abs(p[k] - q[k]) <= by);
    assert(near(a, b, 0.02), "the Live stage draws the text elsewhere than the export");
    // 200 ms into its 400 ms entrance it is 4 % of the height below where it settles.
    const drop = (a.y0 + a.y1) / 2 - (rest.y0 + rest.y1) / 2;
    assert(Math.abs(drop - 0.04) <= 0.012, `the entering text is ${drop} of the height below its place`);
    const db = psnrOfPictures(shown, live);
    console.log(`# PSNR of the Live stage's frame at 3.2 s against the exported frame: ${db} dB`);
    assert(db >= 30, `PSNR ${db} dB`);
  });

  await check("a stock clip plays from its offset and loops on the Live stage, as in the export", async () => {
    const clip = await saved(session, clipProject("live-export-clip"));
    await w.openStage(session, clip.id, "timeline");
    const video = await w.exportMp4(session, "live-export-clip", { enableMs: 300000 });
    await sync(session, `[...document.querySelectorAll("#export-dialog button")].find((b) => b.textContent.trim() === "Done")?.click(); return null;`);
    // Past the file's end (2.5 s into the shot) the export plays the file again from its start.
    for (const t of [0, 1000, 2000, 3000, 4200]) {
      const db = psnrOfPictures(exportedAt(video, t, `clip-export-${t}.png`), await liveAt(session, t, `clip-live-${t}.png`));
      const into = ((t + 1500) % 4000) / 1000;
      console.log(`# the clip at ${t / 1000} s (${into} s into its file): PSNR ${db} dB against the export`);
      assert(db >= 30, `PSNR ${db} dB at ${t} ms`);
    }
  });

  await check("a clip the app drew holds its last frame under the export's slow push on the Live stage", async () => {
    const clip = await saved(session, drawnClipProject("live-export-drawn-clip"));
    await w.openStage(session, clip.id, "timeline");
    const video = await w.exportMp4(session, "live-export-drawn-clip", { enableMs: 300000 });
    await sync(session, `[...document.querySelectorAll("#export-dialog button")].find((b) => b.textContent.trim() === "Done")?.click(); return null;`);
    const shown = exportedAt(video, 5500, "drawn-clip-export-5500.png");
    const live = await liveAt(session, 5500, "drawn-clip-live-5500.png");
    // The held frame as the clip ends, before any push.
    const held = await liveAt(session, 4000, "drawn-clip-live-4000.png");
    const [db, unpushed] = [psnrOfPictures(shown, live), psnrOfPictures(shown, held)];
    console.log(`# the drawn clip at 5.5 s: PSNR ${db} dB against the export, ${unpushed} dB for the frame without the push`);
    assert(db >= 30, `PSNR ${db} dB`);
    assert(db >= unpushed + 3, `the push brings the Live frame only from ${unpushed} to ${db} dB`);
  });

  await check("a clip the app drew, entered part-way, pushes in from where it stops in the export and on the Live stage", async () => {
    // Entered 1.5 s in, the 4 s clip stops 2.5 s into the 6 s shot: at 4.5 s its last frame is pushed in by
    // 1 + 0.04 × smoothstep(2 / 3.5).
    const p = drawnClipProject("live-export-drawn-clip-entered");
    p.scenes[0].shots[0].sourceInMs = 1500;
    const clip = await saved(session, p);
    await w.openStage(session, clip.id, "timeline");
    const video = await w.exportMp4(session, "live-export-drawn-clip-entered", { enableMs: 300000 });
    await sync(session, `[...document.querySelectorAll("#export-dialog button")].find((b) => b.textContent.trim() === "Done")?.click(); return null;`);
    const shown = exportedAt(video, 4500, "drawn-entered-export-4500.png");
    const live = await liveAt(session, 4500, "drawn-entered-live-4500.png");
    // The drawn clip's own last frame, as held (scale 1) and as pushed in from 2.5 s.
    const last = path.join(frames, "drawn-entered-last.png");
    execFileSync("ffmpeg", ["-v", "error", "-y", "-sseof", "-0.1", "-i", clip.scenes[0].shots[0].visual.path,
      "-frames:v", "1", "-vf", "scale=1920:1080", last]);
    const u = 2 / 3.5;
    const zoom = 1 + 0.04 * u * u * (3 - 2 * u);
    const pushed = path.join(frames, "drawn-entered-pushed.png");
    execFileSync("ffmpeg", ["-v", "error", "-y", "-i", last, "-vf",
      `crop=iw/${zoom}:ih/${zoom}:(iw-iw/${zoom})/2:(ih-ih/${zoom})/2,scale=1920:1080:flags=bicubic`, pushed]);
    fs.copyFileSync(pushed, path.join(w.artifacts, "live-export-drawn-entered-pushed.png"));
    const [db, againstClip, unpushed] = [psnrOfPictures(shown, live), psnrOfPictures(shown, pushed), psnrOfPictures(shown, last)];
    console.log(`# the entered drawn clip at 4.5 s: ${db} dB Live against the export; the export ${againstClip} dB against the clip's last frame pushed in, ${unpushed} dB unpushed`);
    assert(db >= 30, `PSNR ${db} dB`);
    assert(againstClip >= 30 && againstClip >= unpushed + 3, `the export is ${againstClip} dB from the pushed frame, ${unpushed} dB from the held one`);
  });
} catch (e) {
  w.fail("the live export run", e);
}
await w.finish();

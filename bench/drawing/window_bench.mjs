// Drawn clips in the real window (WebKitGTK under Xvfb): a 12 s 1080p30 card drawn, encoded as PNG
// and sent with graphic_frame into graphic_finish (the runner's own road), the same length of
// JPEG frames sent the same way, what one frame costs to encode, a 4.3 s relief map clip drawn by the
// runner (target: at least 15 frames a second) and a 60 s talking host drawn into a transparent clip by
// the runner (target: at least 30 frames a second), a route mark over a picture, the rain and snow atmosphere
// loops (full frame, transparent; target: at least 15 frames a second each), and a 4 s statement hook
// (121 PNG frames) end to end (target: 10 s). Prints figures; asserts nothing.
//   xvfb-run -a node bench/drawing/window_bench.mjs build/lumarro build/bench-drawing
import { execFileSync } from "node:child_process";
import { startWindowRun } from "../../tests/window/harness.mjs";

const w = await startWindowRun();
const FPS = 30;
// The quick mode (BENCH_QUICK=1) streams one second.
const CLIP_MS = process.env.BENCH_QUICK === "1" ? 1000 : 12000;
const FRAMES = Math.ceil((CLIP_MS / 1000) * FPS) + 1;

const project = (id, backdrop) => ({
  id,
  title: "Bench card",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-director",
  script: "Rivers shape the land.",
  cardBackground: "#101018",
  scenes: [
    {
      id: "scene_1",
      index: 0,
      narration: "Rivers shape the land.",
      visualPrompt: "",
      durationMs: CLIP_MS,
      shots: [
        {
          id: "shot_1",
          footage: "motion-graphic",
          visualPrompt: "Rivers shape the land",
          weight: 1,
          graphicTemplate: "statement",
          graphicBackdrop: backdrop,
          graphicEntrance: "auto",
          graphicKicker: "Chapter two",
        },
      ],
    },
  ],
});

// Streams `count` frames of a card picture (with a moving bar so no two are alike) as `type`, six
// frames in flight, then finishes the clip; answers the encode times and the wall time. Frames are
// encoded on six workers, as the app's runner does.
const STREAM = `
  const [png, type, count, projectId, done] = arguments;
  (async () => {
    const key = window.__LUMARRO_IPC__.key;
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const ctx = canvas.getContext("2d");
    const source = "onmessage = async ({ data }) => { const c = new OffscreenCanvas(data.picture.width, data.picture.height);" +
      " c.getContext('2d').putImageData(data.picture, 0, 0);" +
      " const b = await (await c.convertToBlob(data.options)).arrayBuffer(); postMessage({ id: data.id, b }, [b]); };";
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    const workers = Array.from({ length: 6 }, () => new Worker(url));
    const waiting = new Map();
    for (const w of workers) w.onmessage = ({ data }) => { waiting.get(data.id)(data.b); waiting.delete(data.id); };
    const job = "gbench" + type.slice(6);
    const inFlight = new Set();
    const encodeMs = [];
    const start = performance.now();
    for (let i = 0; i < count; i++) {
      ctx.drawImage(picture, 0, 0);
      ctx.fillStyle = "#8b5cf6";
      ctx.fillRect((i * 5) % picture.width, 0, 40, picture.height);
      const t = performance.now();
      const frame = ctx.getImageData(0, 0, picture.width, picture.height);
      const encoded = new Promise((resolve) => waiting.set(i, resolve));
      workers[i % workers.length].postMessage({ id: i, picture: frame,
        options: type === "image/jpeg" ? { type, quality: 0.95 } : { type } }, [frame.data.buffer]);
      encoded.then(() => encodeMs.push(performance.now() - t));
      const up = encoded.then((body) => fetch("/__ipc/graphic_frame", {
        method: "POST", body, headers: { "x-lumarro-key": key, "x-job": job, "x-index": String(i),
          "content-type": "application/octet-stream" } }))
        .then((r) => { if (!r.ok) throw new Error("frame " + i + ": " + r.status); })
        .finally(() => inFlight.delete(up));
      inFlight.add(up);
      if (inFlight.size >= 6) await Promise.race(inFlight);
    }
    await Promise.all(inFlight);
    workers.forEach((w) => w.terminate());
    const fin = await fetch("/__ipc/graphic_finish", { method: "POST", headers: { "x-lumarro-key": key },
      body: JSON.stringify({ projectId, sceneId: "bench_" + type.slice(6), job, fps: 30, keep: [], alpha: false }) });
    if (!fin.ok) throw new Error("finish: " + fin.status + " " + (await fin.text()));
    encodeMs.sort((a, b) => a - b);
    done({ ms: performance.now() - start, encodeMedian: encodeMs[encodeMs.length >> 1] });
  })().catch((e) => done({ error: String(e) }));`;

// Opens a stored project and draws its clips; answers the failures, warnings and the first shot's card key.
const OPEN_AND_REDRAW = `
  const [id, done] = arguments;
  (async () => { await window.__lumarroTest.openProject(id); return window.__lumarroTest.redrawClips(); })()
    .then((r) => done({ failed: r.failed, warnings: r.warnings, times: r.times,
                        key: r.project.scenes[0].shots[0].cardClip?.key }),
          (e) => done({ error: String(e) }));`;

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// A project of still pictures without captions, with one 1920 × 1080 picture made by an ffmpeg source (such as
// "color=c=0x204060") in the project's own folder, where the page may read it. Answers the project, whose scenes
// the row fills in, and the picture's path.
async function pictureProject(session, id, title, source) {
  const p = {
    id,
    title,
    schemaVersion: 1,
    aspectRatio: "16:9",
    fps: FPS,
    sourceMode: "ai-image",
    script: "",
    caption: { enabled: false },
    scenes: [],
  };
  const picture = `${await w.projectMedia(session, p)}/picture.png`;
  execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", `${source}:size=1920x1080`, "-frames:v", "1",
    picture]);
  return { p, picture };
}

// Opens a stored project and draws its pending clips through the runner: started without waiting for the answer
// and then polled, as a slow machine may take longer than one WebDriver call is allowed to. Answers the run's
// failures, warnings, project and where each clip's time went, and the seconds the whole run took.
async function drawnInWindow(session, id, what) {
  const start = Date.now();
  await w.run(
    session,
    `
    const [id, done] = arguments;
    window.__drawnBench = null;
    (async () => { await window.__lumarroTest.openProject(id); return window.__lumarroTest.redrawClips(); })()
      .then((r) => { window.__drawnBench = { failed: r.failed, warnings: r.warnings, project: r.project, times: r.times }; },
            (e) => { window.__drawnBench = { error: String(e) }; });
    done(null);`,
    [id],
  );
  await w.waitFor(session, `return window.__drawnBench !== null`, what, 1800000);
  const r = await w.sync(session, `return window.__drawnBench`);
  if (r.error || r.failed.length) throw new Error(r.error ?? r.warnings.join("; "));
  return { ...r, seconds: (Date.now() - start) / 1000 };
}

// Where a drawn clip's time went, stage by stage: each stage's time per frame and the frames a second
// it alone would allow (draw, take from the canvas, encode, upload to the native side, finish), then
// the clip's own wall time against the whole run's (the rest is opening the project and preparing).
function printStages(name, times, totalSeconds) {
  for (const t of times ?? []) {
    const stage = (label, ms) =>
      `${label} ${(ms / t.frames).toFixed(1)} ms/frame = ${ms > 0 ? ((t.frames * 1000) / ms).toFixed(1) : "-"} fps`;
    console.log(
      `# ${name} stages (${t.frames} ${t.raw ? "raw" : "encoded"} frames): ${stage("draw", t.drawMs)}; ${stage("take", t.takeMs)}; ` +
        `${stage("encode", t.encodeMs)}; ${stage("upload", t.uploadMs)}; ${stage("finish", t.finishMs)}; ` +
        `clip ${(t.wallMs / 1000).toFixed(1)} s of ${totalSeconds.toFixed(1)} s`,
    );
  }
}

const session = await w.newSession();
await w.wd("POST", `/session/${session}/timeouts`, { script: 900000 });
await w.waitFor(
  session,
  `return typeof window.__lumarroTest?.redrawClips === "function"`,
  "the test hooks",
);

for (const backdrop of ["plain"]) {
  await w.check(
    `12 s 1080p30 card on ${backdrop}, PNG frames through graphic_frame and graphic_finish`,
    async () => {
      const p = project(`bench-${backdrop}`, backdrop);
      await w.saveProject(session, p);
      const start = Date.now();
      const r = await w.run(
        session,
        OPEN_AND_REDRAW,
        [p.id],
      );
      const seconds = (Date.now() - start) / 1000;
      if (r.error || r.failed.length)
        throw new Error(r.error ?? r.warnings.join("; "));
      console.log(
        `# card on ${backdrop}: ${FRAMES} frames in ${seconds.toFixed(1)} s = ${(FRAMES / seconds).toFixed(1)} fps (real time: ${FPS} fps)`,
      );
      printStages(`card on ${backdrop}`, r.times, seconds);

      // Page-side cost of one frame through the test hook: draw, read back, hash and PNG.
      const key = JSON.parse(r.key);
      const times = [];
      for (let i = 0; i < 12; i++) {
        const t = Date.now();
        await w.run(
          session,
          `const [k, ms, done] = arguments; window.__lumarroTest.drawFrame("card", k, ms).then(() => done(null));`,
          [key, i * 1000],
        );
        times.push(Date.now() - t);
      }
      console.log(
        `# card on ${backdrop}: drawFrame (draw, read back, hash, PNG) median ${median(times)} ms`,
      );
    },
  );
}

await w.check(
  "12 s of 1080p frames as PNG and as JPEG through graphic_frame and graphic_finish",
  async () => {
    const key = JSON.parse(
      (await w.invoke(session, "project_load", { id: "bench-plain" })).scenes[0]
        .shots[0].cardClip.key,
    );
    const frame = await w.run(
      session,
      `const [k, done] = arguments; window.__lumarroTest.drawFrame("card", k, 3000).then(done);`,
      [key],
    );
    for (const type of ["image/png", "image/jpeg"]) {
      const r = await w.run(session, STREAM, [
        frame.png,
        type,
        FRAMES,
        "bench-plain",
      ]);
      if (r.error) throw new Error(r.error);
      console.log(
        `# ${type}: ${FRAMES} frames in ${(r.ms / 1000).toFixed(1)} s = ${((FRAMES * 1000) / r.ms).toFixed(1)} fps; encode median ${r.encodeMedian.toFixed(1)} ms`,
      );
    }
  },
);

await w.check(
  "a 20 s relief route map (a 4.3 s clip of JPEG frames) through the runner",
  async () => {
    // A 20 s shot gets a 3200 ms flight and a 1100 ms hold: 130 frames at 30 fps (one second quick).
    const SHOT_MS = process.env.BENCH_QUICK === "1" ? 1000 : 20000;
    const p = {
      id: "bench-map",
      title: "Bench map",
      schemaVersion: 1,
      aspectRatio: "16:9",
      fps: FPS,
      sourceMode: "ai-director",
      script: "From Lisbon to Madrid, then on to Paris.",
      cardBackground: "#101018",
      mapTheme: "relief",
      scenes: [
        {
          id: "scene_1",
          index: 0,
          narration: "From Lisbon to Madrid, then on to Paris.",
          visualPrompt: "",
          durationMs: SHOT_MS,
          shots: [
            {
              id: "map_1",
              footage: "map",
              visualPrompt: "The road north",
              weight: 1,
              map: { kind: "route", places: ["Lisbon", "Madrid", "Paris"], vehicle: "plane", theme: "relief" },
            },
          ],
        },
      ],
    };
    await w.saveProject(session, p);
    const start = Date.now();
    const r = await w.run(
      session,
      OPEN_AND_REDRAW,
      [p.id],
    );
    const seconds = (Date.now() - start) / 1000;
    if (r.error || r.failed.length) throw new Error(r.error ?? r.warnings.join("; "));
    const frames = Math.ceil(((Math.round(Math.min(3200, Math.max(1400, 0.7 * SHOT_MS))) + 1100) / 1000) * FPS) + 1;
    console.log(
      `# map: ${frames} frames of a relief route in ${seconds.toFixed(1)} s = ${(frames / seconds).toFixed(1)} fps (target 15 fps)`,
    );
    printStages("map", r.times, seconds);
  },
);

await w.check(
  "60 s host at the left (794 × 692), PNG frames with alpha through the runner",
  async () => {
    const HOST_MS = process.env.BENCH_QUICK === "1" ? 1000 : 60000;
    const hostFrames = Math.ceil((HOST_MS / 1000) * FPS) + 1;
    const words = Array.from({ length: 150 }, (_, i) => ({
      word: ["river", "shapes", "the", "land"][i % 4],
      startMs: i * 400,
      endMs: i * 400 + 300,
    }));
    const p = {
      id: "bench-host",
      title: "Bench host",
      schemaVersion: 1,
      aspectRatio: "16:9",
      fps: FPS,
      sourceMode: "ai-image",
      script: "",
      host: { characterId: "anchor", place: "left" },
      caption: { enabled: false },
      scenes: [
        {
          id: "scene_1",
          index: 0,
          narration: words.map((x) => x.word).join(" "),
          visualPrompt: "",
          durationMs: HOST_MS,
          words,
          host: {
            on: true,
            beats: [{ word: 0, pose: "explain", mood: "neutral" }],
            by: "director",
          },
        },
      ],
    };
    await w.saveProject(session, p);
    const start = Date.now();
    // Started without waiting for the answer and then polled: a slow machine may take longer than
    // one WebDriver call is allowed to.
    await w.run(
      session,
      `
      const [id, done] = arguments;
      window.__hostBench = null;
      (async () => { await window.__lumarroTest.openProject(id); return window.__lumarroTest.redrawClips(); })()
        .then((r) => { window.__hostBench = { failed: r.failed, warnings: r.warnings, times: r.times }; },
              (e) => { window.__hostBench = { error: String(e) }; });
      done(null);`,
      [p.id],
    );
    await w.waitFor(
      session,
      `return window.__hostBench !== null`,
      "the host clip",
      1800000,
    );
    const r = await w.sync(session, `return window.__hostBench`);
    const seconds = (Date.now() - start) / 1000;
    if (r.error || r.failed.length)
      throw new Error(r.error ?? r.warnings.join("; "));
    console.log(
      `# host: ${hostFrames} frames with alpha in ${seconds.toFixed(1)} s = ${(hostFrames / seconds).toFixed(1)} fps (target ${FPS} fps)`,
    );
    printStages("host", r.times, seconds);
  },
);

await w.check(
  "a route mark over a picture (a ship sailing to an island), PNG frames with alpha through the runner",
  async () => {
    const SHOT_MS = 6000;
    const said = "From the port the ship sailed to the island that night".split(" ");
    const words = said.map((word, i) => ({ word, startMs: i * 300, endMs: i * 300 + 250 }));
    const { p, picture } = await pictureProject(session, "bench-route", "Bench route", "color=c=0x204060");
    p.scenes = [
      {
        id: "scene_1",
        index: 0,
        narration: said.join(" "),
        visualPrompt: "",
        durationMs: SHOT_MS,
        words,
        shots: [
          {
            id: "shot_1",
            footage: "ai-image",
            weight: 1,
            visualPrompt: "",
            visual: {
              kind: "image",
              source: "ai",
              path: picture,
              size: [1920, 1080],
              things: [
                { label: "port", box: [0.08, 0.55, 0.25, 0.75] },
                { label: "island", box: [0.65, 0.35, 0.85, 0.55] },
              ],
            },
            animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } },
            transition: "none",
            marks: [{ id: "m1", kind: "route", word: 8, thing: "island", object: "ship", from: "port" }],
            marksBy: "user",
          },
        ],
      },
    ];
    await w.saveProject(session, p);
    const r = await drawnInWindow(session, p.id, "the route clip");
    const { seconds } = r;
    const clip = r.project.scenes[0].shots[0].marks[0].clip?.path;
    if (!clip) throw new Error(`no route clip: ${r.warnings.join("; ")}`);
    const frames = Number(
      execFileSync("ffprobe", ["-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
        "stream=nb_read_frames", "-of", "csv=p=0", clip]).toString().trim(),
    );
    console.log(
      `# mark route: ${frames} frames with alpha in ${seconds.toFixed(1)} s = ${(frames / seconds).toFixed(1)} fps (target 15 fps)`,
    );
    printStages("mark route", r.times, seconds);
  },
);

// A loop is always one whole loop (rain 3 s, 90 frames; snow 12 s, 360 frames), so the quick mode leaves it out: the
// window tests draw the same rain loop.
if (process.env.BENCH_QUICK !== "1") await w.check(
  "rain and snow loops over pictures (1920 × 1080, PNG frames with alpha) through the runner",
  async () => {
    const kinds = ["rain", "snow"];
    const { p, picture } = await pictureProject(session, "bench-atmos", "Bench atmospheres", "color=c=0x405060");
    p.scenes = [
      {
        id: "scene_1",
        index: 0,
        narration: "",
        visualPrompt: "",
        durationMs: 3000 * kinds.length,
        shots: kinds.map((kind, k) => ({
          id: `shot_${k + 1}`,
          footage: "ai-image",
          weight: 1,
          visualPrompt: "a street",
          visual: { kind: "image", source: "ai", path: picture, size: [1920, 1080] },
          atmos: { kind, strength: "heavy", flip: false, why: "" },
          atmosBy: "user",
        })),
      },
    ];
    await w.saveProject(session, p);
    const r = await drawnInWindow(session, p.id, "the atmosphere loops");
    // The loops are drawn in order of first use, one clip each: each one's rate is its own frames over its own time.
    kinds.forEach((kind, k) => {
      const t = r.times[k];
      console.log(
        `# atmos ${kind}: ${t.frames} frames with alpha in ${(t.wallMs / 1000).toFixed(1)} s = ` +
          `${((t.frames * 1000) / t.wallMs).toFixed(1)} fps (target 15 fps)`,
      );
      printStages(`atmos ${kind}`, [t], r.seconds);
    });
  },
);

// A hook clip is always 121 frames, so the quick mode leaves it out: the window tests draw the same hook.
if (process.env.BENCH_QUICK !== "1") await w.check(
  "a statement hook over a picture (4 s, 121 PNG frames) through the runner, end to end",
  async () => {
    const p = {
      id: "bench-hook",
      title: "Bench hook",
      schemaVersion: 1,
      aspectRatio: "16:9",
      fps: FPS,
      sourceMode: "ai-image",
      script: "",
      cardBackground: "#101018",
      scenes: [],
    };
    const media = await w.projectMedia(session, p);
    const picture = `${media}/river.png`;
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080",
      "-frames:v", "1", picture]);
    p.scenes = [
      {
        id: "scene_1",
        index: 0,
        narration: "They waited forty years for the river to come back.",
        visualPrompt: "",
        durationMs: 6000,
        shots: [
          {
            id: "shot_1",
            footage: "ai-image",
            weight: 1,
            visualPrompt: "",
            visual: { kind: "image", source: "ai", path: picture, size: [1920, 1080] },
            hook: { style: "statement", lead: "They waited", punch: "Forty years", sub: "for the river" },
          },
        ],
      },
    ];
    await w.saveProject(session, p);
    const start = Date.now();
    const r = await w.run(session, OPEN_AND_REDRAW, [p.id]);
    const seconds = (Date.now() - start) / 1000;
    if (r.error || r.failed.length) throw new Error(r.error ?? r.warnings.join("; "));
    console.log(`# hook: 121 frames of a statement hook in ${seconds.toFixed(1)} s end to end (target 10 s)`);
    printStages("hook", r.times, seconds);
  },
);

await w.finish();

// Drawn clips in the real window (WebKitGTK under Xvfb): a 12 s 1080p30 card drawn, encoded as PNG
// and sent with graphic_frame into graphic_finish (the runner's own road), the same length of
// JPEG frames sent the same way, what one frame costs to encode, a 4.3 s relief map clip drawn by the
// runner (target: at least 15 frames a second) and a 60 s talking host drawn into a transparent clip by
// the runner (target: at least 30 frames a second), a route mark over a picture, the rain and snow atmosphere
// loops (full frame, transparent; target: at least 15 frames a second each), a 4 s statement hook (121 PNG frames)
// end to end (target: 10 s), and a 20 s whiteboard board of 12 items (601 JPEG frames and its pen sound) end to end
// (target: at least 15 frames a second) with the web process's peak resident memory while it is drawn. Prints
// figures; asserts nothing.
//   xvfb-run -a node bench/drawing/window_bench.mjs build/lumarro build/bench-drawing
//   (BENCH_ONLY="statement hook" for the hook's row alone)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { startWindowRun } from "../../tests/window/harness.mjs";
import { descendants } from "../processes.mjs";

const TWELVE = JSON.parse(fs.readFileSync(new URL("./twelveItemBoard.json", import.meta.url), "utf8"));

const w = await startWindowRun();
// BENCH_ONLY=<words> runs only the rows whose names hold them, for a quick comparison of one clip.
if (process.env.BENCH_ONLY) {
  const check = w.check;
  w.check = (name, fn) => (name.includes(process.env.BENCH_ONLY) ? check(name, fn) : Promise.resolve());
}
const FPS = 30;
// The quick mode (BENCH_QUICK=1) only shows that each row runs to its end: it draws the shortest clips a scene allows
// (300 ms, ten frames) and never fails on speed, however busy the machine.
const QUICK = process.env.BENCH_QUICK === "1";
const CLIP_MS = QUICK ? 300 : 12000;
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

// Opens a stored project and draws its clips. The drawing is started without waiting for its answer and
// then polled: a slow machine may take longer than one WebDriver call is allowed to. `whilePolling` runs
// between polls (the memory samples of the board row). Answers the failures, warnings, where each clip's
// time went, the project as drawn and the wall time in seconds; throws when the drawing failed.
async function openAndRedraw(session, id, what, { timeoutMs = 1800000, whilePolling } = {}) {
  timeoutMs = w.patience(timeoutMs);
  const start = Date.now();
  await w.run(
    session,
    `
    const [id, done] = arguments;
    window.__benchRedraw = null;
    (async () => { await window.__lumarroTest.openProject(id); return window.__lumarroTest.redrawClips(); })()
      .then((r) => { window.__benchRedraw = { failed: r.failed, warnings: r.warnings, project: r.project, times: r.times }; },
            (e) => { window.__benchRedraw = { error: String(e) }; });
    done(null);`,
    [id],
  );
  for (;;) {
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    whilePolling?.();
    if (await w.sync(session, `return window.__benchRedraw !== null`)) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  const r = await w.sync(session, `return window.__benchRedraw`);
  const seconds = (Date.now() - start) / 1000;
  if (r.error || r.failed.length) throw new Error(`${what}: ${r.error ?? r.warnings.join("; ")}`);
  return { ...r, seconds };
}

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
      const r = await openAndRedraw(session, p.id, "the card clip");
      const { seconds } = r;
      console.log(
        `# card on ${backdrop}: ${FRAMES} frames in ${seconds.toFixed(1)} s = ${(FRAMES / seconds).toFixed(1)} fps (real time: ${FPS} fps)`,
      );
      printStages(`card on ${backdrop}`, r.times, seconds);

      // Page-side cost of one frame through the test hook: draw, read back, hash and PNG.
      const key = JSON.parse(r.project.scenes[0].shots[0].cardClip.key);
      const times = [];
      for (let i = 0; i < (QUICK ? 1 : 12); i++) {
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
    // A 20 s shot gets a 3200 ms flight and a 1100 ms hold: 130 frames at 30 fps (the shortest, 76, quick).
    const SHOT_MS = QUICK ? 300 : 20000;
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
    const r = await openAndRedraw(session, p.id, "the map clip");
    const { seconds } = r;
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
    const HOST_MS = QUICK ? 300 : 60000;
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
    const r = await openAndRedraw(session, p.id, "the host clip");
    const { seconds } = r;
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
    const r = await openAndRedraw(session, p.id, "the route clip", { timeoutMs: 600000 });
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
if (!QUICK) await w.check(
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
    const r = await openAndRedraw(session, p.id, "the atmosphere loops");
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
if (!QUICK) await w.check(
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
    const r = await openAndRedraw(session, p.id, "the hook clip");
    const { seconds } = r;
    console.log(`# hook: 121 frames of a statement hook in ${seconds.toFixed(1)} s end to end (target 10 s)`);
    printStages("hook", r.times, seconds);
  },
);

// The web process's resident memory in KiB, summed over its processes: now, or at its peak since `resetPeak`.
const webProcesses = () => descendants().filter(([, comm]) => /^WebKitWebProces/.test(comm)).map(([pid]) => pid);
const statusKib = (field) =>
  webProcesses().reduce((sum, pid) => {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
      return sum + Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? 0);
    } catch {
      return sum;
    }
  }, 0);
/** Starts the web process's peak resident size afresh; answers whether the kernel allowed it. */
const resetPeak = () =>
  webProcesses().every((pid) => {
    try {
      fs.writeFileSync(`/proc/${pid}/clear_refs`, "5");
      return true;
    } catch {
      return false;
    }
  });

await w.check(
  "a 20 s board of 12 items on two pages (601 JPEG frames and its pen sound) through the runner, end to end",
  async () => {
    // The quick mode draws the same board in 300 ms.
    const BOARD_MS = QUICK ? 300 : TWELVE.durMs;
    const k = BOARD_MS / TWELVE.durMs;
    const p = {
      id: "bench-board",
      title: "Bench board",
      schemaVersion: 1,
      aspectRatio: "16:9",
      fps: FPS,
      sourceMode: "ai-director",
      script: "",
      origin: "video",
      whiteboard: { board: "whiteboard", sounds: "subtle" },
      scenes: [],
    };
    const media = await w.projectMedia(session, p);
    const picture = (name, source) => {
      const file = `${media}/${name}`;
      execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1", file]);
      return file;
    };
    // Two painted pictures (coloured with a wash) and a line drawing on white (coloured by hand).
    const painted = picture("painted.png", "testsrc2=size=1500x1000");
    const fractal = picture("fractal.png", "mandelbrot=size=1200x900");
    const lines = picture(
      "lines.png",
      "color=c=white:s=1200x900,drawbox=x=200:y=150:w=800:h=600:color=black:t=14,drawbox=x=420:y=330:w=360:h=240:color=0x2050c0:t=fill",
    );
    const files = { "painted.png": painted, "lines.png": lines, "fractal.png": fractal };
    const items = TWELVE.elements.map((el) => ({
      ...el,
      ...(el.picture ? { picture: files[el.picture] } : {}),
      at: el.at * k,
      draw: el.draw * k,
      colourDur: el.colourDur * k,
    }));
    p.scenes = [
      {
        id: "scene_1",
        index: 0,
        narration: "Rivers shape the land. Then the water came back, forty years later.",
        visualPrompt: "",
        durationMs: BOARD_MS,
        board: { on: true, elements: items },
        shots: [{ id: "shot_1", weight: 1, visualPrompt: "", visual: { kind: "image", source: "ai", path: painted } }],
      },
    ];
    await w.saveProject(session, p);
    const peakReset = resetPeak();
    let sampled = statusKib("VmRSS");
    const r = await openAndRedraw(session, p.id, "the board clip", {
      whilePolling: () => (sampled = Math.max(sampled, statusKib("VmRSS"))),
    });
    const peak = peakReset ? statusKib("VmHWM") : sampled;
    const clip = r.project.scenes[0].boardClip;
    if (!clip?.path || !clip.sound) throw new Error(`no board clip with its sound: ${JSON.stringify(clip)}`);
    const frames = Math.ceil((BOARD_MS / 1000) * FPS) + 1;
    console.log(
      `# board: ${frames} JPEG frames of a 12-item board in ${r.seconds.toFixed(1)} s = ${(frames / r.seconds).toFixed(1)} fps end to end (target 15 fps)`,
    );
    printStages("board", r.times, r.seconds);
    console.log(
      `# board: peak web-process RSS while drawing the 12-item board ${(peak / 1024).toFixed(1)} MiB (${peakReset ? "the kernel's peak since it started" : "sampled every 0.1 s"})`,
    );
  },
);

await w.finish();

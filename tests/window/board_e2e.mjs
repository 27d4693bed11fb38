// The whiteboard in the real window (WebKitGTK under Xvfb), through the page's test hooks:
//   node tests/window/board_e2e.mjs <lumarro binary> <artifact folder>
// The stroke worker loads as a module worker from the app's scheme and answers; a board scene given
// as elements becomes a JPEG-streamed clip through the runner (frame count checked with ffprobe);
// the exported video shows the drawn board.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {
  assert,
  startWindowRun,
  videoStream,
} from "./harness.mjs";

const w = await startWindowRun();
const { scratch, wd, run, waitFor, check, artifacts } = w;

const FPS = 30;
const SCENE_MS = 3000;

// The built interface names the worker by its hash.
const assets = path.join(
  path.dirname(path.resolve(process.argv[2])),
  "ui-dist",
  "assets",
);
const workerFile = fs.existsSync(assets)
  ? fs.readdirSync(assets).find((f) => /^worker-[\w-]+\.js$/.test(f))
  : undefined;

const elements = [
  {
    kind: "text",
    page: 1,
    slot: "title",
    at: 0,
    draw: 1,
    colourDur: 0,
    text: "Small steps",
  },
  {
    kind: "icon",
    page: 1,
    slot: "center",
    at: 1,
    draw: 0.8,
    colourDur: 0,
    icon: "lightbulb",
  },
  {
    kind: "shape",
    page: 1,
    slot: "caption",
    at: 2,
    draw: 0.5,
    colourDur: 0,
    shape: "underline",
  },
];

// The shot's own picture, which the board plays over (export needs a scene with a picture).
const stillPath = path.join(scratch, "still.png");
execFileSync("ffmpeg", [
  "-v",
  "error",
  "-y",
  "-f",
  "lavfi",
  "-i",
  "color=c=gray:s=64x36",
  "-frames:v",
  "1",
  stillPath,
]);

const project = {
  id: "drawing-board",
  title: "A whiteboard",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-director",
  script: "",
  // A video with one scene drawn as a board; it is edited (and exported) on its timeline.
  origin: "video",
  whiteboard: { board: "whiteboard", colour: "none", sounds: "off" },
  scenes: [
    {
      id: "scene_1",
      index: 0,
      narration: "Small steps add up.",
      visualPrompt: "",
      durationMs: SCENE_MS,
      board: { on: true, elements },
      shots: [
        {
          id: "shot_1",
          weight: 1,
          visualPrompt: "",
          visual: { kind: "image", source: "ai", path: stillPath },
        },
      ],
    },
  ],
};

let session;
try {
  session = await w.newSession();
  await wd("POST", `/session/${session}/timeouts`, { script: 300000 });
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.redrawClips === "function"`,
    "the test hooks",
  );

  await check(
    "the stroke worker loads from the app's scheme as a module worker and answers",
    async () => {
      assert(workerFile, `no worker-(hash).js in ${assets}`);
      const r = await run(
        session,
        `const [url, done] = arguments;
      const worker = new Worker(url, { type: "module" });
      worker.onerror = (e) => done({ error: "worker error: " + (e.message || e.type) });
      worker.onmessage = (e) => { worker.terminate(); done(e.data); };
      const data = new Uint8ClampedArray(16 * 8 * 4);
      for (let y = 2; y < 6; y++) for (let x = 2; x < 14; x++) data[(y * 16 + x) * 4 + 3] = 255;
      worker.postMessage({ id: 7, req: { alpha: true, pixels: { width: 16, height: 8, data }, text: false, rtl: false, lines: 0 } });`,
        [`/assets/${workerFile}`],
      );
      assert(!r.error, r.error);
      assert(
        r.id === 7 && r.data?.strokes?.length === 1,
        JSON.stringify(r).slice(0, 300),
      );
    },
  );

  await w.saveProject(session, project);
  const opened = await run(
    session,
    `const [id, done] = arguments;
    window.__lumarroTest.openProject(id).then(() => done({}), (e) => done({ error: String(e) }));`,
    [project.id],
  );
  assert(!opened.error, opened.error);

  let clip;
  const frames = Math.ceil((SCENE_MS / 1000) * FPS) + 1;
  await check(
    `a ${SCENE_MS} ms board scene becomes a 1920 × 1080 clip of ${frames} frames`,
    async () => {
      const r = await run(
        session,
        `const done = arguments[0];
      window.__lumarroTest.redrawClips().then(done, (e) => done({ error: String(e) }));`,
      );
      assert(!r.error, `redraw: ${r.error}`);
      assert(r.failed.length === 0, JSON.stringify([r.failed, r.warnings]));
      const record = r.project.scenes[0].boardClip;
      assert(
        record?.path && fs.existsSync(record.path),
        JSON.stringify(record),
      );
      assert(
        record.key === JSON.stringify(JSON.parse(record.key)),
        "the key is the inputs' JSON text",
      );
      clip = record.path;
      const s = videoStream(clip);
      assert(s.width === 1920 && s.height === 1080, JSON.stringify(s));
      assert(
        Number(s.nb_read_frames) === frames,
        `frames: ${s.nb_read_frames}`,
      );
    },
  );

  await check(
    "the exported video shows the drawn board (PSNR at least 35 dB at its end)",
    async () => {
      assert(clip, "no board clip was made");
      // The project opened above: its editing view, on the timeline.
      await w.driver.click(session, '[data-rail="Editing"]');
      await waitFor(
        session,
        `return document.querySelector('[data-stage-tab="timeline"]') !== null`,
        "the project frame",
      );
      await w.driver.click(session, '[data-stage-tab="timeline"]');
      const exported = await w.exportMp4(session, "board");
      // Late in the scene: everything is drawn and the hand has gone.
      w.exportShowsClip({
        clip,
        exported,
        index: Math.round(2.8 * FPS),
        name: "board",
      });
    },
  );
} catch (e) {
  w.fail("the board run", e);
}
await w.finish();

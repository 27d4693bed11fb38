// Drawing in the real window (WebKitGTK under Xvfb), through the page's test hooks
// (`window.__lumarroTest`, present with --automation):
//   node tests/window/drawing_e2e.mjs <lumarro binary> <artifact folder>
// Each drawing family is drawn at a few times in and out of order (equal times give equal pixel
// hashes, no frame is blank, the family's probes hold), and one card shot becomes a clip through the
// real commands, checked with ffprobe and against the frames the page draws (PSNR).
import fs from "node:fs";
import path from "node:path";
import {
  assert,
  psnrAgainstFrames,
  startWindowRun,
  videoStream,
} from "./harness.mjs";

const w = await startWindowRun();
const { scratch, wd, run, waitFor, check, artifacts } = w;

const FPS = 30;
const CARD_MS = 1600;
const BG = "#101018";

// One scene of 1600 ms with one motion-graphic shot on a plain backdrop.
const project = {
  id: "drawing-card",
  title: "A drawn card",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-director",
  script: "Rivers shape the land.",
  cardBackground: BG,
  scenes: [
    {
      id: "scene_1",
      index: 0,
      narration: "Rivers shape the land.",
      visualPrompt: "",
      durationMs: CARD_MS,
      shots: [
        {
          id: "shot_1",
          footage: "motion-graphic",
          visualPrompt: "Rivers shape the land",
          weight: 1,
          graphicTemplate: "statement",
          graphicBackdrop: "plain",
          graphicEntrance: "auto",
        },
      ],
    },
  ],
};

// Draws one frame in the page and reads it back: hash, size, and the probes every family shares
// (blank, the corner colour, the share of bright pixels).
const DRAW_AND_PROBE = `
  const [family, input, ms, done] = arguments;
  (async () => {
    const f = await window.__lumarroTest.drawFrame(family, input, ms);
    const bytes = Uint8Array.from(atob(f.png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(f.w, f.h);
    const ctx = canvas.getContext("2d");
    ctx.drawImage(bitmap, 0, 0);
    const px = ctx.getImageData(0, 0, f.w, f.h).data;
    let blank = true, bright = 0, seen = 0;
    for (let i = 0; i < px.length; i += 4) {
      if (blank && (px[i] !== px[0] || px[i + 1] !== px[1] || px[i + 2] !== px[2] || px[i + 3] !== px[3])) blank = false;
      if (i % 64 === 0) { seen++; if (px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200) bright++; }
    }
    done({ w: f.w, h: f.h, sha256: f.sha256, png: f.png, bitmap: [bitmap.width, bitmap.height],
           blank, corner: [px[0], px[1], px[2]], bright: bright / seen });
  })().catch((e) => done({ error: String(e) }));`;

const hex = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));
const near = (a, b, d = 3) => a.every((v, i) => Math.abs(v - b[i]) <= d);

async function drawProbed(session, family, input, ms) {
  const r = await run(session, DRAW_AND_PROBE, [family, input, ms]);
  if (r.error) throw new Error(`${family} at ${ms} ms: ${r.error}`);
  return r;
}

// The drawing families with their inputs, the times drawn (repeats and out of order) and their probes.
// A card's inputs are its key, as the runner stored it.
const FAMILIES = [
  {
    family: "card",
    variants: (key) => [
      { name: "statement on plain", input: key },
      {
        name: "scramble on grain",
        input: {
          ...key,
          entrance: "scramble",
          backdrop: "grain",
          shotMs: CARD_MS,
        },
      },
      {
        name: "statement on shapes",
        input: { ...key, backdrop: "shapes", shotMs: CARD_MS },
      },
    ],
    times: [900, 300, 1200, 900, 300, 1200],
    probes: (frame, ms, variant) => {
      // The text is on screen from its entrance until the exit.
      assert(
        frame.bright > 0.003,
        `${variant.name} at ${ms} ms: no text (${frame.bright})`,
      );
      if (variant.input.backdrop === "plain")
        assert(near(frame.corner, hex(BG)), `corner ${frame.corner}`);
    },
    after: async (session, variant) => {
      if (variant.input.backdrop !== "plain") return;
      // After the exit only the background is left.
      const end = await drawProbed(session, "card", variant.input, CARD_MS);
      assert(
        end.blank && near(end.corner, hex(BG)),
        `the last frame still shows text: ${JSON.stringify(end.corner)}`,
      );
    },
  },
];

let session;
try {
  session = await w.newSession();
  // Drawing a clip takes longer than a usual script.
  await wd("POST", `/session/${session}/timeouts`, { script: 300000 });
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.redrawClips === "function"
    && typeof window.__lumarroTest?.drawFrame === "function"`,
    "the test hooks",
  );

  await w.saveProject(session, project);

  let key = null;
  let clip = null;
  await check(
    "a 1600 ms card shot becomes an H.264 clip of 1920 × 1080 in 49 frames",
    async () => {
      const r = await run(
        session,
        `
      const [id, done] = arguments;
      (async () => {
        await window.__lumarroTest.openProject(id);
        return window.__lumarroTest.redrawClips();
      })().then(done, (e) => done({ error: String(e) }));`,
        [project.id],
      );
      assert(!r.error, r.error);
      assert(
        r.failed.length === 0 && r.warnings.length === 0,
        JSON.stringify([r.failed, r.warnings]),
      );
      const record = r.project.scenes[0].shots[0].cardClip;
      assert(
        record?.path && fs.existsSync(record.path),
        `no clip: ${JSON.stringify(record)}`,
      );
      clip = record.path;
      key = JSON.parse(record.key);
      assert(
        key.clipMs === CARD_MS && key.exitAt === 1070,
        `clip ${key.clipMs} ms, exit ${key.exitAt}`,
      );
      const s = videoStream(clip);
      assert(
        s.codec_name === "h264" && s.width === 1920 && s.height === 1080,
        JSON.stringify(s),
      );
      assert(
        Number(s.nb_read_frames) === Math.ceil((CARD_MS / 1000) * FPS) + 1,
        `frames: ${s.nb_read_frames}`,
      );
      // The record was saved with the project.
      const saved = await w.invoke(session, "project_load", { id: project.id });
      assert(
        saved.scenes[0].shots[0].cardClip?.path === clip,
        "the record is not saved",
      );
    },
  );

  await check(
    "the clip matches the frames the page draws (PSNR at least 35 dB)",
    async () => {
      assert(key && clip, "no clip was made");
      const frames = path.join(scratch, "page-frames");
      fs.mkdirSync(frames, { recursive: true });
      const count = Math.ceil((key.clipMs / 1000) * FPS) + 1;
      for (let i = 0; i < count; i++) {
        const f = await run(
          session,
          `
        const [input, ms, done] = arguments;
        window.__lumarroTest.drawFrame("card", input, ms).then(done, (e) => done({ error: String(e) }));`,
          [key, (i * 1000) / FPS],
        );
        assert(!f.error, f.error);
        fs.writeFileSync(
          path.join(frames, `${String(i).padStart(3, "0")}.png`),
          Buffer.from(f.png, "base64"),
        );
      }
      fs.copyFileSync(
        path.join(frames, "024.png"),
        path.join(artifacts, "drawing-card-800ms.png"),
      );
      const psnr = psnrAgainstFrames(clip, path.join(frames, "%03d.png"), FPS);
      console.log(`# PSNR of the clip against the page's frames: ${psnr} dB`);
      assert(psnr >= 35, `PSNR ${psnr} dB`);
    },
  );

  for (const row of FAMILIES) {
    await check(
      `${row.family} frames: equal times give equal hashes in any order, none blank, probes hold`,
      async () => {
        assert(key, "no card key to draw from");
        for (const variant of row.variants(key)) {
          const byTime = new Map();
          for (const ms of row.times) {
            const frame = await drawProbed(
              session,
              row.family,
              variant.input,
              ms,
            );
            assert(
              frame.w === 1920 &&
                frame.h === 1080 &&
                frame.bitmap.join() === "1920,1080",
              `size ${frame.w}×${frame.h}`,
            );
            assert(!frame.blank, `${variant.name} at ${ms} ms is blank`);
            const first = byTime.get(ms);
            if (first)
              assert(
                first === frame.sha256,
                `${variant.name} at ${ms} ms drew differently the second time`,
              );
            else byTime.set(ms, frame.sha256);
            row.probes(frame, ms, variant);
          }
          assert(
            new Set(byTime.values()).size === byTime.size,
            `${variant.name}: different times drew the same frame`,
          );
          await row.after?.(session, variant);
        }
      },
    );
  }
} catch (e) {
  w.fail("the drawing run", e);
}
await w.finish();

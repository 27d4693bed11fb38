// Atmospheres in the real window (WebKitGTK under Xvfb), through the page's test hooks and the Export MP4 dialog:
//   node tests/window/atmos_e2e.mjs <lumarro binary> <artifact folder>
// A still picture shot carries heavy rain. The runner draws the rain loop through the real commands (a WebM of
// 90 frames with alpha under "atmos1|rain|1920x1080|30|3000"), and the exported video shows the loop over the
// picture: its frame matches the picture with the loop's frame laid over it, and not the bare picture. Then the
// shot's Atmosphere editor, opened from its card on the Visuals stage, changes the kind, strength and mirror, and
// gives the shot back to the automatic choice; the stored project follows.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {
  alphaMode,
  assert,
  frameOf,
  psnrOfPictures,
  startWindowRun,
  videoStream,
} from "./harness.mjs";

const w = await startWindowRun();
const { scratch, run, waitFor, artifacts, driver, sync } = w;

const FPS = 30;
const SHOT_MS = 3000;

const project = {
  id: "drawing-atmos",
  title: "Rain over a picture",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-image",
  script: "",
  cardBackground: "#101018",
  scenes: [],
};

const ff = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);

/** The picture with frame `index` of the transparent loop laid over it (both at time 0), as the render lays it. */
function overlaid(picture, loop, index, out) {
  ff(
    "-i",
    picture,
    "-c:v",
    "libvpx-vp9",
    "-i",
    loop,
    "-filter_complex",
    `[1:v]select=eq(n\\,${index}),setpts=PTS-STARTPTS,format=rgba[a];[0:v][a]overlay=format=auto`,
    "-frames:v",
    "1",
    out,
  );
  return out;
}

let session;
let loop = null;
let picture = null;
try {
  session = await w.newSession();
  await w.wd("POST", `/session/${session}/timeouts`, { script: 300000 });
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.redrawClips === "function"`,
    "the test hooks",
  );
  // The picture lives in the project's own folder, where the page may read it.
  const media = await w.projectMedia(session, project);
  picture = path.join(media, "street.png");
  ff("-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", "1", picture);
  // No narration (so no captions) and no camera move: the frame is the picture and the loop alone.
  project.scenes = [
    {
      id: "scene_1",
      index: 0,
      narration: "",
      visualPrompt: "",
      durationMs: SHOT_MS,
      shots: [
        {
          id: "shot_1",
          footage: "ai-image",
          weight: 1,
          visualPrompt: "a wet street",
          visual: { kind: "image", source: "ai", path: picture },
          animation: { kenBurns: { enabled: false } },
          atmos: { kind: "rain", strength: "heavy", flip: false, why: "" },
          atmosBy: "user",
        },
      ],
    },
  ];
  await w.saveProject(session, project);
  await w.openProject(session, project.id);

  await w.check(
    "the runner draws the rain loop: a WebM of 1920 × 1080 in 90 frames with alpha",
    async () => {
      const r = await run(
        session,
        `const done = arguments[0];
      window.__lumarroTest.redrawClips().then(done, (e) => done({ error: String(e) }));`,
      );
      assert(!r.error, r.error);
      assert(
        r.failed.length === 0 && r.warnings.length === 0,
        JSON.stringify([r.failed, r.warnings]),
      );
      const record = r.project.atmosClips?.rain;
      assert(
        record?.key === "atmos1|rain|1920x1080|30|3000",
        JSON.stringify(r.project.atmosClips),
      );
      assert(
        fs.existsSync(record.path) &&
          path.basename(record.path).includes("atmos-rain"),
        record.path,
      );
      loop = record.path;
      const s = videoStream(loop);
      assert(
        /vp[89]/.test(s.codec_name) && s.width === 1920 && s.height === 1080,
        JSON.stringify(s),
      );
      assert(Number(s.nb_read_frames) === 90, `${s.nb_read_frames} frames`);
      assert(String(alphaMode(loop)) === "1", `alpha_mode ${alphaMode(loop)}`);
    },
  );

  await w.check(
    "the exported shot shows the rain over its picture (PSNR against picture and loop ≥ 32 dB)",
    async () => {
      assert(loop, "no loop was drawn");
      session = await w.openStage(session, project.id, "timeline");
      const exported = await w.exportMp4(session, "rain");
      const dir = path.join(scratch, "atmos-frames");
      fs.mkdirSync(dir, { recursive: true });
      // The middle of the shot; the shot starts the video, so the loop starts with it.
      const index = 45;
      const frame = frameOf(exported, index, path.join(dir, "export.png"));
      fs.copyFileSync(frame, path.join(artifacts, "export-atmos-frame.png"));
      const withRain = Math.max(
        ...[index - 1, index, index + 1].map((k) =>
          psnrOfPictures(
            overlaid(picture, loop, k, path.join(dir, `rain-${k}.png`)),
            frame,
          ),
        ),
      );
      const bare = psnrOfPictures(picture, frame);
      console.log(
        `# PSNR of the exported frame: ${withRain} dB against picture and rain, ${bare} dB against the picture`,
      );
      assert(
        withRain >= 32 && bare <= withRain - 3,
        `PSNR ${withRain} / ${bare} dB`,
      );
    },
  );

  await w.check(
    "the Atmosphere editor chooses the kind, strength and mirror as the user's, and Automatic places it again",
    async () => {
      const atmosNow = () =>
        sync(
          session,
          `const s = window.__lumarroTest.openProjectNow().scenes[0].shots[0];
          return { atmos: s.atmos ?? null, by: s.atmosBy ?? null };`,
        );
      session = await w.openStage(session, project.id, "visuals");
      await driver.click(
        session,
        '[data-visuals-scene="1"] [data-editor="atmos"]',
      );
      await waitFor(
        session,
        `return document.querySelector('[data-atmos="rain"]')?.checked === true`,
        "rain chosen",
      );
      // The street prompt suits rain: it is dotted with why.
      assert(
        await sync(
          session,
          `return document.querySelector('[data-atmos="rain"]').closest("label").textContent.includes("“wet” in the picture")`,
        ),
        "rain's why",
      );
      await driver.click(session, '[data-atmos="leaves"]');
      await waitFor(
        session,
        `return document.querySelector('[data-flip="yes"]') !== null`,
        "the mirror",
      );
      await driver.click(session, '[data-strength="light"] button');
      await driver.click(session, '[data-flip="yes"] button');
      await waitFor(
        session,
        `const a = window.__lumarroTest.openProjectNow().scenes[0].shots[0].atmos;
        return a.kind === "leaves" && a.strength === "light" && a.flip === true`,
        "falling leaves, light, blown left",
      );
      const file = path.join(
        scratch,
        "data",
        "com.lumarro.app",
        "projects",
        project.id,
        "project.json",
      );
      const end = Date.now() + w.patience(15000);
      const stored = () =>
        JSON.parse(fs.readFileSync(file, "utf8")).scenes[0].shots[0];
      while (stored().atmos?.flip !== true && Date.now() < end)
        await new Promise((r) => setTimeout(r, 200));
      assert(
        stored().atmos.flip === true && stored().atmosBy === "user",
        JSON.stringify(stored().atmos),
      );
      await w.looksFinished(session, "visuals-atmos-editor");
      await driver.click(session, '[data-atmos="none"]');
      await waitFor(
        session,
        `return window.__lumarroTest.openProjectNow().scenes[0].shots[0].atmos === undefined`,
        "none",
      );
      await driver.click(session, "#atmos-automatic");
      await waitFor(
        session,
        `return window.__lumarroTest.openProjectNow().scenes[0].shots[0].atmosBy === undefined`,
        "automatic",
      );
      const auto = await atmosNow();
      assert(auto.by === null, JSON.stringify(auto));
      await driver.click(session, "#shot-editor-done");
    },
  );
} catch (e) {
  w.fail("the atmosphere run", e);
}
await w.finish();

// Opening hooks, photo treatments and drawn wipes in the real window (WebKitGTK under Xvfb), through
// the page's test hooks and the Export MP4 dialog:
//   node tests/window/hooks_e2e.mjs <lumarro binary> <artifact folder>
// A project opens with a statement hook over its first picture, which is drawn as a sketch; its
// second shot is a headline treatment reached by an ink wipe. The runner draws the hook (121 PNG
// frames), the treatments (JPEG frames) and the wipe (a WebM with alpha) through the real commands;
// the exported video opens with the drawn hook, draws the sketch after it and ends on the drawn
// headline.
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
const { scratch, run, waitFor, artifacts } = w;
/** A named check that also prints how long it took. */
const check = async (name, fn) => {
  const start = Date.now();
  await w.check(name, fn);
  console.log(`# ${((Date.now() - start) / 1000).toFixed(1)} s`);
};

const FPS = 30;
const SHOT_MS = 3000;

const project = {
  id: "drawing-hooks",
  title: "A hook, a treatment and a wipe",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-image",
  script: "",
  cardBackground: "#101018",
  scenes: [],
};

const scene = (n, shot) => ({
  id: `scene_${n}`,
  index: n - 1,
  narration: "They waited forty years for the river to come back.",
  visualPrompt: "",
  durationMs: SHOT_MS,
  shots: [
    {
      id: `shot_${n}`,
      footage: "ai-image",
      weight: 1,
      visualPrompt: "",
      ...shot,
    },
  ],
});

const ff = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
let session;
let drawn = null;
try {
  session = await w.newSession();
  await w.wd("POST", `/session/${session}/timeouts`, { script: 300000 });
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.redrawClips === "function"`,
    "the test hooks",
  );
  // The pictures live in the project's own folder, where the page may read them.
  await w.saveProject(session, project);
  const renderPath = await w.invoke(session, "project_render_path", {
    id: project.id,
    name: "probe",
  });
  const media = path.join(path.dirname(path.dirname(renderPath)), "media");
  fs.mkdirSync(media, { recursive: true });
  const first = path.join(media, "river.png");
  const second = path.join(media, "valley.png");
  ff("-f", "lavfi", "-i", "testsrc2=size=1280x720", "-frames:v", "1", first);
  ff(
    "-f",
    "lavfi",
    "-i",
    "smptehdbars=size=1280x720",
    "-frames:v",
    "1",
    second,
  );
  project.scenes = [
    scene(1, {
      visual: { kind: "image", source: "ai", path: first },
      hook: {
        style: "statement",
        lead: "They waited",
        punch: "Forty years",
        sub: "for the river",
      },
      photoTreatment: { kind: "sketch-reveal" },
    }),
    scene(2, {
      visual: { kind: "image", source: "ai", path: second },
      photoTreatment: {
        kind: "headline",
        text: "The river came back",
        kicker: "News",
      },
      transition: "ink",
    }),
  ];
  await w.saveProject(session, project);
  const opened = await run(
    session,
    `const [id, done] = arguments;
    window.__lumarroTest.openProject(id).then(() => done({}), (e) => done({ error: String(e) }));`,
    [project.id],
  );
  assert(!opened.error, opened.error);

  await check(
    "the runner draws the hook, the treatment and the ink wipe through the real commands",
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
      const [a, b] = r.project.scenes.map((s) => s.shots[0]);
      drawn = {
        hook: a.hookClip?.path,
        treatment: b.treatmentClip?.path,
        sketch: a.treatmentClip?.path,
        wipe: r.project.doodleClips?.ink?.path,
      };
      for (const file of Object.values(drawn))
        assert(file && fs.existsSync(file), JSON.stringify(drawn));
      assert(
        path.basename(drawn.hook).includes("scene_1__shot_1_hook"),
        drawn.hook,
      );
      assert(
        path.basename(drawn.treatment).includes("shot_2_photo"),
        drawn.treatment,
      );
      assert(
        path.basename(drawn.sketch).includes("shot_1_photo"),
        drawn.sketch,
      );
      assert(path.basename(drawn.wipe).includes("doodle-ink"), drawn.wipe);
      assert(
        JSON.parse(a.hookClip.key).punch === "Forty years",
        a.hookClip.key,
      );
      assert(
        r.project.doodleClips.ink.key === "doodle2|ink|960x540|30|800|#111118",
        r.project.doodleClips.ink.key,
      );
    },
  );

  await check(
    "the hook is 121 frames and each treatment 91 frames of H.264 at 1920 × 1080; the wipe a WebM of 24 frames with alpha",
    async () => {
      assert(drawn, "nothing was drawn");
      for (const [file, frames] of [
        [drawn.hook, 121],
        [drawn.treatment, Math.ceil((SHOT_MS / 1000) * FPS) + 1],
        [drawn.sketch, Math.ceil((SHOT_MS / 1000) * FPS) + 1],
      ]) {
        const s = videoStream(file);
        assert(
          s.codec_name === "h264" && s.width === 1920 && s.height === 1080,
          JSON.stringify(s),
        );
        assert(
          Number(s.nb_read_frames) === frames,
          `${path.basename(file)}: ${s.nb_read_frames} frames`,
        );
      }
      const s = videoStream(drawn.wipe);
      assert(
        /vp[89]/.test(s.codec_name) && s.width === 960 && s.height === 540,
        JSON.stringify(s),
      );
      assert(
        Number(s.nb_read_frames) === 24,
        `wipe: ${s.nb_read_frames} frames`,
      );
      assert(
        String(alphaMode(drawn.wipe)) === "1",
        `alpha_mode ${alphaMode(drawn.wipe)}`,
      );
    },
  );

  await check(
    "the exported video opens with the drawn hook, draws the sketch after it and ends on the drawn treatment (PSNR ≥ 30 dB)",
    async () => {
      assert(drawn, "nothing was drawn");
      session = await w.openStage(session, project.id, "timeline");
      const exported = await w.exportMp4(session, "hooked");
      const frames = Number(videoStream(exported).nb_read_frames);
      const dir = path.join(scratch, "frames");
      fs.mkdirSync(dir, { recursive: true });
      // Two seconds into the hook: the punch has landed and settled.
      const hookPsnr = psnrOfPictures(
        frameOf(drawn.hook, 60, path.join(dir, "hook.png")),
        frameOf(exported, 60, path.join(dir, "export-hook.png")),
      );
      // The last frame: the treatment's words have left, its picture holds.
      const lastPsnr = psnrOfPictures(
        frameOf(drawn.treatment, 90, path.join(dir, "treatment.png")),
        frameOf(exported, frames - 1, path.join(dir, "export-end.png")),
      );
      // Half way into the first shot, after the hook's four seconds: the tool is drawing the sketch.
      const sketchPsnr = psnrOfPictures(
        frameOf(drawn.sketch, 45, path.join(dir, "sketch.png")),
        frameOf(exported, 4 * FPS + 45, path.join(dir, "export-sketch.png")),
      );
      for (const name of ["hook", "sketch"])
        fs.copyFileSync(
          path.join(dir, `export-${name}.png`),
          path.join(artifacts, `export-${name}-frame.png`),
        );
      console.log(
        `# PSNR of the exported hook: ${hookPsnr} dB; of the sketch: ${sketchPsnr} dB; of the treatment's end: ${lastPsnr} dB`,
      );
      assert(
        hookPsnr >= 30 && sketchPsnr >= 30 && lastPsnr >= 30,
        `PSNR ${hookPsnr} / ${sketchPsnr} / ${lastPsnr} dB`,
      );
    },
  );
} catch (e) {
  w.fail("the hooks run", e);
}
await w.finish();

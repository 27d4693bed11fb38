// Words and marks over a picture in the real window (WebKitGTK under Xvfb), through the page's test
// hooks and the Export MP4 dialog:
//   node tests/window/marks_e2e.mjs <lumarro binary> <artifact folder>
// One picture shot carries a key word said at 600 ms. The runner draws it through the real commands
// into a transparent WebM of 13 frames stored under "{shotId}_mkm1", in an even rectangle inside the
// frame; the exported video shows the drawn word over the picture in that rectangle.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {
  assert,
  frameOf,
  psnrOfPictures,
  startWindowRun,
  videoStream,
} from "./harness.mjs";

const w = await startWindowRun();
const { scratch, run, waitFor, check, artifacts } = w;

const FPS = 30;
const SHOT_MS = 3000;
const W = 1920;
const H = 1080;
const ff = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);

const NARRATION = "It was never the same again.";
const words = NARRATION.split(" ").map((word, i) => ({
  word,
  startMs: i * 300,
  endMs: i * 300 + 250,
}));
const MARK = { id: "m1", kind: "word", word: 2, text: "never", at: [0.5, 0.3] };

const project = {
  id: "drawing-marks",
  title: "A key word over a picture",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-image",
  script: "",
  cardBackground: "#101018",
  // Captions stay off so the exported frame shows the picture and the mark alone.
  caption: { enabled: false, position: "bottom", highlight: "#8b5cf6" },
  scenes: [],
};

let session;
let clip = null;
let rect = null;
try {
  session = await w.newSession();
  await w.wd("POST", `/session/${session}/timeouts`, { script: 300000 });
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.redrawClips === "function"`,
    "the test hooks",
  );
  // The picture lives in the project's own folder, where the page may read it: a plain dark grey,
  // still (the camera is off), so the exported frame is the picture with the mark laid over it.
  await w.saveProject(session, project);
  const renderPath = await w.invoke(session, "project_render_path", {
    id: project.id,
    name: "probe",
  });
  const media = path.join(path.dirname(path.dirname(renderPath)), "media");
  fs.mkdirSync(media, { recursive: true });
  const picture = path.join(media, "grey.png");
  ff(
    "-f",
    "lavfi",
    "-i",
    `color=c=0x303030:size=${W}x${H}`,
    "-frames:v",
    "1",
    picture,
  );
  project.scenes = [
    {
      id: "scene_1",
      index: 0,
      narration: NARRATION,
      visualPrompt: "",
      durationMs: SHOT_MS,
      words,
      shots: [
        {
          id: "shot_1",
          footage: "ai-image",
          weight: 1,
          visualPrompt: "",
          visual: { kind: "image", source: "ai", path: picture },
          animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } },
          transition: "none",
          marks: [MARK],
          marksBy: "user",
        },
      ],
    },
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
    "the runner draws the key word into a transparent WebM of 13 frames in an even rectangle inside the frame",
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
      const mark = r.project.scenes[0].shots[0].marks[0];
      clip = mark.clip?.path;
      assert(clip && fs.existsSync(clip), JSON.stringify(mark));
      assert(
        path.basename(clip).includes("shot_1_mkm1") && clip.endsWith(".webm"),
        clip,
      );
      rect = JSON.parse(mark.clip.key).rect;
      assert(
        rect.w % 2 === 0 &&
          rect.h % 2 === 0 &&
          rect.x >= 0 &&
          rect.y >= 0 &&
          rect.x + rect.w <= W &&
          rect.y + rect.h <= H,
        JSON.stringify(rect),
      );
      const s = videoStream(clip);
      assert(
        /vp[89]/.test(s.codec_name) &&
          s.width === rect.w &&
          s.height === rect.h,
        JSON.stringify(s),
      );
      assert(Number(s.nb_read_frames) === 13, `frames: ${s.nb_read_frames}`);
    },
  );

  await check(
    "the exported video shows the drawn word over the picture (PSNR at least 30 dB in its rectangle)",
    async () => {
      assert(clip && rect, "nothing was drawn");
      session = await w.openProjectStage(session, project.id, "timeline");
      const exported = await w.exportMp4(session, "marked");
      const dir = path.join(scratch, "frames");
      fs.mkdirSync(dir, { recursive: true });
      // 1.2 s in: the word came on at 600 ms and has finished drawing (400 ms); it shows until 2.3 s.
      const full = frameOf(
        exported,
        Math.round(1.2 * FPS),
        path.join(dir, "export.png"),
      );
      fs.copyFileSync(full, path.join(artifacts, "export-marks-frame.png"));
      const shown = path.join(dir, "export-rect.png");
      ff(
        "-i",
        full,
        "-vf",
        `crop=${rect.w}:${rect.h}:${rect.x}:${rect.y}`,
        shown,
      );
      // The clip's last frame over the same grey (decoded with its alpha).
      const drawn = path.join(dir, "drawn.png");
      ff(
        "-f",
        "lavfi",
        "-i",
        `color=c=0x303030:size=${rect.w}x${rect.h}`,
        "-c:v",
        "libvpx-vp9",
        "-i",
        clip,
        "-filter_complex",
        "[1:v]select=eq(n\\,12),setpts=PTS-STARTPTS[m];[0:v][m]overlay=format=auto",
        "-frames:v",
        "1",
        drawn,
      );
      const psnr = psnrOfPictures(drawn, shown);
      console.log(
        `# PSNR of the exported mark against its drawn clip: ${psnr} dB`,
      );
      assert(psnr >= 30, `PSNR ${psnr} dB`);
      // Outside its rectangle the picture is untouched.
      const corner = path.join(dir, "corner.png");
      ff("-i", full, "-vf", "crop=200:120:20:20", corner);
      const grey = path.join(dir, "grey.png");
      ff(
        "-f",
        "lavfi",
        "-i",
        "color=c=0x303030:size=200x120",
        "-frames:v",
        "1",
        grey,
      );
      const plain = psnrOfPictures(grey, corner);
      assert(plain >= 35, `corner PSNR ${plain} dB`);
    },
  );
} catch (e) {
  w.fail("the marks run", e);
}
await w.finish();

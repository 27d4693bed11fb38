// The cartoon host in the real window (WebKitGTK under Xvfb), through the page's test hooks:
//   node tests/window/host_e2e.mjs <lumarro binary> <artifact folder>
// A scene with its host on becomes a transparent clip through the runner and the real commands:
// the voice is read by `avatar_voice` from a real recording, the frames go through `graphic_frame`
// and `graphic_finish` encodes them as VP9 with alpha in an even box, one frame per frame time.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { assert, startWindowRun, videoStream } from "./harness.mjs";

const w = await startWindowRun();
const { scratch, wd, run, waitFor, check, artifacts } = w;

const FPS = 30;
const SCENE_MS = 2000;

// Two seconds of voice-like sound: four tone bursts with pauses between them.
const voice = path.join(scratch, "host-voice.wav");
execFileSync("ffmpeg", [
  "-v",
  "error",
  "-y",
  "-f",
  "lavfi",
  "-i",
  `sine=frequency=220:sample_rate=16000:duration=${SCENE_MS / 1000}`,
  "-af",
  "volume='if(lt(mod(t,0.5),0.3),1,0)':eval=frame",
  voice,
]);

const words = [
  ["Hello", 0, 300],
  ["there,", 500, 800],
  ["look", 1000, 1300],
  ["here.", 1500, 1800],
].map(([word, startMs, endMs]) => ({ word, startMs, endMs }));

const project = {
  id: "drawing-host",
  title: "A talking host",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-image",
  script: "",
  host: { characterId: "anchor", place: "corner" },
  scenes: [
    {
      id: "scene_1",
      index: 0,
      narration: words.map((x) => x.word).join(" "),
      visualPrompt: "",
      durationMs: SCENE_MS,
      audio: { path: voice, durationMs: SCENE_MS, sourceInMs: 0 },
      words,
      host: {
        on: true,
        beats: [{ word: 0, pose: "wave", mood: "happy" }],
        by: "director",
      },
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
  await w.saveProject(session, project);
  const opened = await run(
    session,
    `const [id, done] = arguments;
    window.__lumarroTest.openProject(id).then(() => done({}), (e) => done({ error: String(e) }));`,
    [project.id],
  );
  assert(!opened.error, opened.error);

  // A corner host in a 16:9 frame: 36 % of 1080 rounded to even, and 780 art units of that scale.
  const [boxW, boxH] = [446, 388];
  const frames = Math.ceil((SCENE_MS / 1000) * FPS) + 1;
  await check(
    `a scene's host becomes a VP9 clip with alpha of ${boxW} × ${boxH} in ${frames} frames, its voice read`,
    async () => {
      const r = await run(
        session,
        `const done = arguments[0];
        window.__lumarroTest.redrawClips().then(done, (e) => done({ error: String(e) }));`,
      );
      assert(!r.error, r.error);
      // No fallback warning: the recording was read by the native side.
      assert(
        r.failed.length === 0 && r.warnings.length === 0,
        JSON.stringify([r.failed, r.warnings]),
      );
      const clip = r.project.scenes[0].hostClip;
      assert(clip?.path && fs.existsSync(clip.path), JSON.stringify(clip));
      assert(
        path.basename(clip.path).startsWith("scene_1__host") &&
          clip.path.endsWith(".webm"),
        clip.path,
      );
      assert(JSON.parse(clip.key).v === 7, clip.key);
      const probe = JSON.parse(
        execFileSync("ffprobe", [
          "-v",
          "error",
          "-select_streams",
          "v:0",
          "-show_entries",
          "stream=codec_name,width,height:stream_tags=alpha_mode",
          "-of",
          "json",
          clip.path,
        ]).toString(),
      ).streams[0];
      assert(
        probe.codec_name === "vp9" && probe.tags?.alpha_mode === "1",
        JSON.stringify(probe),
      );
      assert(
        probe.width === boxW && probe.height === boxH,
        JSON.stringify(probe),
      );
      const s = videoStream(clip.path);
      assert(
        Number(s.nb_read_frames) === frames,
        `frames: ${s.nb_read_frames}`,
      );
      // The middle frame, decoded with its alpha, for the record.
      execFileSync("ffmpeg", [
        "-v",
        "error",
        "-y",
        "-c:v",
        "libvpx-vp9",
        "-i",
        clip.path,
        "-vf",
        `select=eq(n\\,${Math.floor(frames / 2)})`,
        "-frames:v",
        "1",
        path.join(artifacts, "host-middle.png"),
      ]);
      const saved = await w.invoke(session, "project_load", { id: project.id });
      assert(
        saved.scenes[0].hostClip?.path === clip.path,
        JSON.stringify(saved.scenes[0].hostClip),
      );
    },
  );
} catch (e) {
  w.fail("the host run", e);
}
await w.finish();

// Cartoon figures in the real window (WebKitGTK under Xvfb), through the page's test hooks:
//   node tests/window/figures_e2e.mjs <lumarro binary> <artifact folder>
// One application start. A stick-figure shot becomes a clip through `renderGraphic` (an H.264 MP4 with
// its frame count and arrival signature), an empty scene is refused with its sentence, and an exported
// figures shot shows its drawn clip. The host checks share this start (see the section at the end): a host clip is
// made through the real commands, and an export shows it in its box.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {
  assert,
  psnrOfPictures,
  startWindowRun,
  videoStream,
} from "./harness.mjs";

const w = await startWindowRun();
const { scratch, wd, run, waitFor, check, artifacts } = w;

const FPS = 30;
const SHOT_MS = 3000;

const figures = {
  groups: [{ who: "soldier", count: 3, mood: "happy" }],
  objects: [{ name: "tank-ww2", motion: "drive" }],
  labels: [{ text: "The tank", points: "tank-ww2" }],
};

const scene = (id, narration, shot) => ({
  id,
  index: Number(id.slice(-1)) - 1,
  narration,
  visualPrompt: "",
  durationMs: SHOT_MS,
  shots: [{ weight: 1, visualPrompt: "", ...shot }],
});

const project = {
  id: "drawing-figures",
  title: "Stick figures",
  schemaVersion: 1,
  aspectRatio: "16:9",
  fps: FPS,
  sourceMode: "ai-director",
  script: "",
  scenes: [
    scene("scene_1", "Three soldiers stood by the tank.", {
      id: "figures_1",
      footage: "figures",
      figures,
    }),
    scene("scene_2", "Nothing here.", {
      id: "figures_2",
      footage: "figures",
      figures: { groups: [], objects: [] },
    }),
  ],
};

const RENDER = `
  const [sceneId, shotId, done] = arguments;
  window.__lumarroTest.renderGraphic(sceneId, shotId).then((v) => done({ v }), (e) => done({ error: String(e) }));`;

let session;
try {
  session = await w.newSession();
  await wd("POST", `/session/${session}/timeouts`, { script: 300000 });
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.renderGraphic === "function"`,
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

  // ---- Stick-figure scenes ----
  const frames = Math.ceil((SHOT_MS / 1000) * FPS) + 1;
  await check(
    `a ${SHOT_MS} ms figures shot becomes an H.264 MP4 of 1920 × 1080 in ${frames} frames with its arrival signature`,
    async () => {
      // Opening the project starts the clip runner on its pending shots: let it end first, so that its
      // drawing of this shot does not run beside the one asked for here.
      const idle = await run(
        session,
        `const done = arguments[0];
        window.__lumarroTest.redrawClips().then(() => done({}), (e) => done({ error: String(e) }));`,
      );
      assert(!idle.error, idle.error);
      const r = await run(session, RENDER, ["scene_1", "figures_1"]);
      assert(!r.error, r.error);
      assert(
        r.v.source === "graphic" &&
          r.v.path.endsWith(".mp4") &&
          fs.existsSync(r.v.path),
        JSON.stringify(r.v),
      );
      assert(
        typeof r.v.arriveSig === "string" && r.v.arriveSig.length > 0,
        `arriveSig ${r.v.arriveSig}`,
      );
      const s = videoStream(r.v.path);
      assert(
        s.codec_name === "h264" && s.width === 1920 && s.height === 1080,
        JSON.stringify(s),
      );
      assert(
        Number(s.nb_read_frames) === frames,
        `frames: ${s.nb_read_frames}`,
      );
    },
  );

  await check(
    'an empty scene is refused with "This stick-figure scene has nothing to draw."',
    async () => {
      const r = await run(session, RENDER, ["scene_2", "figures_2"]);
      assert(
        r.error === "Error: This stick-figure scene has nothing to draw.",
        JSON.stringify(r),
      );
    },
  );

  await check(
    "an exported figures shot shows its drawn clip (PSNR at least 35 dB in the middle of the shot)",
    async () => {
      const exportProject = {
        ...project,
        id: "export-drawn-figures",
        scenes: [project.scenes[0]],
      };
      await w.saveProject(session, exportProject);
      session = await w.openStage(session, exportProject.id, "timeline");
      // The clip runner draws the shot before the export needs it.
      const runner = await run(
        session,
        `const done = arguments[0];
        window.__lumarroTest.redrawClips().then(done, (e) => done({ error: String(e) }));`,
      );
      assert(
        !runner.error && runner.failed.length === 0,
        JSON.stringify([runner.error, runner.failed, runner.warnings]),
      );
      const exported = await w.exportMp4(session, "figures");
      const saved = await w.invoke(session, "project_load", {
        id: exportProject.id,
      });
      w.exportShowsClip({
        clip: saved.scenes[0].shots[0].visual?.path,
        exported,
        index: Math.round((SHOT_MS / 2000) * FPS),
        name: "figures",
      });
    },
  );

  // ---- Host ----
  // A scene with its host on becomes a transparent clip through the runner and the real commands:
  // the voice is read by `avatar_voice` from a real recording, the frames go through
  // `graphic_frame` and `graphic_finish` encodes them as VP9 with alpha in an even box.
  {
    const HOST_MS = 2000;
    // Two seconds of voice-like sound: four tone bursts with pauses between them.
    const voice = path.join(scratch, "host-voice.wav");
    execFileSync("ffmpeg", [
      "-v",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      `sine=frequency=220:sample_rate=16000:duration=${HOST_MS / 1000}`,
      "-af",
      "volume='if(lt(mod(t,0.5),0.3),1,0)':eval=frame",
      voice,
    ]);
    const backdrop = path.join(scratch, "host-backdrop.png");
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x2a6f97:size=1920x1080",
      "-frames:v", "1", backdrop]);
    const words = [
      ["Hello", 0, 300],
      ["there,", 500, 800],
      ["look", 1000, 1300],
      ["here.", 1500, 1800],
    ].map(([word, startMs, endMs]) => ({ word, startMs, endMs }));
    const hostProject = {
      id: "drawing-host",
      title: "A talking host",
      schemaVersion: 1,
      aspectRatio: "16:9",
      fps: FPS,
      sourceMode: "ai-image",
      script: "",
      host: { characterId: "anchor", place: "corner" },
      // No captions over the host, so that the exported corner shows the host alone.
      caption: { enabled: false },
      scenes: [
        {
          id: "scene_1",
          index: 0,
          narration: words.map((x) => x.word).join(" "),
          visualPrompt: "",
          durationMs: HOST_MS,
          // A plain blue picture behind the host.
          visual: { kind: "image", source: "upload", path: backdrop },
          animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } },
          audio: { path: voice, durationMs: HOST_MS, sourceInMs: 0 },
          words,
          host: {
            on: true,
            beats: [{ word: 0, pose: "wave", mood: "happy" }],
            by: "director",
          },
        },
      ],
    };
    // A corner host in a 16:9 frame: 36 % of 1080 rounded to even, and 780 art units of that scale.
    const [boxW, boxH] = [446, 388];
    const frames = Math.ceil((HOST_MS / 1000) * FPS) + 1;
    await check(
      `a scene's host becomes a VP9 clip with alpha of ${boxW} × ${boxH} in ${frames} frames, its voice read`,
      async () => {
        await w.saveProject(session, hostProject);
        const r = await run(
          session,
          `const [id, done] = arguments;
          window.__lumarroTest.openProject(id).then(() => window.__lumarroTest.redrawClips())
            .then(done, (e) => done({ error: String(e) }));`,
          [hostProject.id],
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
          probe.codec_name === "vp9" &&
            probe.tags?.alpha_mode === "1" &&
            probe.width === boxW &&
            probe.height === boxH,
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
        const saved = await w.invoke(session, "project_load", {
          id: hostProject.id,
        });
        assert(
          saved.scenes[0].hostClip?.path === clip.path,
          JSON.stringify(saved.scenes[0].hostClip),
        );
      },
    );

    // The export lays the host clip over its scene in the corner box: the exported corner matches the clip's
    // frame put over the picture, and not the bare picture.
    await check("an exported scene shows its host in the corner box (PSNR of the box against the clip over the picture)", async () => {
      session = await w.openStage(session, hostProject.id, "timeline");
      const out = await w.exportMp4(session, "host");
      const clip = (await w.invoke(session, "project_load", { id: hostProject.id })).scenes[0].hostClip.path;
      // The corner box: centred at 87 % across, standing on the bottom edge.
      const x = Math.round(0.87 * 1920 - boxW / 2);
      const y = 1080 - boxH;
      const n = FPS; // one second in, well after the host has faded in
      const dir = path.join(scratch, "host-frames");
      fs.mkdirSync(dir, { recursive: true });
      const crop = `crop=${boxW}:${boxH}:${x}:${y}`;
      const ff = (args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
      ff(["-i", out, "-vf", `select=eq(n\\,${n}),${crop}`, "-vsync", "0", "-frames:v", "1", path.join(dir, "export.png")]);
      ff(["-i", backdrop, "-c:v", "libvpx-vp9", "-i", clip, "-filter_complex",
        `[1:v]select=eq(n\\,${n}),setpts=PTS-STARTPTS[h];[0:v][h]overlay=${x}:${y},${crop}`, "-frames:v", "1", path.join(dir, "composite.png")]);
      ff(["-i", backdrop, "-vf", crop, "-frames:v", "1", path.join(dir, "bare.png")]);
      fs.copyFileSync(path.join(dir, "export.png"), path.join(artifacts, "export-host-corner.png"));
      const withHost = psnrOfPictures(path.join(dir, "composite.png"), path.join(dir, "export.png"));
      const bare = psnrOfPictures(path.join(dir, "bare.png"), path.join(dir, "export.png"));
      console.log(`# PSNR of the exported host box: ${withHost} dB against the clip over the picture, ${bare} dB against the picture`);
      // Sharp outlines over a flat colour lose a little to 4:2:0 colour on the way: 28 dB, far above the bare picture.
      assert(withHost >= 28 && bare < withHost - 6, `PSNR ${withHost} dB with the host, ${bare} dB without`);
    });
  }
} catch (e) {
  w.fail("the figures run", e);
}
await w.finish();

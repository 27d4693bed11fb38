// Words and marks over a picture in the real window (WebKitGTK under Xvfb), through the page's test
// hooks and the Export MP4 dialog:
//   node tests/window/marks_e2e.mjs <lumarro binary> <artifact folder>
// One picture shot carries a key word said at 600 ms. The runner draws it through the real commands
// into a transparent WebM of 13 frames stored under "{shotId}_mkm1", in an even rectangle inside the
// frame; the exported video shows the drawn word over the picture in that rectangle. Then the shot's
// Words & marks and Camera editors, opened from its card on the Visuals stage, edit it (the vision
// service faked on loopback): the stored project changes and the mark is drawn again. A shot stored with 20 marks,
// the most a picture shows, opens with no note, and its editor offers no new mark and says so until one is removed.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {
  assert,
  frameOf,
  psnrOfPictures,
  startWindowRun,
  videoStream,
} from "./harness.mjs";

// The vision service (Groq's chat completions): every picture shows a lamp in its middle.
const vision = { requests: 0 };
const visionServer = http.createServer((req, res) => {
  const chunks = [];
  req.on("data", (c) => chunks.push(c));
  req.on("end", () => {
    vision.requests++;
    const messages =
      JSON.parse(Buffer.concat(chunks).toString("utf8") || "{}").messages ?? [];
    const parts = messages.find((m) => Array.isArray(m.content))?.content ?? [];
    const count = parts.filter((part) => part.type === "image_url").length;
    const pictures = Array.from({ length: count }, (_, n) => ({
      n,
      things: [{ label: "lamp", box_2d: [300, 300, 700, 700] }],
    }));
    const answer = {
      choices: [
        {
          message: { role: "assistant", content: JSON.stringify({ pictures }) },
          finish_reason: "stop",
        },
      ],
      usage: { prompt_tokens: 100, completion_tokens: 20 },
    };
    res
      .writeHead(200, { "content-type": "application/json" })
      .end(JSON.stringify(answer));
  });
});
await new Promise((resolve) => visionServer.listen(0, "127.0.0.1", resolve));

const w = await startWindowRun({
  env: {
    LUMARRO_ENDPOINTS: `groq=http://127.0.0.1:${visionServer.address().port}`,
  },
  cleanup: [() => new Promise((r) => visionServer.close(r))],
});
const { scratch, run, waitFor, check, artifacts, driver, sync } = w;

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
  vision: { provider: "groq", model: "qwen/qwen3.8-27b" },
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
  await w.invoke(session, "keychain_set", {
    key: "GROQ_API_KEY",
    value: "test-key",
  });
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
      session = await w.openStage(session, project.id, "timeline");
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

  const stored = () =>
    JSON.parse(
      fs.readFileSync(
        path.join(
          scratch,
          "data",
          "com.lumarro.app",
          "projects",
          project.id,
          "project.json",
        ),
        "utf8",
      ),
    );
  const shotNow = () =>
    sync(
      session,
      `return window.__lumarroTest.openProjectNow().scenes[0].shots[0]`,
    );
  /** Sets a field's value as the user would (an input or change event React sees). */
  const setValue = (css, value, event = "input") =>
    sync(
      session,
      `const el = document.querySelector(${JSON.stringify(css)});
      Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set.call(el, ${JSON.stringify(value)});
      el.dispatchEvent(new Event(${JSON.stringify(event)}, { bubbles: true })); return null;`,
    );
  const openEditor = async (id) => {
    await driver.click(
      session,
      `[data-visuals-scene="1"] [data-editor="${id}"]`,
    );
    await waitFor(
      session,
      `return document.querySelector('#shot-editor[data-editor-open="${id}"]') !== null`,
      id,
    );
  };

  await check(
    "the Words & marks editor edits the shot's marks: the stored project changes and the mark is drawn again",
    async () => {
      session = await w.openStage(session, project.id, "visuals");
      await openEditor("marks");
      await waitFor(
        session,
        `return document.querySelector('#shot-editor [data-mark="m1"]') !== null`,
        "the mark listed",
      );
      const before = (await shotNow()).marks[0].clip;
      await setValue(
        '[data-mark="m1"] input[aria-label="Words"]',
        "same again.",
      );
      // The mark is drawn again from its new words (the runner redraws what changed).
      await waitFor(
        session,
        `const m = window.__lumarroTest.openProjectNow().scenes[0].shots[0].marks[0];
        return m.text === "same again." && !!m.clip && JSON.parse(m.clip.key).text === "same again."`,
        "the mark drawn again",
        60000,
      );
      const redrawn = (await shotNow()).marks[0].clip;
      assert(
        redrawn.path !== before.path && fs.existsSync(redrawn.path),
        JSON.stringify([before, redrawn]),
      );
      const end = Date.now() + w.patience(15000);
      while (
        stored().scenes[0].shots[0].marks[0].text !== "same again." &&
        Date.now() < end
      )
        await new Promise((r) => setTimeout(r, 200));
      const file = stored().scenes[0].shots[0];
      assert(
        file.marks[0].text === "same again." && file.marksBy === "user",
        JSON.stringify(file.marks),
      );
      // Words not said are listed with their sentence.
      await setValue('[data-mark="m1"] input[aria-label="Words"]', "not here");
      await waitFor(
        session,
        `return [...document.querySelectorAll("[data-mark-problem]")].some((p) =>
          p.textContent === "“not here” is not said while this picture is on screen.")`,
        "the problem",
      );
      // A key word added from the first word of the shot.
      await setValue("#add-mark-kind", "word", "change");
      await waitFor(
        session,
        `return document.querySelector('#add-mark-words [data-word="0"]') !== null`,
        "the words",
      );
      await driver.click(session, '#add-mark-words [data-word="0"]');
      await waitFor(
        session,
        `return window.__lumarroTest.openProjectNow().scenes[0].shots[0].marks.length === 2`,
        "the added mark",
      );
      const added = (await shotNow()).marks[1];
      assert(
        added.kind === "word" &&
          added.word === 0 &&
          added.text === "It was never",
        JSON.stringify(added),
      );
      await w.looksFinished(session, "visuals-marks-editor");
      await driver.click(session, "#marks-clear");
      await waitFor(
        session,
        `return window.__lumarroTest.openProjectNow().scenes[0].shots[0].marks.length === 0`,
        "cleared",
      );
      await driver.click(session, "#marks-automatic");
      await waitFor(
        session,
        `return window.__lumarroTest.openProjectNow().scenes[0].shots[0].marksBy === undefined`,
        "the automatic marks",
      );
      await driver.click(session, "#shot-editor-done");
    },
  );

  await check(
    "the Camera editor finds things through the vision service, aims at a clicked box and moves its End frame",
    async () => {
      await openEditor("camera");
      await driver.click(session, "#camera-look");
      await waitFor(
        session,
        `return document.querySelector('[data-thing="lamp"]') !== null`,
        "the lamp's box",
        30000,
      );
      const found = (await shotNow()).visual;
      assert(
        found.thingsBy === "groq" &&
          found.things[0].label === "lamp" &&
          vision.requests >= 1,
        JSON.stringify(found),
      );
      await driver.click(session, '[data-thing="lamp"]');
      await waitFor(
        session,
        `const k = window.__lumarroTest.openProjectNow().scenes[0].shots[0].animation.kenBurns;
        return k.by === "user" && k.aim === "lamp"`,
        "the move aimed at the lamp",
      );
      // The End frame dragged a tenth of the picture to the left.
      const box = await sync(
        session,
        `const r = document.querySelector("#camera-picture").getBoundingClientRect();
        return [r.width, r.height];`,
      );
      const handle = await sync(
        session,
        `const r = document.querySelector('[data-frame-handle="end"]').getBoundingClientRect();
        return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];`,
      );
      const before = (await shotNow()).animation.kenBurns;
      await w.wd("POST", `/session/${session}/actions`, {
        actions: [
          {
            type: "pointer",
            id: "mouse",
            parameters: { pointerType: "mouse" },
            actions: [
              {
                type: "pointerMove",
                origin: "viewport",
                x: handle[0],
                y: handle[1],
              },
              { type: "pointerDown", button: 0 },
              {
                type: "pointerMove",
                origin: "pointer",
                x: -Math.round(box[0] / 10),
                y: 0,
                duration: 200,
              },
              { type: "pointerUp", button: 0 },
            ],
          },
        ],
      });
      await waitFor(
        session,
        `const k = window.__lumarroTest.openProjectNow().scenes[0].shots[0].animation.kenBurns;
        return k.by === "user" && k.keys === undefined && typeof k.endX === "number"`,
        "the dragged End frame",
      );
      const after = (await shotNow()).animation.kenBurns;
      assert(
        after.endZoom > 1 && after.startZoom === 1 && after.endX < 0.5,
        JSON.stringify([before, after]),
      );
      await w.looksFinished(session, "visuals-camera-editor");
      await driver.click(session, "#shot-editor-done");
    },
  );

  await check(
    "at 20 marks the Words & marks editor offers no new mark and says so; opened again, the shot keeps all 20",
    async () => {
      // The shot stored with 20 key words, the most a picture shows (and what opening keeps, with no note).
      const twenty = Array.from({ length: 20 }, (_, k) => ({
        id: `full${k}`,
        kind: "word",
        word: k % 6,
        text: NARRATION.split(" ")[k % 6],
      }));
      project.scenes[0].shots[0].marks = twenty;
      project.scenes[0].shots[0].marksBy = "user";
      await w.saveProject(session, project);
      session = await w.openStage(session, project.id, "visuals");
      await openEditor("marks");
      await waitFor(
        session,
        `return document.querySelector("#marks-full") !== null`,
        "the sentence of a full shot",
      );
      const full = await sync(
        session,
        `return { text: document.querySelector("#marks-full").textContent,
          off: document.querySelector("#add-mark-kind").disabled,
          listed: document.querySelectorAll("#marks-list [data-mark]").length,
          notes: document.querySelector("[data-open-notes]")?.textContent ?? null }`,
      );
      assert(
        full.text ===
          "A shot holds at most 20 marks. Remove one to add another." &&
          full.off &&
          full.listed === 20 &&
          full.notes === null,
        JSON.stringify(full),
      );
      await w.looksFinished(session, "visuals-marks-full", "#marks-full");
      // Removing one offers adding again.
      await driver.click(session, '[data-mark="full0"] button[aria-label="Remove"]');
      await waitFor(
        session,
        `return document.querySelector("#marks-full") === null && !document.querySelector("#add-mark-kind").disabled`,
        "adding offered again",
      );
      assert(
        (await shotNow()).marks.length === 19,
        "the removed mark is still stored",
      );
      await driver.click(session, "#shot-editor-done");
    },
  );
} catch (e) {
  w.fail("the marks run", e);
}
await w.finish();

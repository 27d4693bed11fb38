// The doodle road in the real window, with no service key:
//   node tests/window/doodle_e2e.mjs <lumarro binary> <artifact folder>
// A doodle video whose boards already have audio and word timings is planned by rule ("Plan the
// boards" with no language model, the wait before its repeated request counted rather than waited),
// the Boards stage lists the pictures to make, says which could not be made with no image key, takes
// the user's own picture for a thing, shows a thing's run time and a note's warning and takes a thing
// off the board; "Draw board" stores the board's clip with its pen sound (both probed with ffprobe),
// and a punctuation-only script in the wizard is refused with its sentence. A stored video whose boards
// are already drawn is reached from the rail on its Timeline: the doodle lanes and side tabs, and a thing
// dragged along its lane lands on the nearest word in project.json; its Boards preview draws a picture
// that is a video from the video's frame, plays, and takes the board's host switch; while its Auto fill is still
// voicing a board its footer says so beside Stop, and once stopped says every board is drawn. A board of 140 things,
// the most a board draws, takes no new thing and says so, and Merge says why it would not merge it with the next.
// Screenshots of the Doodle home, the Boards stage and the doodle Timeline in both themes at two window sizes go to
// the artifact folder.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { assert, startWindowRun, videoStream } from "./harness.mjs";
import { startTranscriptionFake } from "./fakes/transcription.mjs";

// The recording road's transcription service: two sentences over twenty seconds of audio, each a board.
const HEARD = [
  "Rivers carried water to the first farms along the wide green valley.",
  "Every spring the water rose over the fields and left rich mud behind it.",
];
const heardWords = HEARD.flatMap((sentence, k) => {
  const ws = sentence.replace(/[.,]/g, "").split(" ");
  const step = 9 / ws.length;
  return ws.map((word, i) => [
    word,
    +(k * 10 + i * step).toFixed(2),
    +(k * 10 + i * step + step * 0.8).toFixed(2),
  ]);
});
const transcription = await startTranscriptionFake(HEARD.join(" "), heardWords);
// A speech service that holds every request unanswered, so that Auto fill is still voicing a board until stopped.
const heldSpeech = [];
const speechServer = http.createServer((_req, res) => heldSpeech.push(res));
await new Promise((resolve) => speechServer.listen(0, "127.0.0.1", resolve));
const w = await startWindowRun({
  env: {
    LUMARRO_ENDPOINTS: `groq=${transcription.url},zeri_tts=http://127.0.0.1:${speechServer.address().port}`,
  },
  cleanup: [
    () => transcription.close(),
    () => {
      for (const res of heldSpeech.splice(0)) res.destroy();
      return new Promise((resolve) => speechServer.close(resolve));
    },
  ],
});
const { scratch, driver, sync, waitFor, check } = w;

const FPS = 30;
const BOARDS = [
  "Rivers carried water to the first farms. Farmers planted wheat along the banks.",
  "Every spring the water rose over the fields. The mud made the soil rich again.",
];
const STEP_MS = 300;
const wordsOf = (text) =>
  text.split(/\s+/).map((word, i) => ({
    word,
    startMs: i * STEP_MS,
    endMs: i * STEP_MS + 250,
  }));

const openNow = (session) =>
  sync(session, `return window.__lumarroTest.openProjectNow()`);

let session;
const looksFinished = (name, inView) => w.looksFinished(session, name, inView);
const textOf = (css) =>
  sync(
    session,
    `return document.querySelector(${JSON.stringify(css)})?.textContent ?? ""`,
  );
const AFTER_FAILURE =
  ". Press Auto fill or Generate assets to try again; until then its words are written instead.";

try {
  session = await w.newSession();
  await waitFor(
    session,
    `return typeof window.__lumarroTest?.openProject === "function"`,
    "the test hooks",
  );
  const takes = BOARDS.map((_, i) => {
    const take = path.join(scratch, `take${i}.wav`);
    const seconds = (BOARDS[i].split(/\s+/).length * STEP_MS + 600) / 1000;
    execFileSync("ffmpeg", [
      "-v",
      "error",
      "-f",
      "lavfi",
      "-i",
      "anullsrc=r=24000:cl=mono",
      "-t",
      String(seconds),
      "-y",
      take,
    ]);
    return { path: take, durationMs: Math.round(seconds * 1000) };
  });
  const project = {
    id: "doodle-e2e",
    title: "Rivers and farms",
    schemaVersion: 1,
    origin: "whiteboard",
    whiteboardStage: "voice",
    aspectRatio: "16:9",
    fps: FPS,
    chunkMode: "auto",
    sourceMode: "ai-director",
    imageStyle: "whiteboard-drawing",
    consistency: false,
    script: BOARDS.join("\n\n"),
    whiteboard: { sounds: "subtle", wobble: true },
    scenes: BOARDS.map((narration, index) => ({
      id: `board_${index + 1}`,
      index,
      narration,
      visualPrompt: "",
      board: { on: true },
      audio: takes[index],
      words: wordsOf(narration),
    })),
  };
  await w.saveProject(session, project);
  await w.openProject(session, project.id);
  await waitFor(
    session,
    `return document.querySelector('[data-screen="doodle-project"]') !== null`,
    "the doodle video",
  );

  await check(
    '"Plan the boards" with no language model plans every board by rule',
    async () => {
      await driver.click(session, '[data-stage-tab="plan"]');
      await waitFor(
        session,
        `return document.querySelector("#plan-boards") !== null`,
        "the Plan stage",
      );
      // The wait before a repeated request ends at once here and is only counted.
      await sync(session, `return window.__lumarroTest.quickDoodleWaits()`);
      await driver.click(session, "#plan-boards");
      // The director's request fails (no key), is repeated once after 20 s, then the rules plan.
      await waitFor(
        session,
        `return document.querySelector("#plan-progress") === null && /things drawn/.test(document.querySelector("#plan-summary")?.textContent ?? "")`,
        "the plan",
        60000,
      );
      const waits = await sync(
        session,
        `return window.__lumarroTest.doodleWaits()`,
      );
      assert(
        JSON.stringify(waits) === "[20000]",
        `waits before the repeated request: ${JSON.stringify(waits)}`,
      );
      const p = await openNow(session);
      assert(p.whiteboardStage === "plan", `stage ${p.whiteboardStage}`);
      assert(
        p.whiteboard?.notes === "auto",
        `notes ${p.whiteboard?.notes} (boards planned by rule write notes)`,
      );
      for (const s of p.scenes) {
        assert(
          s.board?.on === true && s.shots?.length > 0,
          `board ${s.id}: ${JSON.stringify(s.shots)}`,
        );
        assert(
          s.shots[0].fromWord === 0,
          `board ${s.id} starts at word ${s.shots[0].fromWord}`,
        );
        assert(
          s.shots.some(
            (k) =>
              (k.wb?.kind ?? "picture") === "picture" && k.visualPrompt.trim(),
          ),
          `board ${s.id} has no picture`,
        );
      }
    },
  );

  await check("the Boards stage lists the pictures to make", async () => {
    await driver.click(session, '[data-stage-tab="visuals"]');
    await waitFor(
      session,
      `return document.querySelector("#pictures-to-make li") !== null`,
      "the pictures to make",
    );
    const listed = await sync(
      session,
      `return [...document.querySelectorAll("#pictures-to-make li")].map((li) => li.textContent)`,
    );
    const p = await openNow(session);
    const prompts = p.scenes[0].shots
      .filter((k) => !k.visual && (k.wb?.kind ?? "picture") === "picture")
      .map((k) => k.visualPrompt);
    assert(
      JSON.stringify(listed) === JSON.stringify(prompts),
      `${JSON.stringify(listed)} vs ${JSON.stringify(prompts)}`,
    );
  });

  await check(
    "Generate assets with no image key says in the footer how many pictures could not be made, and they stay to make",
    async () => {
      const before = (await openNow(session)).scenes[0].shots.filter(
        (k) => !k.visual && (k.wb?.kind ?? "picture") === "picture",
      ).length;
      await driver.click(session, "#generate-assets");
      await waitFor(
        session,
        `return /could not be made/.test(document.querySelector("#boards-footer")?.textContent ?? "")`,
        "the failure footer",
        60000,
      );
      const want =
        before === 1
          ? `A picture on board 1 could not be made${AFTER_FAILURE}`
          : `${before} pictures could not be made${AFTER_FAILURE}`;
      const footer = await textOf("#boards-footer");
      assert(footer === want, `${footer} (want ${want})`);
      const listed = await sync(
        session,
        `return document.querySelectorAll("#pictures-to-make li").length`,
      );
      assert(listed === before, `${listed} pictures to make, ${before} before`);
    },
  );

  await check(
    "a thing's editor: its run time, the user's own picture, a note's warning, and taking the note off the board",
    async () => {
      const first = (await openNow(session)).scenes[0].shots[0];
      await driver.click(session, `[data-thing="${first.id}"]`);
      await waitFor(
        session,
        `return document.querySelector("#thing-editor") !== null`,
        "the thing's editor",
      );
      const runs = await textOf("#thing-runs");
      assert(
        /^Runs about \d+\.\d s on this board\.$/.test(runs),
        `run time: ${runs}`,
      );

      // "Use my picture": the file picked in the dialog becomes the thing's picture.
      const own = path.join(scratch, "own.png");
      execFileSync("ffmpeg", [
        "-v",
        "error",
        "-f",
        "lavfi",
        "-i",
        "color=c=white:s=320x240,drawbox=x=80:y=60:w=160:h=120:color=black:t=6",
        "-frames:v",
        "1",
        "-y",
        own,
      ]);
      await w.queueDialogs(session, [own]);
      await driver.click(session, "#thing-my-picture");
      await waitFor(
        session,
        `return !!window.__lumarroTest.openProjectNow().scenes[0].shots[0].visual?.path`,
        "the own picture",
      );
      const visual = (await openNow(session)).scenes[0].shots[0].visual;
      assert(
        visual.source === "upload" && fs.existsSync(visual.path),
        JSON.stringify(visual),
      );

      // A note that breaks off mid-phrase is warned about in its editor.
      const scene = (await openNow(session)).scenes[0];
      const last = scene.shots[scene.shots.length - 1];
      await sync(
        session,
        `return window.__lumarroTest.editShot("board_1", ${JSON.stringify(last.id)}, { wb: { kind: "text", text: "water to the" } }) !== null`,
      );
      await waitFor(
        session,
        `return document.querySelector('[data-thing=${JSON.stringify(last.id)}]') !== null`,
        "the note on the board",
      );
      await driver.click(session, `[data-thing="${last.id}"]`);
      await waitFor(
        session,
        `return document.querySelector("#thing-warning") !== null`,
        "the note's warning",
      );
      const warning = await textOf("#thing-warning");
      assert(
        warning ===
          `"water to the" breaks off mid-phrase. It will be left off.`,
        warning,
      );

      // Taking the note off the board; the thing with the own picture stays first.
      await driver.click(session, "#thing-remove");
      await waitFor(
        session,
        `return !window.__lumarroTest.openProjectNow().scenes[0].shots.some((k) => k.id === ${JSON.stringify(last.id)})`,
        "the note taken off",
      );
      const shots = (await openNow(session)).scenes[0].shots;
      assert(
        shots.length === scene.shots.length - 1 &&
          shots[0].id === first.id &&
          shots[0].fromWord === 0,
        JSON.stringify(shots.map((k) => [k.id, k.fromWord])),
      );
    },
  );

  await check(
    "the Boards stage with a thing's editor open looks finished in both themes at 1360×860 and 1080×700",
    async () => {
      const shots = (await openNow(session)).scenes[0].shots;
      await driver.click(
        session,
        `[data-thing="${shots[shots.length - 1].id}"]`,
      );
      await waitFor(
        session,
        `return document.querySelector('[data-board-ready="yes"]') !== null && document.querySelector("#thing-editor") !== null`,
        "the live preview",
        60000,
      );
      await looksFinished("doodle-boards");
    },
  );

  await check(
    '"Draw board" stores the board clip with its pen sound (ffprobe: 1920×1080 video, 48 kHz mono 16-bit WAV)',
    async () => {
      // Words added at "Farmers." are drawn with the board.
      await driver.click(session, '#board-words [data-word="7"]');
      await driver.click(session, "#word-actions button:nth-child(2)");
      await waitFor(
        session,
        `return window.__lumarroTest.openProjectNow().scenes[0].shots.some((k) => k.fromWord === 7)`,
        "the added words",
      );
      await driver.click(session, "#draw-board");
      // The clip drawn with the added picture (the board may have been drawn in the background before).
      await waitFor(
        session,
        `const s = window.__lumarroTest.openProjectNow()?.scenes[0]; return !!(s?.boardClip?.path && s.boardClip.sound && JSON.parse(s.boardClip.key).elements.some((e) => e.text === "Farmers planted wheat"))`,
        "the board clip",
        180000,
      );
      const record = (await openNow(session)).scenes[0].boardClip;
      assert(
        fs.existsSync(record.path) && fs.existsSync(record.sound),
        JSON.stringify(record),
      );
      assert(
        path.basename(record.sound).startsWith("board_1__boardsound"),
        record.sound,
      );
      const v = videoStream(record.path);
      const frames =
        Math.ceil((project.scenes[0].audio.durationMs / 1000) * FPS) + 1;
      assert(
        v.width === 1920 &&
          v.height === 1080 &&
          Number(v.nb_read_frames) === frames,
        JSON.stringify(v),
      );
      const a = JSON.parse(
        execFileSync("ffprobe", [
          "-v",
          "error",
          "-show_entries",
          "stream=codec_name,sample_rate,channels",
          "-of",
          "json",
          record.sound,
        ]).toString(),
      ).streams[0];
      assert(
        a.codec_name === "pcm_s16le" &&
          a.sample_rate === "48000" &&
          a.channels === 1,
        JSON.stringify(a),
      );
    },
  );

  await check(
    "the Doodle home looks finished in both themes at 1360×860 and 1080×700",
    async () => {
      await driver.click(session, '[data-rail="Doodle"]');
      await waitFor(
        session,
        `return document.querySelector('[data-doodle="${project.id}"]') !== null`,
        "the doodle list",
      );
      await looksFinished("doodle-home");
    },
  );

  await check(
    "the wizard's board and video steps say what each chosen setting does, and the video step offers a channel host; both look finished in both themes at 1360×860 and 1080×700",
    async () => {
      await driver.click(session, "#new-doodle");
      await waitFor(
        session,
        `return document.querySelector("#doodle-script") !== null`,
        "the wizard",
      );
      await driver.type(session, "#doodle-script", "... !!! ???");
      await driver.click(session, "#doodle-next");
      await waitFor(
        session,
        `return document.querySelector('[data-setting="Board"] [data-hint]') !== null`,
        "the Board & hand step",
      );
      const hint = (setting) =>
        textOf(`[data-setting="${setting}"] [data-hint]`);
      assert(
        (await hint("Board")) === "Black marker on a whiteboard",
        await hint("Board"),
      );
      await sync(
        session,
        `const s = document.querySelector('select[aria-label="Next page"]');
         Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(s, "erase");
         s.dispatchEvent(new Event("change", { bubbles: true })); return null;`,
      );
      await waitFor(
        session,
        `return /felt eraser/.test(document.querySelector('[data-setting="Next page"] [data-hint]')?.textContent ?? "")`,
        "the hint of the chosen value",
      );
      assert(
        (await hint("Next page")) ===
          "A felt eraser wipes the board clean, and the next page is drawn in the same place",
        await hint("Next page"),
      );
      await looksFinished("doodle-wizard-board");
      await driver.click(session, "#doodle-next");
      await waitFor(
        session,
        `return document.querySelector('select[aria-label="Channel host"]') !== null`,
        "the Video step's channel host",
      );
      assert(
        (await hint("Drawing sound")) ===
          "A quiet pen sound under the narration",
        await hint("Drawing sound"),
      );
      await looksFinished("doodle-wizard-video");
    },
  );

  await check(
    "the wizard refuses a punctuation-only script with its sentence and stays open",
    async () => {
      for (let i = 0; i < 2; i++) await driver.click(session, "#doodle-next");
      await driver.click(session, "#doodle-create");
      await waitFor(
        session,
        `return document.querySelector("#doodle-wizard-error") !== null`,
        "the refusal",
      );
      const text = await sync(
        session,
        `return document.querySelector("#doodle-wizard-error").textContent`,
      );
      assert(text.includes("There are no words to make boards from."), text);
      assert(
        await sync(
          session,
          `return document.querySelector('[data-screen="doodle-wizard"]') !== null`,
        ),
        "the wizard closed",
      );
    },
  );

  await check(
    "the wizard's recording road cuts the recording into boards, each with its own take, and opens the Plan stage",
    async () => {
      const recording = path.join(scratch, "reading.wav");
      execFileSync("ffmpeg", [
        "-v",
        "error",
        "-f",
        "lavfi",
        "-i",
        "anoisesrc=d=20:c=white:a=0.2:seed=3",
        "-ar",
        "44100",
        "-y",
        recording,
      ]);
      await w.invoke(session, "keychain_set", {
        key: "GROQ_API_KEY",
        value: "test-key",
      });
      // Back on the first step of the same wizard, the recording is the source.
      await driver.click(session, 'nav[aria-label="Steps"] button');
      await driver.click(session, '[data-source="voiceover"]');
      await w.queueDialogs(session, [recording]);
      await driver.click(session, "#choose-recording");
      await driver.click(session, "#transcribe");
      await waitFor(
        session,
        `return document.querySelector("[data-plan]") !== null`,
        "the transcript",
        60000,
      );
      await looksFinished("doodle-wizard-recording");
      for (let i = 0; i < 4; i++) await driver.click(session, "#doodle-next");
      await driver.click(session, "#doodle-create");
      await waitFor(
        session,
        `return document.querySelector('[data-screen="doodle-project"] [data-stage-shown="plan"]') !== null`,
        "the Plan stage of the new video",
        60000,
      );
      const p = await openNow(session);
      assert(
        p.scriptSource === "voiceover" &&
          p.whiteboardStage === "voice" &&
          p.script === HEARD.join(" "),
        JSON.stringify([p.scriptSource, p.whiteboardStage, p.script]),
      );
      assert(p.scenes.length === HEARD.length, `${p.scenes.length} boards`);
      p.scenes.forEach((s, i) => {
        assert(
          s.board?.on === true && s.narration === HEARD[i],
          JSON.stringify([s.board, s.narration]),
        );
        assert(
          fs.existsSync(s.audio?.path ?? "") &&
            typeof s.audio.sourceInMs === "number" &&
            s.words?.length === HEARD[i].split(" ").length,
          JSON.stringify([s.audio, s.words?.length]),
        );
      });
    },
  );
  // A stored video whose two boards are planned and already drawn: its first board draws a picture that
  // is a video (its frame 1.5 s in: a red box, blue before 1 s), then words; the second words and an arrow.
  const drawnProject = {
    ...project,
    id: "doodle-timeline-e2e",
    title: "Rivers drawn",
    whiteboardStage: "ready",
    whiteboard: { sounds: "subtle", wobble: true, notes: "off" },
    scenes: project.scenes.map((s, i) => ({
      ...s,
      id: `drawn_${i + 1}`,
      shots:
        i === 0
          ? [
              {
                id: "tl_pic",
                footage: "ai-image",
                visualPrompt: "a river",
                weight: 1,
                fromWord: 0,
                wb: { kind: "picture" },
              },
              {
                id: "tl_words",
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                fromWord: 7,
                wb: { kind: "text", text: "Farmers planted wheat" },
              },
            ]
          : [
              {
                id: "tl_spring",
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                fromWord: 0,
                wb: { kind: "text", text: "Every spring the water rose" },
              },
              {
                id: "tl_arrow",
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                fromWord: 8,
                wb: { kind: "shape", shape: "arrow" },
              },
            ],
    })),
  };
  // A third board whose things were all taken off: it has nothing to draw and does not hold the Timeline back.
  const emptyNarration = "Then the fields were quiet.";
  drawnProject.scenes.push({
    id: "drawn_3",
    index: 2,
    narration: emptyNarration,
    visualPrompt: "",
    board: { on: true },
    audio: takes[1],
    words: wordsOf(emptyNarration),
    shots: [],
  });
  const media = await w.projectMedia(session, drawnProject);
  const riverVideo = path.join(media, "river.mp4");
  execFileSync("ffmpeg", [
    "-v",
    "error",
    "-f",
    "lavfi",
    "-i",
    "color=c=white:s=640x360:d=4:r=30,drawbox=x=200:y=90:w=240:h=180:color=blue:t=fill:enable='lt(t,1)',drawbox=x=200:y=90:w=240:h=180:color=red:t=fill:enable='gte(t,1)'",
    "-c:v",
    "libx264",
    "-preset",
    "ultrafast",
    "-pix_fmt",
    "yuv420p",
    "-y",
    riverVideo,
  ]);
  drawnProject.scenes[0].shots[0].visual = {
    kind: "video",
    source: "upload",
    path: riverVideo,
    sourceInMs: 0,
  };
  // The drawn clips stand in for drawings already made: what comes after drawing is checked, not the drawing.
  const standInClip = path.join(media, "stand-in.mp4");
  const standInSound = path.join(media, "stand-in.wav");
  execFileSync("ffmpeg", [
    "-v",
    "error",
    "-f",
    "lavfi",
    "-i",
    "color=c=white:s=320x180:d=1:r=30",
    "-c:v",
    "libx264",
    "-preset",
    "ultrafast",
    "-pix_fmt",
    "yuv420p",
    "-y",
    standInClip,
  ]);
  execFileSync("ffmpeg", [
    "-v",
    "error",
    "-f",
    "lavfi",
    "-i",
    "anullsrc=r=48000:cl=mono",
    "-t",
    "1",
    "-c:a",
    "pcm_s16le",
    "-y",
    standInSound,
  ]);
  await w.saveProject(session, drawnProject);
  const storedDoc = () =>
    JSON.parse(
      fs.readFileSync(path.join(path.dirname(media), "project.json"), "utf8"),
    );

  // Opens a stored video with its boards recorded as drawn, from its card on the Doodle home as a user would.
  const openDrawnFromHome = async (id) => {
    assert(
      await sync(
        session,
        `return window.__lumarroTest.openBoardsDrawn(${JSON.stringify(id)}, ${JSON.stringify(standInClip)}, ${JSON.stringify(standInSound)})`,
      ),
      "the drawn video did not open",
    );
    await driver.click(session, '[data-rail="Doodle"]');
    const card = `[data-doodle="${id}"] button`;
    await waitFor(
      session,
      `return document.querySelector('${card}') !== null`,
      "the video's card",
    );
    await driver.click(session, card);
  };

  await check(
    "the doodle Timeline from the rail: its lanes and side tabs, no ordinary timeline, and a dragged thing landing on the nearest word in project.json",
    async () => {
      await openDrawnFromHome(drawnProject.id);
      await waitFor(
        session,
        `return document.querySelector('[data-stage-tab="timeline"]')?.disabled === false`,
        "the Timeline tab, open once every board with something to draw is drawn",
      );
      await driver.click(session, '[data-stage-tab="timeline"]');
      await waitFor(
        session,
        `return document.querySelector('#doodle-lanes [data-bar="drawn_1/tl_words"]') !== null`,
        "the doodle lanes",
      );
      const lanes = await sync(
        session,
        `return [...document.querySelectorAll("#doodle-lanes [data-lane]")].map((l) => l.dataset.lane)`,
      );
      assert(
        JSON.stringify(lanes) ===
          JSON.stringify([
            "Boards",
            "Drawn",
            "Captions",
            "Voice",
            "Music",
            "Pen",
          ]),
        `lanes ${JSON.stringify(lanes)}`,
      );
      assert(
        await sync(
          session,
          `return document.querySelector('[data-stage="timeline"]') === null`,
        ),
        "the ordinary timeline shows below the doodle lanes",
      );
      const tabs = () =>
        sync(
          session,
          `return [...document.querySelectorAll("[data-doodle-tab]")].map((t) => t.textContent)`,
        );
      assert(
        JSON.stringify(await tabs()) ===
          JSON.stringify(["Captions", "Music", "Sound", "Board"]),
        JSON.stringify(await tabs()),
      );
      await driver.click(session, '[data-doodle-tab="board"]');
      await waitFor(
        session,
        `return /Changes redraw the boards in the background\\./.test(document.querySelector('[data-doodle-panel="board"]')?.textContent ?? "")`,
        "the Board tab",
      );
      await w.screenshot(session, "doodle-timeline-board-tab.png");
      await driver.click(session, '[data-doodle-tab="sound"]');
      await waitFor(
        session,
        `return /Drawing sound/.test(document.querySelector('[data-doodle-panel="sound"]')?.textContent ?? "")`,
        "the Sound tab",
      );

      // "Farmers planted wheat" (word 7) dragged to where word 4 is spoken, 1.2 s into the first board.
      const at = await sync(
        session,
        `const track = document.querySelector("#doodle-lanes").getBoundingClientRect();
         const bar = document.querySelector('[data-bar="drawn_1/tl_words"]').getBoundingClientRect();
         const total = window.__lumarroTest.videoTiming(window.__lumarroTest.openProjectNow()).scenesMs;
         return { x: Math.round(bar.left + 4), y: Math.round(bar.top + bar.height / 2), to: Math.round(track.left + (${4 * STEP_MS} / total) * track.width + 4), total, track: [track.left, track.width], bar: [bar.left, bar.width] };`,
      );
      console.log(`# drag ${JSON.stringify(at)}`);
      await w.wd("POST", `/session/${session}/actions`, {
        actions: [
          {
            type: "pointer",
            id: "mouse",
            parameters: { pointerType: "mouse" },
            actions: [
              {
                type: "pointerMove",
                duration: 0,
                origin: "viewport",
                x: at.x,
                y: at.y,
              },
              { type: "pointerDown", button: 0 },
              {
                type: "pointerMove",
                duration: 100,
                origin: "viewport",
                x: Math.round((at.x + at.to) / 2),
                y: at.y,
              },
              {
                type: "pointerMove",
                duration: 100,
                origin: "viewport",
                x: at.to,
                y: at.y,
              },
              { type: "pointerUp", button: 0 },
            ],
          },
        ],
      });
      await w.wd("DELETE", `/session/${session}/actions`);
      const started = Date.now();
      let word;
      while (Date.now() - started < w.patience(30000)) {
        word = storedDoc().scenes[0].shots.find(
          (k) => k.id === "tl_words",
        )?.fromWord;
        if (word === 4) break;
        await new Promise((r) => setTimeout(r, 250));
      }
      assert(word === 4, `project.json has the words at word ${word}, not 4`);

      // A click on a drawn thing opens its own tab with its editor.
      await driver.click(session, '[data-bar="drawn_1/tl_words"]');
      await waitFor(
        session,
        `return document.querySelector('[data-doodle-panel="thing"] #thing-editor') !== null`,
        "the thing's tab",
      );
      assert(
        JSON.stringify(await tabs()) ===
          JSON.stringify(["Captions", "Music", "Sound", "Board", "Words"]),
        JSON.stringify(await tabs()),
      );
      await looksFinished("doodle-timeline");
    },
  );

  // Moves the Boards preview's scrub bar as a drag would: to a time in seconds, or to "max", its end.
  const scrubTo = (at) =>
    sync(
      session,
      `const el = document.querySelector("#board-scrub");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(el, ${JSON.stringify(at)} === "max" ? el.max : ${JSON.stringify(at)});
       el.dispatchEvent(new Event("input", { bubbles: true })); return null;`,
    );

  await check(
    "a board's picture that is a video is drawn from its frame at the picture's time in the Boards preview; Play runs the preview and the host switch is stored",
    async () => {
      await driver.click(session, '[data-stage-tab="visuals"]');
      await waitFor(
        session,
        `return document.querySelector('canvas[aria-label="Board 1"][data-board-ready="yes"]') !== null`,
        "the board's preview",
        90000,
      );
      // At the board's end the picture is drawn and coloured in.
      await scrubTo("max");
      await new Promise((r) => setTimeout(r, 300));
      const colours = await sync(
        session,
        `const c = document.querySelector('canvas[aria-label="Board 1"]');
         const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
         let red = 0, blue = 0;
         for (let i = 0; i < d.length; i += 4) {
           if (d[i] > 170 && d[i + 1] < 90 && d[i + 2] < 90) red++;
           if (d[i + 2] > 170 && d[i] < 90 && d[i + 1] < 90) blue++;
         }
         return { red, blue };`,
      );
      console.log(
        `# the video picture on the board: ${JSON.stringify(colours)} pixels`,
      );
      assert(
        colours.red > 2000 && colours.blue === 0,
        `the frame at 1.5 s is red: ${JSON.stringify(colours)}`,
      );
      await w.screenshot(session, "doodle-video-frame-board.png");

      // Play from the start runs the preview on in time, to the board's end, where it stops.
      await scrubTo("0");
      await driver.click(session, "#board-play");
      await waitFor(
        session,
        `return parseFloat(document.querySelector("#board-time").textContent) >= 0.5`,
        "the preview playing",
      );
      await waitFor(
        session,
        `return document.querySelector("#board-play").getAttribute("aria-pressed") === "false"`,
        "the preview stopping at the board's end",
        60000,
      );
      const end = await textOf("#board-time");
      assert(end === "4.50 s", `stopped at ${end}, not at the board's end`);

      await driver.click(session, "#board-host");
      await waitFor(
        session,
        `return window.__lumarroTest.openProjectNow().scenes[0].host?.on === true`,
        "the board's host on",
      );
    },
  );

  await check(
    "while Auto fill runs its footer says what it is doing beside Stop, even with every board drawn, and says what is done once stopped",
    async () => {
      // The drawn video again, with a last board that has no voice yet: Auto fill voices it, and the speech
      // service holds the request, so the run is still going with every board drawn.
      const voicing = {
        ...drawnProject,
        id: "doodle-autofill-e2e",
        title: "Rivers voiced",
        voice: {
          provider: "zeri",
          model: "",
          name: "af_bella",
          rate: "+0%",
          pitch: "+0Hz",
        },
        // (a field set to undefined is left out of the stored JSON)
        scenes: drawnProject.scenes.map((s, i) =>
          i < 2 ? s : { ...s, audio: undefined, words: undefined },
        ),
      };
      await w.projectMedia(session, voicing);
      await openDrawnFromHome(voicing.id);
      await waitFor(
        session,
        `return document.querySelector('[data-stage-tab="visuals"]')?.disabled === false`,
        "the Boards tab",
      );
      await driver.click(session, '[data-stage-tab="visuals"]');
      const footer = `({ text: document.querySelector("#boards-footer")?.textContent ?? "",
        buttons: [...document.querySelectorAll('[data-doodle-stage="boards"] footer button')].map((b) => b.textContent.trim()) })`;
      await waitFor(
        session,
        `return ${footer}.text === "Every board is drawn."`,
        "the footer of a video whose boards are drawn",
      );
      const before = await sync(session, `return ${footer}`);
      assert(
        JSON.stringify(before.buttons) ===
          JSON.stringify(["Auto fill", "Continue to Timeline"]),
        JSON.stringify(before),
      );
      const asked = heldSpeech.length;
      await sync(
        session,
        `[...document.querySelectorAll('[data-doodle-stage="boards"] footer button')].find((b) => b.textContent.trim() === "Auto fill").click(); return null;`,
      );
      for (
        const end = Date.now() + w.patience(30000);
        heldSpeech.length === asked;
        await new Promise((r) => setTimeout(r, 100))
      )
        assert(
          Date.now() < end,
          "the last board was never sent to the speech service",
        );
      await waitFor(
        session,
        `return ${footer}.buttons.includes("Stop")`,
        "Stop",
      );
      const running = await sync(session, `return ${footer}`);
      assert(
        running.text === "Voicing the boards: 2 of 3" &&
          JSON.stringify(running.buttons) ===
            JSON.stringify(["Stop", "Continue to Timeline"]),
        `while Auto fill runs: ${JSON.stringify(running)}`,
      );
      await looksFinished("doodle-boards-auto-fill", "#boards-footer");
      await sync(
        session,
        `[...document.querySelectorAll('[data-doodle-stage="boards"] footer button')].find((b) => b.textContent.trim() === "Stop").click(); return null;`,
      );
      await waitFor(
        session,
        `return !${footer}.buttons.includes("Stop")`,
        "the run to stop",
      );
      const stopped = await sync(session, `return ${footer}`);
      assert(
        stopped.text === "Every board is drawn." &&
          /^(Continue a|A)uto fill$/.test(stopped.buttons[0]),
        `once stopped: ${JSON.stringify(stopped)}`,
      );
    },
  );

  await check(
    "a board of 140 things takes no new thing and says so, and Merge says why two boards that hold more cannot merge; it looks finished in both themes at 1360×860 and 1080×700",
    async () => {
      const long = Array.from({ length: 150 }, (_, k) => `word${k}`).join(" ") + ".";
      const full = {
        id: "doodle-full",
        title: "A full board",
        schemaVersion: 1,
        origin: "whiteboard",
        whiteboardStage: "plan",
        aspectRatio: "16:9",
        fps: FPS,
        sourceMode: "ai-director",
        imageStyle: "whiteboard-drawing",
        script: `${long}\n\nOne more board.`,
        whiteboard: { sounds: "subtle" },
        scenes: [long, "One more board."].map((narration, index) => ({
          id: `full_${index + 1}`,
          index,
          narration,
          visualPrompt: "",
          board: { on: true },
          words: wordsOf(narration),
          shots: Array.from({ length: index === 0 ? 140 : 1 }, (_, k) => ({
            id: `full_${index + 1}_${k}`,
            footage: "ai-image",
            visualPrompt: "",
            weight: 1,
            fromWord: k,
            wb: { kind: "shape", shape: "arrow" },
          })),
        })),
      };
      await w.saveProject(session, full);
      session = await w.openStage(session, full.id, "visuals");
      await waitFor(
        session,
        `return document.querySelector('#board-words [data-word="145"]') !== null`,
        "the board's words",
      );
      await driver.click(session, '#board-words [data-word="145"]');
      await waitFor(
        session,
        `return document.querySelector("#board-full") !== null`,
        "the sentence of a full board",
      );
      const said = await textOf("#board-full");
      assert(
        said ===
          "A board holds at most 140 things. Take one off to add another.",
        said,
      );
      const offered = await sync(
        session,
        `return [...document.querySelectorAll("#word-actions button")].map((b) => b.textContent)`,
      );
      assert(
        !offered.some((t) => ["Picture", "Words", "Icon", "Arrow"].includes(t)),
        JSON.stringify(offered),
      );
      await looksFinished("doodle-boards-full", "#board-full");
      await sync(
        session,
        `[...document.querySelectorAll('[data-doodle-stage="boards"] button')].find((b) => b.textContent === "Merge").click(); return null;`,
      );
      await waitFor(
        session,
        `return document.body.textContent.includes("These two boards hold 141 things together")`,
        "the reason Merge gives",
      );
      const p = await openNow(session);
      assert(
        p.scenes.length === 2 && p.scenes[0].shots.length === 140,
        JSON.stringify(p.scenes.map((x) => x.shots.length)),
      );
    },
  );
} catch (e) {
  w.fail("the doodle road", e);
}
await w.finish();

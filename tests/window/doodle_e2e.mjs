// The doodle road in the real window, with no service key:
//   node tests/window/doodle_e2e.mjs <lumarro binary> <artifact folder>
// A doodle video whose boards already have audio and word timings is planned by rule ("Plan the
// boards" with no language model), the Boards stage lists the pictures to make, "Draw board" stores
// the board's clip with its pen sound (both probed with ffprobe), and a punctuation-only script in
// the wizard is refused with its sentence. Screenshots of the Doodle home and the Boards stage in
// both themes at two window sizes go to the artifact folder.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {
  assert,
  startWindowRun,
  unfinishedScript,
  videoStream,
} from "./harness.mjs";

const w = await startWindowRun();
const { scratch, driver, sync, run, waitFor, check, screenshot } = w;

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

/** The screen passes the finish checks and is captured in both themes at 1360×860 and 1080×700. */
async function looksFinished(name) {
  for (const [width, height] of [
    [1360, 860],
    [1080, 700],
  ]) {
    await w.resize(session, width, height);
    for (const dark of [false, true]) {
      await w.theme(session, dark);
      const problems = await sync(session, unfinishedScript);
      assert(
        problems.length === 0,
        `${width}×${height} ${dark ? "dark" : "light"}: ${problems.join("; ")}`,
      );
      await screenshot(
        session,
        `${name}-${width}-${dark ? "dark" : "light"}.png`,
      );
    }
  }
  await w.theme(session, false);
  await w.resize(session, 1360, 860);
}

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
  const opened = await run(
    session,
    `const [id, done] = arguments;
    window.__lumarroTest.openProject(id).then(() => done({}), (e) => done({ error: String(e) }));`,
    [project.id],
  );
  assert(!opened.error, opened.error);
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
    "the Boards stage looks finished in both themes at 1360×860 and 1080×700",
    async () => {
      await waitFor(
        session,
        `return document.querySelector('[data-board-ready="yes"]') !== null`,
        "the live preview",
        60000,
      );
      await looksFinished("doodle-boards");
    },
  );

  await check(
    '"Draw board" stores the board clip with its pen sound (ffprobe: 1920×1080 video, 48 kHz mono 16-bit WAV)',
    async () => {
      await driver.click(session, "#draw-board");
      await waitFor(
        session,
        `const s = window.__lumarroTest.openProjectNow()?.scenes[0]; return !!(s?.boardClip?.path && s.boardClip.sound)`,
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
    "the wizard refuses a punctuation-only script with its sentence and stays open",
    async () => {
      await driver.click(session, "#new-doodle");
      await waitFor(
        session,
        `return document.querySelector("#doodle-script") !== null`,
        "the wizard",
      );
      await driver.type(session, "#doodle-script", "... !!! ???");
      for (let i = 0; i < 4; i++) await driver.click(session, "#doodle-next");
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
} catch (e) {
  w.fail("the doodle road", e);
}
await w.finish();

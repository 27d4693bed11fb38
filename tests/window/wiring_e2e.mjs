// Rules that reach the user only through the application's own wiring, in the real window:
//   node tests/window/wiring_e2e.mjs <lumarro binary> <artifact folder>
// An automatic run of a 4-scene project with the editor on stores the editor's transitions and cut shifts, and its
// host, set to stand in the centre of every scene, is planned into every scene and shows in an exported frame; a
// stick-figure shot naming an object the props library lacks is filled by the run with its generated picture, which
// the export shows; a Doodle video with the same characters on every board reads the story bible and sends the
// characters who come back with its plan; a picture's drawing order is set in the thing's editor and the board is
// drawn again with it. The language model is a loopback chat service of this file; pictures come from the road's
// image service (fakes/road.mjs).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { assert, frameOf, psnrOfPictures, startWindowRun } from "./harness.mjs";
import { startRoadFakes } from "./fakes/road.mjs";

const CHARACTERS = [
  { id: "C1", name: "Ada Brook", desc: "harbour master, grey coat, white hair" },
  { id: "C2", name: "Tom Reed", desc: "young docker, red cap" },
];

/** The language model: each writer of this file's runs answered by what its system message asks for. */
function reply(system, user, messages) {
  // The camera's look at the pictures: nothing found in any.
  const pictures = messages.find((m) => Array.isArray(m.content))?.content;
  if (pictures) return { pictures: pictures.filter((p) => p.type === "image_url").map((_, n) => ({ n, things: [] })) };
  const starts = (s) => system.startsWith(s);
  if (starts("You are the script supervisor")) {
    const [, from, to] = /covering every scene from (\d+) to (\d+)/.exec(user) ?? [0, 1, 1];
    return {
      logline: "A harbour and the people who keep it.",
      tone: "quiet, warm",
      era: "a fishing town today",
      locations: [{ id: "L1", name: "Harbour", desc: "stone quay, fishing boats, grey sea" }],
      characters: CHARACTERS,
      motifs: [],
      sequences: [{ from: Number(from), to: Number(to), beat: "setup", where: "L1" }],
      scenes: [],
      chapters: [],
      hooks: [],
    };
  }
  if (system.includes("planning its graphics")) return { plan: [] };
  if (user.includes("These shots show a picture the video already shows")) {
    const n = Number(/Return ONLY JSON with exactly (\d+)/.exec(user)?.[1] ?? 0);
    return { shots: Array.from({ length: n }, (_, k) => ({ visual: `a new view of the harbour ${k}` })) };
  }
  if (starts("You are the director of a whiteboard explainer video, reading"))
    return { world: "a small fishing harbour", terms: [], idea: "A harbour is kept by people.", thread: "", figures: [] };
  if (starts("You are the director of a professional whiteboard")) {
    const boards = [...user.matchAll(/^Board \d+ \(/gm)].length;
    return {
      boards: Array.from({ length: boards }, (_, k) => ({
        elements: [{ word: 0, kind: "picture", prompt: k === 0 ? "Ada Brook ringing the bell" : "Tom Reed on the quay" }],
      })),
    };
  }
  // The director: two pictures for each scene of a batch, the second from its sixth word.
  const lines = [...user.matchAll(/^(\d+)\. \[\d+\.\ds, needs /gm)];
  if (lines.length > 0)
    return {
      scenes: lines.map((m) => ({
        shots: [
          { from: 0, footage: "ai-image", visual: `a stone harbour at dawn, scene ${m[1]}` },
          { from: 6, footage: "ai-image", visual: `fishing boats tied at the quay, scene ${m[1]}` },
        ],
      })),
    };
  return undefined;
}

async function startChat() {
  const requests = [];
  const unexpected = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => {
      const body = JSON.parse(Buffer.concat(chunks).toString("utf8") || "{}");
      const text = (m) => (typeof m?.content === "string" ? m.content : "");
      const system = text(body.messages?.[0]);
      const user = text(body.messages?.at(-1));
      requests.push({ system, user });
      const answer = req.url.endsWith("/chat/completions") ? reply(system, user, body.messages ?? []) : undefined;
      if (!answer) {
        unexpected.push(`${req.url} "${system.slice(0, 60)}" / "${user.slice(0, 300)}"`);
        return res.writeHead(404, { "content-type": "application/json" }).end('{"error":{"message":"not found"}}');
      }
      res.writeHead(200, { "content-type": "application/json" }).end(
        JSON.stringify({
          choices: [{ message: { role: "assistant", content: JSON.stringify(answer) }, finish_reason: "stop" }],
          usage: { prompt_tokens: 100, completion_tokens: 20 },
        }),
      );
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, unexpected, close: () => new Promise((r) => server.close(r)) };
}

const road = await startRoadFakes();
const chat = await startChat();
const endpoints = [...road.env.split(",").filter((e) => !e.startsWith("groq=")), `groq=${chat.url}`].join(",");
const w = await startWindowRun({
  env: { LUMARRO_ENDPOINTS: endpoints },
  cleanup: [() => road.close(), () => chat.close()],
});
const { scratch, artifacts, driver, sync, run, waitFor, check, screenshot } = w;

const FPS = 30;
const STEP_MS = 380;
const wordsOf = (text) =>
  text.split(/\s+/).map((word, i) => ({ word, startMs: i * STEP_MS, endMs: i * STEP_MS + 300 }));

/** A silent take of `ms`. */
function take(name, ms) {
  const file = path.join(scratch, `${name}.wav`);
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "anullsrc=r=24000:cl=mono", "-t", String(ms / 1000), "-y", file]);
  return { path: file, durationMs: ms };
}

const openNow = (s) => sync(s, `return window.__lumarroTest.openProjectNow()`);
const ff = (args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);

/** Opens a stored project and starts the automatic run on it at once (before the clip runner's watcher wakes). */
async function openAndRun(s, id, options) {
  const r = await run(
    s,
    `const [id, options, done] = arguments;
    window.__lumarroTest.openProject(id).then(() => done({ started: window.__lumarroTest.startAutoRun(options) }),
      (e) => done({ error: String(e) }));`,
    [id, options],
  );
  assert(!r.error, r.error);
  await waitFor(
    s,
    `const p = window.__lumarroTest.openProjectNow(); return p?.id === ${JSON.stringify(id)}`,
    "the project open",
  );
}

/** Waits for the run's banner to leave the busy phases; answers the phase it ended in. */
async function runEnd(s, ms = 600000) {
  await waitFor(
    s,
    `const b = document.querySelector("#auto-run-banner"); return !!b && !["media", "directing", "prompts"].includes(b.dataset.phase)`,
    "the run to end",
    ms,
  );
  return sync(s, `return document.querySelector("#auto-run-banner").dataset.phase`);
}

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return typeof window.__lumarroTest?.startAutoRun === "function"`, "the test hooks");
  for (const [key, value] of [
    ["GROQ_API_KEY", "test-key"],
    ["REPLICATE_API_TOKEN", "r8-test"],
  ])
    await w.invoke(session, "keychain_set", { key, value });

  const base = {
    schemaVersion: 1,
    aspectRatio: "16:9",
    fps: FPS,
    chunkMode: "auto",
    sourceMode: "ai-director",
    llm: { provider: "groq", model: "llama-3.3-70b-versatile" },
    transcription: "groq",
    auto: { enabled: false, imageProvider: "replicate", imageModel: "", stockProvider: "auto", continueOnError: true },
    director: {
      pacing: "standard",
      palette: ["ai-image"],
      directMotion: true,
      transitionsEnabled: true,
      directTransitions: true,
      maxShotsPerScene: 4,
      openingHook: false,
      photoTreatments: false,
      storyContinuity: false,
    },
    // Only what is checked is drawn: no atmosphere loops or words and marks; no captions over the host.
    atmosphere: "off",
    marks: "off",
    caption: { enabled: false },
  };

  // ---- the automatic run: the editor's cuts and the host's presence ------------------------------------------
  const NARRATION = [
    "The harbour was quiet in the spring of that year, and the boats waited for the tide.",
    "Years later, the same harbour was full of noise, and cranes lifted crates onto ships.",
    "Meanwhile, far inland, the farmers watched the sky for rain that did not come.",
    "Back at the harbour, the keeper lit the lamp again, as she did every single night.",
  ];
  const auto = {
    ...base,
    id: "wiring-auto",
    title: "A harbour through the years",
    script: NARRATION.join("\n\n"),
    editing: "normal",
    host: { characterId: "anchor", place: "center", appears: "always" },
    scenes: NARRATION.map((narration, index) => {
      const words = wordsOf(narration);
      return {
        id: `scene_${index + 1}`,
        index,
        narration,
        visualPrompt: narration,
        audio: take(`auto${index}`, words.length * STEP_MS + 400),
        words,
      };
    }),
  };

  await check("an automatic run of a 4-scene project with the editor on stores its transitions and cut shifts", async () => {
    await w.saveProject(session, auto);
    await openAndRun(session, auto.id, {});
    await driver.click(session, '[data-stage-tab="visuals"]');
    const phase = await runEnd(session);
    assert(phase === "done", `the run ended ${phase}`);
    const p = await openNow(session);
    const shots = p.scenes.flatMap((s) => s.shots ?? []);
    assert(shots.length === 8 && shots.every((s) => s.visual?.path && fs.existsSync(s.visual.path)), "every shot filled");
    const transitions = shots.filter((s) => s.transitionBy === "editor" && s.transition && s.transition !== "none");
    const shifted = shots.filter((s) => s.cutShift);
    console.log(`# the editor: ${transitions.length} transitions, ${shifted.length} moved cuts, style ${p.editFamily}`);
    assert(transitions.length + shifted.length > 0 && p.editFamily, JSON.stringify(shots.map((s) => [s.transition, s.transitionBy, s.cutShift])));
    await screenshot(session, "wiring-auto-visuals.png");
  });

  await check('a host standing in the centre on "Every scene" is planned into every scene and shows in an exported frame', async () => {
    const p = await openNow(session);
    assert(
      p.scenes.every((s) => s.host?.on === true && s.host.by === "director" && s.host.beats?.length > 0),
      JSON.stringify(p.scenes.map((s) => s.host)),
    );
    await driver.click(session, '[data-stage-tab="timeline"]');
    const out = await w.exportMp4(session, "wiring-host", { enableMs: 600000, endMs: 900000 });
    const clip = (await w.invoke(session, "project_load", { id: auto.id })).scenes[0].hostClip?.path;
    assert(clip && fs.existsSync(clip), `no host clip: ${clip}`);
    // The centre box: 64 % of the height, standing on the bottom edge, 780 art units wide at that scale.
    const boxH = 692;
    const boxW = 794;
    const [x, y] = [Math.round(960 - boxW / 2), 1080 - boxH];
    const n = FPS; // one second into the first scene
    const dir = path.join(scratch, "host-frames");
    fs.mkdirSync(dir, { recursive: true });
    const crop = `crop=${boxW}:${boxH}:${x}:${y}`;
    const exported = path.join(dir, "export.png");
    ff(["-i", out, "-vf", `select=eq(n\\,${n}),${crop}`, "-vsync", "0", "-frames:v", "1", exported]);
    // The host's frame laid over the exported box changes it little when the host is there.
    const over = path.join(dir, "over.png");
    ff(["-i", exported, "-c:v", "libvpx-vp9", "-i", clip, "-filter_complex",
      `[1:v]select=eq(n\\,${n}),setpts=PTS-STARTPTS[h];[0:v][h]overlay=0:0`, "-frames:v", "1", over]);
    // ... and much over a plain grey box, so the clip's frame does hold the host.
    const grey = path.join(dir, "grey.png");
    ff(["-f", "lavfi", "-i", `color=c=gray:s=${boxW}x${boxH}`, "-frames:v", "1", grey]);
    const greyOver = path.join(dir, "grey-over.png");
    ff(["-i", grey, "-c:v", "libvpx-vp9", "-i", clip, "-filter_complex",
      `[1:v]select=eq(n\\,${n}),setpts=PTS-STARTPTS[h];[0:v][h]overlay=0:0`, "-frames:v", "1", greyOver]);
    fs.copyFileSync(frameOf(out, n, path.join(dir, "whole.png")), path.join(artifacts, "wiring-host-export.png"));
    const onExport = psnrOfPictures(exported, over);
    const onGrey = psnrOfPictures(grey, greyOver);
    console.log(`# the host laid over the exported box: ${onExport} dB; over a grey box: ${onGrey} dB`);
    assert(onExport >= 28 && onGrey < onExport - 8, `PSNR ${onExport} dB over the export, ${onGrey} dB over grey`);
    await driver.click(session, "#export-done");
  });

  await check("a transition picked for a cut on the Timeline is the user's own, and the editor's reason goes", async () => {
    const before = await openNow(session);
    await driver.click(session, "[data-cut]");
    await waitFor(session, `return document.querySelector('select[aria-label="Transition"]') !== null`, "the cut's panel");
    await sync(
      session,
      `const select = document.querySelector('select[aria-label="Transition"]');
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, "dissolve");
       select.dispatchEvent(new Event("change", { bubbles: true }));
       return null;`,
    );
    await waitFor(
      session,
      `return window.__lumarroTest.openProjectNow().scenes.some((s) => (s.shots ?? []).some((x) => x.transitionBy === "user"))`,
      "the picked transition",
    );
    const picked = (await openNow(session)).scenes.flatMap((s) => s.shots ?? []).filter((x) => x.transitionBy === "user");
    assert(picked.length === 1 && picked[0].transition === "dissolve" && picked[0].cutWhy === undefined, JSON.stringify(picked));
    const was = before.scenes.flatMap((s) => s.shots ?? []).find((x) => x.id === picked[0].id);
    assert(typeof was?.cutWhy === "string", `the editor's reason before: ${JSON.stringify(was)}`);
    await screenshot(session, "wiring-cut-picked.png");
  });

  // ---- a stick-figure shot with a generated picture --------------------------------------------------------
  const FIG_NARRATION = "Two keepers climbed the old lighthouse every night to light the lamp for the boats.";
  const figures = {
    ...base,
    id: "wiring-figures",
    title: "The keepers",
    script: FIG_NARRATION,
    editing: "off",
    scenes: [
      {
        id: "scene_1",
        index: 0,
        narration: FIG_NARRATION,
        visualPrompt: FIG_NARRATION,
        audio: take("figures", 4000),
        words: wordsOf(FIG_NARRATION),
        shots: [
          {
            id: "figures_1",
            footage: "figures",
            visualPrompt: "two keepers and a lighthouse",
            weight: 1,
            fromWord: 0,
            figures: {
              groups: [{ who: "stick", count: 2, fromWord: "keepers" }],
              objects: [
                {
                  name: "lighthouse",
                  picture: {
                    prompt:
                      "a lighthouse, drawn as a simple black marker line drawing of one subject, isolated on a pure white background, few flat colours, the drawing alone with no whiteboard, frame or panels",
                  },
                },
              ],
              labels: [],
            },
          },
        ],
      },
    ],
  };

  await check("a stick-figure shot naming an object the props library lacks gets its generated picture, which the export shows", async () => {
    const asked = () => road.requests.filter((r) => r.path.includes("predictions")).length;
    const before = asked();
    await w.saveProject(session, figures);
    // Visuals "Auto-fill": the run draws the shot itself.
    await openAndRun(session, figures.id, { writePrompts: false, voice: false });
    const phase = await runEnd(session);
    assert(phase === "done", `the run ended ${phase}`);
    assert(asked() === before + 1, `${asked() - before} pictures asked of the image service`);
    const shot = (await openNow(session)).scenes[0].shots[0];
    const picture = shot.figures.objects[0].picture;
    assert(picture.path && fs.existsSync(picture.path), JSON.stringify(picture));
    const clip = shot.visual?.path;
    assert(shot.visual?.source === "graphic" && fs.existsSync(clip), JSON.stringify(shot.visual));
    await driver.click(session, '[data-stage-tab="timeline"]');
    const out = await w.exportMp4(session, "wiring-figures", { enableMs: 300000 });
    const saved = (await w.invoke(session, "project_load", { id: figures.id })).scenes[0].shots[0];
    // The export drew nothing again: the clip drawn with the picture is the one it shows.
    assert(saved.visual.path === clip, `${saved.visual.path} after ${clip}`);
    await driver.click(session, "#export-done");
    w.exportShowsClip({ clip, exported: out, index: 3 * FPS, name: "wiring-figures" });
    // Beside the figures, above the ground, the picture stands on the paper: far from the bare paper there.
    const dir = path.join(scratch, "figures-frames");
    fs.mkdirSync(dir, { recursive: true });
    const crop = "crop=768:594:1056:162";
    const beside = path.join(dir, "beside.png");
    ff(["-i", out, "-vf", `select=eq(n\\,${3 * FPS}),${crop}`, "-vsync", "0", "-frames:v", "1", beside]);
    const paper = path.join(dir, "paper.png");
    ff(["-f", "lavfi", "-i", "color=c=0xf4efe2:s=768x594", "-frames:v", "1", paper]);
    const plain = psnrOfPictures(beside, paper);
    console.log(`# beside the figures against bare paper: ${plain} dB`);
    assert(plain < 22, `nothing stands beside the figures: ${plain} dB against bare paper`);
  });

  // ---- Doodle: the same characters on every board -----------------------------------------------------------
  const BOARDS = [
    "Ada Brook kept the harbour for forty years. Every morning she rang the bell before the boats went out.",
    "One winter a young docker named Tom Reed came to work for her. He had never seen the sea before.",
  ];
  const doodle = {
    ...base,
    id: "wiring-doodle",
    title: "The harbour master",
    origin: "whiteboard",
    whiteboardStage: "voice",
    imageStyle: "whiteboard-drawing",
    consistency: true,
    cast: [],
    auto: { ...base.auto, imageProvider: "runware" },
    script: BOARDS.join("\n\n"),
    whiteboard: { sounds: "off" },
    scenes: BOARDS.map((narration, index) => {
      const words = wordsOf(narration);
      return {
        id: `board_${index + 1}`,
        index,
        narration,
        visualPrompt: "",
        board: { on: true },
        audio: take(`board${index}`, words.length * STEP_MS + 400),
        words,
      };
    }),
  };

  await check('"Plan the boards" with the same characters on every board reads the story bible and sends the characters who come back', async () => {
    await w.saveProject(session, doodle);
    await w.openProject(session, doodle.id);
    await waitFor(session, `return document.querySelector('[data-screen="doodle-project"]') !== null`, "the doodle video");
    await driver.click(session, '[data-stage-tab="plan"]');
    await waitFor(session, `return document.querySelector("#plan-boards") !== null`, "the Plan stage");
    const asked = chat.requests.length;
    await driver.click(session, "#plan-boards");
    await waitFor(
      session,
      `return document.querySelector("#plan-progress") === null && /things drawn/.test(document.querySelector("#plan-summary")?.textContent ?? "")`,
      "the plan",
      60000,
    );
    const sent = chat.requests.slice(asked);
    assert(sent.some((r) => r.system.startsWith("You are the script supervisor")), "no story bible read");
    const plan = sent.find((r) => r.system.startsWith("You are the director of a professional whiteboard"));
    const line =
      "Characters who come back: Ada Brook (harbour master, grey coat, white hair); Tom Reed (young docker, red cap). Whenever a picture shows one of them";
    assert(plan?.user.includes(line), `the plan request: ${plan?.user.slice(0, 600)}`);
    const p = await openNow(session);
    assert(
      JSON.stringify(p.cast.map((c) => c.name)) === JSON.stringify(["Ada Brook", "Tom Reed"]),
      JSON.stringify(p.cast),
    );
    await screenshot(session, "wiring-doodle-plan.png");
  });

  // ---- a picture's drawing order ------------------------------------------------------------------------------
  // The picture lives in the project's own folder, where the page may read it.
  const drawing = path.join(await w.projectMedia(session, { ...doodle, id: "wiring-order" }), "two-boxes.png");
  ff(["-f", "lavfi", "-i",
    "color=c=white:s=480x320,drawbox=x=40:y=60:w=150:h=200:color=black:t=8,drawbox=x=290:y=60:w=150:h=200:color=black:t=8",
    "-frames:v", "1", drawing]);
  const ORDER_NARRATION = "Two boxes stood side by side on the quay, waiting for the ship.";
  // Two boards alike but for the order: the first board's picture gets one in its editor.
  const orderBoard = (n) => ({
    ...doodle.scenes[0],
    id: `board_${n}`,
    index: n - 1,
    narration: ORDER_NARRATION,
    words: wordsOf(ORDER_NARRATION),
    audio: take(`order${n}`, 3000),
    shots: [
      {
        id: `boxes_${n}`,
        footage: "ai-image",
        visualPrompt: "two boxes",
        weight: 1,
        fromWord: 0,
        visual: { kind: "image", source: "upload", path: drawing },
      },
    ],
  });
  const order = {
    ...doodle,
    id: "wiring-order",
    title: "Two boxes",
    consistency: false,
    whiteboardStage: "plan",
    script: `${ORDER_NARRATION}\n\n${ORDER_NARRATION}`,
    scenes: [orderBoard(1), orderBoard(2)],
  };

  await check("a picture's drawing order is set in the thing's editor and its board is drawn with it", async () => {
    await w.saveProject(session, order);
    await w.openProject(session, order.id);
    await driver.click(session, '[data-stage-tab="visuals"]');
    await driver.click(session, '[data-thing="boxes_1"]');
    await waitFor(session, `return document.querySelector("#thing-order-picture")?.complete === true`, "the picture in the editor");
    // "Draw last", then a click on the left box: its strokes are drawn after the right box's.
    await driver.click(session, '[data-order-list="last"]');
    const at = await sync(
      session,
      `const img = document.querySelector("#thing-order-picture");
       img.scrollIntoView({ block: "center" });
       const r = img.getBoundingClientRect();
       return { x: Math.round(r.left + r.width * 115 / 480), y: Math.round(r.top + r.height * 60 / 320) };`,
    );
    await w.wd("POST", `/session/${session}/actions`, {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", duration: 0, origin: "viewport", x: at.x, y: at.y },
            { type: "pointerDown", button: 0 },
            { type: "pointerUp", button: 0 },
          ],
        },
      ],
    });
    await w.wd("DELETE", `/session/${session}/actions`);
    await waitFor(session, `return document.querySelector('[data-order-point="last"]') !== null`, "the point on the picture");
    const wb = (await openNow(session)).scenes[0].shots[0].wb;
    const [[px, py]] = wb?.order?.last ?? [[NaN, NaN]];
    assert(Math.abs(px - 0.24) < 0.02 && Math.abs(py - 0.19) < 0.02, JSON.stringify(wb));
    await screenshot(session, "wiring-order-editor.png");

    // The boards are drawn in the background; the first with its order.
    await waitFor(
      session,
      `const [a, b] = window.__lumarroTest.openProjectNow()?.scenes ?? [];
       return !!(a?.boardClip?.path && b?.boardClip?.path && a.boardClip.key.includes('"order":{"last":[['))`,
      "both boards drawn",
      600000,
    );
    const [one, two] = (await openNow(session)).scenes.map((s) => s.boardClip);
    assert(!two.key.includes('"order"'), two.key);
    // While the hand draws the picture, the two boards show different strokes.
    const dir = path.join(scratch, "order-frames");
    fs.mkdirSync(dir, { recursive: true });
    const frames = [6, 12, 18, 24, 30, 45, 60];
    const psnr = frames.map((n) => {
      const a = frameOf(one.path, n, path.join(dir, `ordered-${n}.png`));
      const b = frameOf(two.path, n, path.join(dir, `plain-${n}.png`));
      return psnrOfPictures(a, b);
    });
    const most = frames[psnr.indexOf(Math.min(...psnr))];
    fs.copyFileSync(path.join(dir, `ordered-${most}.png`), path.join(artifacts, "wiring-order-ordered.png"));
    fs.copyFileSync(path.join(dir, `plain-${most}.png`), path.join(artifacts, "wiring-order-plain.png"));
    console.log(`# the boards with and without the order at frames ${frames.join(", ")}: ${psnr.join(", ")} dB`);
    assert(Math.min(...psnr) < 35, `the boards hardly differ: ${psnr.join(", ")} dB`);
  });

  await check("the Boards stage with the drawing order in a thing's editor looks finished in both themes at 1360×860 and 1080×700", async () => {
    await waitFor(session, `return document.querySelector("#thing-order") !== null`, "the thing's editor");
    await w.looksFinished(session, "wiring-order-editor");
    // The field itself, scrolled into view, in both themes at the narrow size.
    await w.resize(session, 1080, 700);
    for (const dark of [false, true]) {
      await w.theme(session, dark);
      await sync(session, `document.querySelector("#thing-order").scrollIntoView({ block: "center" }); return null;`);
      await screenshot(session, `wiring-order-field-1080-${dark ? "dark" : "light"}.png`);
    }
    await w.theme(session, false);
    await w.resize(session, 1360, 860);
  });

  await check("no request reached a service these runs do not use", async () => {
    assert(chat.unexpected.length === 0 && road.unexpected.length === 0, JSON.stringify([chat.unexpected, road.unexpected]));
  });
} catch (e) {
  w.fail("the wiring run", e);
}
await w.finish();

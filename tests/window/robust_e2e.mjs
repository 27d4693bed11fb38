// Damaged and huge projects in the real window. A project only looked at (every stage shown, then closed) keeps its
// file's bytes, a blank-script one included. A document with a wrong-typed field in every record the interface reads
// (scenes, shots, their data, the voice, the tracks, the story bible, the recording...) opens, and every stage and
// every shot editor shows without the error screen; a SceneSync and a whiteboard project with their own faults do
// the same, and a doodle video whose boards hold records of every wrong type, or 100,000 things, or a chart point of
// 1e308, opens to a Boards stage that works; a board of 140 things on one page opens cut to what a page shows and
// plays its preview for a minute within a bound of memory that does not grow from loop to loop. Run by
// scripts/test.d/window.sh:
//   node tests/window/robust_e2e.mjs <lumarro binary> <artifact folder>
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { descendants } from "../../bench/processes.mjs";
import { assert, startWindowRun, videoStream } from "./harness.mjs";
import { onePageBoard, playBoardFor } from "./pageBoard.mjs";

const w = await startWindowRun();
const { driver, sync, waitFor, check } = w;

const picture = path.join(w.scratch, "still.png");
execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "color=c=teal:s=640x360", "-frames:v", "1", picture]);
const image = { kind: "image", source: "ai", path: picture };

// ---- the damaged documents ---------------------------------------------------------------------------------------

const said = (i) => `In ${1900 + i} the river rose by 12 metres and 40 towns from Lisbon to Porto were flooded.`;
const healthyShot = (i) => ({
  id: `shot_${i}`, footage: "ai-image", visualPrompt: "a flooded town", weight: 1, visual: { ...image },
  animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1.1 } },
});

// One wrong field in each scene (the first group) or in each scene's only shot (the second), named for the report.
const SCENE_FAULTS = {
  "scene audio: 5": (s) => (s.audio = 5),
  "scene audio.durationMs: \"x\"": (s) => (s.audio = { path: picture, durationMs: "x" }),
  "scene words: [null, 5]": (s) => (s.words = [null, 5]),
  "scene words: \"w\" (voiced)": (s) => (s.words = "w"),
  "scene words with a text time": (s) => (s.words = [{ word: 5, startMs: "a", endMs: {} }]),
  "scene durationMs: \"long\"": (s) => (s.durationMs = "long"),
  "scene animation: \"a\"": (s) => (s.animation = "a"),
  "scene animation.kenBurns: 5": (s) => (s.animation = { kenBurns: 5 }),
  "scene board: \"b\"": (s) => (s.board = "b"),
  "scene host: \"h\"": (s) => (s.host = "h"),
  "scene host.beats: 5": (s) => (s.host = { on: true, beats: 5 }),
  "scene narration: 5": (s) => (s.narration = 5),
  "scene visual: \"v\" (no shots)": (s) => { delete s.shots; s.visual = "v"; },
  "scene marks: \"m\" (no shots)": (s) => { delete s.shots; s.marks = "m"; s.visual = { ...image }; },
  "scene characterIds: 5": (s) => (s.characterIds = 5),
};
const SHOT_FAULTS = {
  "shot id: 5": (sh) => (sh.id = 5),
  "shot footage: 5": (sh) => (sh.footage = 5),
  "shot without visualPrompt": (sh) => delete sh.visualPrompt,
  "shot weight: \"w\"": (sh) => (sh.weight = "w"),
  "shot fromWord: \"a\"": (sh) => (sh.fromWord = "a"),
  "shot cutShift: \"c\"": (sh) => (sh.cutShift = "c"),
  "shot animation: 5": (sh) => (sh.animation = 5),
  "shot visual: \"v\"": (sh) => (sh.visual = "v"),
  "shot visual.path: 5": (sh) => (sh.visual = { kind: "image", source: "ai", path: 5 }),
  "shot graphicText: 5": (sh) => { sh.footage = "motion-graphic"; sh.graphicText = 5; sh.graphicTemplate = "statement"; },
  "shot graphicTemplate: []": (sh) => { sh.footage = "motion-graphic"; sh.graphicText = "Floods"; sh.graphicTemplate = []; },
  "shot cardClip: \"c\"": (sh) => { sh.footage = "motion-graphic"; sh.graphicText = "Floods"; sh.cardClip = "c"; },
  "shot chart: \"c\"": (sh) => { sh.footage = "chart"; sh.chart = "c"; },
  "shot chart.points: \"x\"": (sh) => { sh.footage = "chart"; sh.chart = { kind: "bar", points: "x" }; },
  "shot chart.points: [null, 5]": (sh) => { sh.footage = "chart"; sh.chart = { kind: "bar", points: [null, 5] }; },
  "shot chart point value: \"12\"": (sh) => { sh.footage = "chart"; sh.chart = { kind: "bar", points: [{ label: 3, value: "12" }, { label: "b", value: 40 }] }; },
  "shot chart.stages: \"s\"": (sh) => { sh.footage = "chart"; sh.chart = { kind: "race", stages: "s", points: [{ label: "a", value: 12, from: 40 }] }; },
  "shot chart.title: {}": (sh) => { sh.footage = "chart"; sh.chart = { kind: "bar", title: {}, points: [{ label: "a", value: 12 }, { label: "b", value: 40 }] }; },
  "shot map: \"m\"": (sh) => { sh.footage = "map"; sh.map = "m"; },
  "shot map.places: \"Lisbon\"": (sh) => { sh.footage = "map"; sh.map = { kind: "pins", places: "Lisbon" }; },
  "shot map.values: \"v\"": (sh) => { sh.footage = "map"; sh.map = { kind: "bubbles", places: ["Lisbon", "Porto"], values: "v" }; },
  "shot map.places: [5, null]": (sh) => { sh.footage = "map"; sh.map = { kind: "pins", places: [5, null] }; },
  "shot timeline: \"t\"": (sh) => { sh.footage = "timeline"; sh.timeline = "t"; },
  "shot timeline.events: \"x\"": (sh) => { sh.footage = "timeline"; sh.timeline = { title: "Floods", events: "x" }; },
  "shot timeline.events: [5, null]": (sh) => { sh.footage = "timeline"; sh.timeline = { events: [5, null] }; },
  "shot timeline event when: 1900": (sh) => { sh.footage = "timeline"; sh.timeline = { events: [{ when: 1900, label: 5 }, { when: "1901", label: "b" }] }; },
  "shot figures: \"f\"": (sh) => { sh.footage = "figures"; sh.figures = "f"; },
  "shot figures.labels: 5": (sh) => { sh.footage = "figures"; sh.figures = { labels: 5, groups: "g" }; },
  "shot characterIds: \"c\"": (sh) => (sh.characterIds = "c"),
  "shot hook: \"h\"": (sh) => (sh.hook = "h"),
  "shot hook.beats: \"b\"": (sh) => (sh.hook = { style: "rapid-fire", beats: "b" }),
  "shot hookClip: 5": (sh) => (sh.hookClip = 5),
  "shot photoTreatment: \"p\"": (sh) => (sh.photoTreatment = "p"),
  "shot photoTreatment.kind: 5": (sh) => (sh.photoTreatment = { kind: 5, text: [] }),
  "shot treatmentClip: \"t\"": (sh) => (sh.treatmentClip = "t"),
  "shot wb: \"w\"": (sh) => (sh.wb = "w"),
  "shot marks: \"m\"": (sh) => (sh.marks = "m"),
  "shot marks: [5, null]": (sh) => (sh.marks = [5, null]),
  "shot marks with a text word": (sh) => (sh.marks = [{ id: "m1", kind: "circle", word: "x", at: "y" }]),
  "shot atmos: 5": (sh) => (sh.atmos = 5),
  "shot transition: 5": (sh) => (sh.transition = 5),
  "shot sfx: {}": (sh) => (sh.sfx = {}),
  "shot lightFx: 5": (sh) => (sh.lightFx = 5),
};
const TOP_FAULTS = {
  "voice.name: {}": (p) => (p.voice = { provider: "edge", name: {}, rate: "+0%", pitch: "+0Hz" }),
  "caption: \"c\"": (p) => (p.caption = "c"),
  "music: 5": (p) => (p.music = 5),
  "sfx: \"s\"": (p) => (p.sfx = "s"),
  "lightFx: 5": (p) => (p.lightFx = 5),
  "tracks: [5, null]": (p) => (p.tracks = [5, null, { id: "track_a", kind: "overlay", clips: "x" },
    { id: "track_b", kind: "audio", clips: [5, { id: "clip_a", kind: "audio", startMs: "a", durationMs: null }] }]),
  "storyBible.chapters: \"x\"": (p) => (p.storyBible = { logline: "Floods", chapters: "x", locations: [5], sequences: "s" }),
  "voiceover: \"v\"": (p) => (p.voiceover = "v"),
  "cast: [5]": (p) => (p.cast = [5, { id: "cast_a", name: 5, images: "i" }]),
  "styleLock: \"s\"": (p) => (p.styleLock = "s"),
  "look: 5": (p) => (p.look = 5),
  "screenText: \"x\"": (p) => (p.screenText = "x"),
  "host: \"h\"": (p) => (p.host = "h"),
  "characters: \"c\"": (p) => (p.characters = "c"),
  "director.palette: \"x\"": (p) => (p.director = { palette: "x", maxShotsPerScene: "4" }),
  "auto: 5": (p) => (p.auto = 5),
  "youtubeCheck.items: \"i\"": (p) => (p.youtubeCheck = { items: "i", durationMs: 4 }),
  "musicBeats.beats: \"b\"": (p) => (p.musicBeats = { key: "m", bpm: "x", beats: "b" }),
  "atmosClips: \"a\"": (p) => (p.atmosClips = "a"),
  "doodleClips: 5": (p) => (p.doodleClips = 5),
  "customStyle: \"c\"": (p) => (p.customStyle = "c"),
  "vision: \"v\"": (p) => (p.vision = "v"),
  "cutPunch: \"x\"": (p) => (p.cutPunch = "x"),
  "renderedAt: \"yesterday\"": (p) => (p.renderedAt = "yesterday"),
  "transcriptionLanguage: 5": (p) => (p.transcriptionLanguage = 5),
  "mapTheme: 5": (p) => (p.mapTheme = 5),
  "llm: \"x\"": (p) => (p.llm = "x"),
};

function damagedVideo() {
  // A drawn shot (card, chart, map, timeline, figures) has no picture of its own, so only its own editor opens.
  const shotFault = (f) => (s) => {
    f(s.shots[0]);
    if (!["ai-image", 5].includes(s.shots[0].footage)) delete s.shots[0].visual;
  };
  const faults = [...Object.values(SCENE_FAULTS), ...Object.values(SHOT_FAULTS).map(shotFault)];
  const scenes = faults.map((fault, i) => {
    const narration = said(i);
    const scene = {
      id: `scene_${i}`, index: i, narration, visualPrompt: "a flooded town",
      audio: { path: picture, durationMs: 6000 },
      words: narration.split(" ").map((word, k) => ({ word, startMs: k * 400, endMs: k * 400 + 330 })),
      shots: [healthyShot(i)],
    };
    fault(scene);
    return scene;
  });
  const p = {
    id: "damaged-video", title: "Damaged video", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
    sourceMode: "ai-director", script: scenes.map((_, i) => said(i)).join("\n\n"), scenes,
    host: { characterId: "h1", place: "left" },
  };
  for (const fault of Object.values(TOP_FAULTS)) fault(p);
  return p;
}

function damagedSceneSync() {
  return {
    id: "damaged-sync", title: "Damaged SceneSync", schemaVersion: 1, origin: "scenesync", aspectRatio: "16:9",
    fps: 30, sourceMode: "ai-image", script: "",
    scenes: [
      { id: "sync_1", index: 0, narration: "One.", visualPrompt: "", audio: 5, durationMs: 3000 },
      { id: "sync_2", index: 1, narration: "Two.", visualPrompt: "", durationMs: "x", visual: "v" },
    ],
  };
}

function damagedWhiteboard() {
  const scenes = [0, 1].map((i) => ({
    id: `wb_${i}`, index: i, narration: said(i), visualPrompt: "a river", board: { on: true },
    shots: [{ id: `wbs_${i}`, footage: "ai-image", weight: 1, wb: i ? "w" : { kind: 5 } }],
  }));
  return {
    id: "damaged-board", title: "Damaged board", schemaVersion: 1, origin: "whiteboard", whiteboardStage: "ready",
    whiteboard: { style: 5 }, aspectRatio: "16:9", fps: 30, sourceMode: "ai-image",
    script: scenes.map((s) => s.narration).join("\n\n"), scenes,
  };
}

// What a board's record holds, each of the wrong type in one board (the board's own shot keeps the stage open).
const BOARD_FAULTS = {
  "elements: [5, null]": (b) => (b.elements = [5, null]),
  "elements: [{kind: 5}]": (b) => (b.elements = [{ kind: 5 }]),
  "elements: \"e\"": (b) => (b.elements = "e"),
  "elements: 5": (b) => (b.elements = 5),
  "elements: {}": (b) => (b.elements = {}),
  "elements: [[], true, \"x\"]": (b) => (b.elements = [[], true, "x"]),
  "element fields of the wrong type": (b) => (b.elements = [{ kind: "text", page: "2", slot: 5, at: null, draw: "x",
    colourDur: {}, text: 5, emphasis: [], note: 7, enter: 3 }, { kind: "shape", shape: {}, at: "1" }]),
  "element picture, frame and order": (b) => (b.elements = [{ kind: "picture", page: 1, slot: "hero", at: 0, draw: 1,
    colourDur: 0, picture: 5, frameMs: "x", recipe: 4, order: { first: "x", last: [[0.5], null, [0.2, 0.3]] } }]),
  "element chart: \"c\" and points [null, 5]": (b) => (b.elements = [
    { kind: "chart", page: 1, slot: "hero", at: 0, draw: 1, colourDur: 0, chart: "c" },
    { kind: "chart", page: 2, slot: "hero", at: 1, draw: 1, colourDur: 0, chart: { points: [null, 5, { label: 2, value: "3" }] } }]),
  "element icon: 5, page: 1e9": (b) => (b.elements = [{ kind: "icon", icon: 5, page: 1e9, slot: "center", at: 0, draw: 1, colourDur: 0 }]),
  "band: \"b\", host: 5": (b) => { b.band = "b"; b.host = 5; },
};

/** A doodle video with one board per wrong-typed board record, its shots' board settings and its settings damaged too. */
function damagedBoards() {
  const scenes = Object.values(BOARD_FAULTS).map((fault, i) => {
    const board = { on: true, elements: [{ kind: "text", page: 1, slot: "title", at: 0, draw: 1, colourDur: 0, text: "Rivers rise" }] };
    fault(board);
    return {
      id: `bd_${i}`, index: i, narration: said(i), visualPrompt: "a river", durationMs: 5000, board,
      shots: [{ id: `bds_${i}`, footage: "ai-image", weight: 1, visualPrompt: "a river",
        wb: i % 2 ? { kind: "text", text: "The river rose", page: "2", slot: 5, shift: "x", wait: {}, drawTime: null,
          enter: 7, recipe: [], shape: 5, order: { first: "x" } } : { kind: "icon", icon: 5, order: 5 } }],
      ...(i === 0 ? { boardClip: { path: 5, key: "k", videos: "v" } } : {}),
    };
  });
  return {
    id: "damaged-boards", title: "Damaged boards", schemaVersion: 1, origin: "whiteboard", whiteboardStage: "plan",
    whiteboard: { board: 5, camera: [], pullBack: "yes", wobble: 1, handIn: "x", ownHand: "h", sounds: "off" },
    aspectRatio: "16:9", fps: 30, sourceMode: "ai-director", script: scenes.map((s) => s.narration).join("\n\n"), scenes,
  };
}

/** A doodle video whose first board holds 100,000 things and whose second is planned from 20,000 shots. */
function hugeBoards() {
  const shapes = ["arrow", "circle", "underline", "box"];
  const slots = ["title", "left", "right", "a", "b", "c", "caption"];
  const elements = Array.from({ length: 100_000 }, (_, i) => ({
    id: `e${i}`, kind: "shape", shape: shapes[i % 4], page: Math.floor(i / 7) + 1, slot: slots[i % 7],
    at: i * 0.05, draw: 0.04, colourDur: 0,
  }));
  const shots = (n, id) => Array.from({ length: n }, (_, k) => ({ id: `${id}_${k}`, footage: "ai-image", weight: 1,
    visualPrompt: "a river", wb: { kind: "shape", shape: shapes[k % 4] } }));
  const scenes = [
    { id: "big_1", index: 0, narration: said(0), visualPrompt: "a river", durationMs: 12000, board: { on: true, elements },
      shots: shots(1, "big_1") },
    { id: "big_2", index: 1, narration: said(1), visualPrompt: "a river", durationMs: 12000, board: { on: true },
      shots: shots(20_000, "big_2") },
  ];
  return {
    id: "huge-boards", title: "Huge boards", schemaVersion: 1, origin: "whiteboard", whiteboardStage: "plan",
    whiteboard: { sounds: "off", draws: "tool" }, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director",
    script: scenes.map((s) => s.narration).join("\n\n"), scenes,
  };
}

/** A doodle video whose one board holds a chart with a point near the largest number a document can hold. */
function hugeValueBoard() {
  const chart = { points: [{ label: "a", value: 5 }, { label: "b", value: 1e308 }] };
  const elements = [
    { id: "c", kind: "chart", page: 1, slot: "hero", at: 0.2, draw: 1.5, colourDur: 0, chart },
    { id: "t", kind: "text", page: 1, slot: "caption", at: 2, draw: 0.8, colourDur: 0, text: "Rivers rise" },
  ];
  const scenes = [{ id: "huge_value", index: 0, narration: said(0), visualPrompt: "a river", durationMs: 4000,
    board: { on: true, elements }, shots: [{ id: "hv_0", footage: "ai-image", weight: 1, visualPrompt: "a river" }] }];
  return {
    id: "huge-value-board", title: "Huge value board", schemaVersion: 1, origin: "whiteboard", whiteboardStage: "ready",
    whiteboard: { sounds: "off" }, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director", script: said(0), scenes,
  };
}

/** The summed PSS of the application and its WebKit processes in MiB, with the web processes' ids. */
function windowPss() {
  let kib = 0;
  const web = [];
  for (const [pid, comm] of descendants()) {
    if (!/^(lumarro|WebKit(?!WebDriver))/.test(comm)) continue;
    if (comm.startsWith("WebKitWeb")) web.push(pid);
    try {
      kib += Number(/^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return { mib: kib / 1024, web };
}

/**
 * Runs `work` while the window's summed PSS rises at most `mib` over what it held at the start, read every quarter
 * second; past that the web process is ended at once (a page whose memory runs away takes the machine with it) and
 * the work fails. Answers the PSS at the start and the largest.
 */
async function withinMemory(mib, work) {
  const start = windowPss().mib;
  let largest = start;
  let timer;
  const over = new Promise((_, reject) => {
    timer = setInterval(() => {
      const now = windowPss();
      largest = Math.max(largest, now.mib);
      if (now.mib <= start + mib) return;
      for (const pid of now.web) process.kill(pid, "SIGKILL");
      reject(new Error(`the window's PSS rose from ${start.toFixed(0)} to ${now.mib.toFixed(0)} MiB (bound: a rise of ${mib} MiB)`));
    }, 250);
  });
  try {
    await Promise.race([work(), over]);
  } finally {
    clearInterval(timer);
  }
  return { start, largest };
}

// ---- walking the screens -----------------------------------------------------------------------------------------

/** The error screen's message, or null. */
const crashedScript = `const box = document.querySelector('[role="alert"] h1');
  return box && box.textContent === "Something went wrong" ? box.parentElement.querySelector("pre")?.textContent ?? "?" : null;`;

/** A wait's script: true once `css` finds an element, or once the error screen shows. */
const foundOrCrashed = (css) => `return document.querySelector(${JSON.stringify(css)}) !== null || (() => { ${crashedScript} })() !== null`;

/**
 * Reloads the page and opens the project again (after the error screen). The store holds the project once the
 * hook's promise settles; the project's frame renders after that, so this waits for its stage tabs (or the error
 * screen): on a busy machine a look at the tabs straight away could find none.
 */
async function reopen(session, projectId) {
  await w.wd("POST", `/session/${session}/url`, { url: "lumarro://localhost/" });
  await waitFor(session, `return typeof window.__lumarroTest?.openProject === "function"`, "the test hooks");
  await w.openProject(session, projectId);
  await waitFor(session, foundOrCrashed("[data-stage-tab]"), "the project's stage tabs", 60000);
}

/** Leaves the open project by its "Back to" button, as a user would, and waits for its frame to close. */
async function closeProject(session) {
  const frame = "[data-screen=project], [data-screen=doodle-project]";
  await sync(session, `[...document.querySelectorAll("${frame}")].flatMap((f) => [...f.querySelectorAll("header button")])
    .find((b) => b.textContent.includes("Back to"))?.click(); return null;`);
  await waitFor(session, `return document.querySelector("${frame}") === null`, "the project to close");
}

/** Shows one stage; answers the error screen's message or null. A click before its tab is drawn would do nothing. */
async function showStage(session, stage) {
  const tab = `[data-stage-tab="${stage}"]`;
  await waitFor(session, foundOrCrashed(tab), `the ${stage} tab`, 60000);
  await sync(session, `document.querySelector('${tab}')?.click(); return null;`);
  await waitFor(session, foundOrCrashed(`[data-stage-shown="${stage}"]`), `the ${stage} stage`, 60000);
  await new Promise((r) => setTimeout(r, 300));
  return sync(session, crashedScript);
}

/**
 * On the Visuals stage, opens every editor of every shot of scene `n` from editor `from` on and closes it again;
 * stops at the first error screen. The list draws only the scenes in view, so it is first scrolled to the card.
 * Answers {crash, step, at} (step: the editor that showed it) or {steps}.
 */
const editorWalk = `const [n, from, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const crashed = () => { ${crashedScript} };
  (async () => {
    const scroller = document.querySelector("[data-stage-shown]");
    const cardOf = () => document.querySelector('[data-visuals-scene="' + n + '"]');
    let card = cardOf();
    if (!card) {
      // Scrolled up past it, or not yet down to it.
      const shown = [...document.querySelectorAll("[data-visuals-scene]")].map((c) => Number(c.dataset.visualsScene));
      const step = shown.length && Math.min(...shown) > n ? -400 : 400;
      for (let k = 0; !card && k < 600; k++) {
        scroller.scrollTop += step;
        await frame();
        card = cardOf();
      }
    }
    if (!card) return done({ crash: "the card never showed in the list", step: from + 1, at: "scene " + n });
    card.scrollIntoView({ block: "start" });
    await frame();
    let step = 0;
    const tiles = [...card.querySelectorAll("[data-shot-tile]")];
    for (let t = 0; t < Math.max(1, tiles.length); t++) {
      if (tiles[t]) { tiles[t].click(); await frame(); }
      const editors = [...card.querySelectorAll("[data-editor]")].map((b) => b.dataset.editor);
      for (const id of editors) {
        step++;
        if (step <= from) continue;
        const at = "scene " + n + " shot " + (t + 1) + " editor " + id;
        card.querySelector('[data-editor="' + id + '"]')?.click();
        for (let k = 0; k < 20 && !document.querySelector("[data-editor-open]") && !crashed(); k++) await frame();
        await frame();
        const c = crashed();
        if (c !== null) return done({ crash: c, step, at });
        document.querySelector("#shot-editor-done")?.click();
        await frame();
      }
    }
    done({ steps: step });
  })();`;

/**
 * Selects every scene block and shot on the Timeline's lanes and every clip, one step at a time from `from`. The
 * lanes hold only the blocks near their view, so the whole video is first fitted in view.
 */
const timelineWalk = `const [from, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const crashed = () => { ${crashedScript} };
  (async () => {
    [...document.querySelectorAll("[data-timeline] button")].find((b) => b.textContent === "Fit")?.click();
    await frame();
    await frame();
    const started = performance.now();
    const targets = [...document.querySelectorAll("[data-scene-block], [data-shot], [data-clip]")];
    for (let step = from; step < targets.length; step++) {
      if (performance.now() - started > 30000) return done({ more: true, step });
      const el = document.querySelectorAll("[data-scene-block], [data-shot], [data-clip]")[step];
      if (!el) continue;
      el.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, clientX: 1, clientY: 1 }));
      el.dispatchEvent(new PointerEvent("pointerup", { bubbles: true, clientX: 1, clientY: 1 }));
      el.click();
      await frame();
      await frame();
      const c = crashed();
      if (c !== null) return done({ crash: c, step: step + 1, at: el.outerHTML.slice(0, 120) });
    }
    done({ done: true, steps: targets.length });
  })();`;

/** Opens the project and walks its stages (and the Visuals editors and the Timeline's items); answers the crashes. */
async function walk(session, project, stages) {
  const crashes = [];
  await w.saveProject(session, project);
  await reopen(session, project.id);
  let c = await sync(session, crashedScript);
  if (c !== null) {
    crashes.push(`opening: ${c}`);
    return crashes;
  }
  for (const stage of stages) {
    c = await showStage(session, stage);
    if (c !== null) {
      crashes.push(`${stage}: ${c}`);
      await reopen(session, project.id);
      continue;
    }
    if (stage === "visuals" && (await sync(session, `return document.querySelector("#visuals-scenes") !== null`))) {
      const count = await sync(session, `return window.__lumarroTest.openProjectNow().scenes.length`);
      for (let n = 1; n <= count; n++) {
        for (let from = 0; ; ) {
          const r = await driver.run(session, editorWalk, [n, from]);
          if (r.crash === undefined) break;
          crashes.push(`${stage} ${r.at}: ${r.crash}`);
          if (r.crash === "the card never showed in the list") break;
          from = r.step;
          await reopen(session, project.id);
          if ((await showStage(session, stage)) !== null) break;
        }
      }
    }
    if (stage !== "timeline") continue;
    for (let from = 0, guard = 0; guard < 200; guard++) {
      const r = await driver.run(session, timelineWalk, [from]);
      if (r.done) break;
      if (r.more) {
        assert(r.step > from, `the ${stage} walk made no progress at step ${from}`);
        from = r.step;
        continue;
      }
      crashes.push(`${stage} ${r.at}: ${r.crash}`);
      if (r.step <= from) break;
      from = r.step;
      await reopen(session, project.id);
      if ((await showStage(session, stage)) !== null) break;
    }
  }
  return crashes;
}

/** Where two JSON values differ, as "path: before -> after" lines. */
function changes(a, b, at = "") {
  if (JSON.stringify(a) === JSON.stringify(b)) return [];
  if (a && b && typeof a === "object" && typeof b === "object" && Array.isArray(a) === Array.isArray(b))
    return [...new Set([...Object.keys(a), ...Object.keys(b)])].flatMap((k) => changes(a[k], b[k], `${at}.${k}`));
  return [`${at}: ${JSON.stringify(a)?.slice(0, 60)} -> ${JSON.stringify(b)?.slice(0, 60)}`];
}

/** The folder of a stored project. */
async function folderOf(session, id) {
  const renderPath = await w.invoke(session, "project_render_path", { id, name: "probe" });
  return path.dirname(path.dirname(renderPath));
}

const STAGES = ["script", "scenes", "voice", "plan", "visuals", "timeline"];

/** A short voiced project with one picture per scene, as the app would have saved it. */
function lookedAt() {
  const scenes = [0, 1, 2].map((i) => {
    const narration = said(i);
    return {
      id: `scene_${i}`, index: i, narration, visualPrompt: "a flooded town", audio: { path: picture, durationMs: 6000 },
      words: narration.split(" ").map((word, k) => ({ word, startMs: k * 400, endMs: k * 400 + 330 })),
      shots: [healthyShot(i)],
    };
  });
  return {
    id: "looked-at", title: "Only looked at", schemaVersion: 1, aspectRatio: "16:9", fps: 30, sourceMode: "ai-image",
    script: scenes.map((s) => s.narration).join("\n\n"), scenes, createdAt: 1_600_000_000_000,
    updatedAt: 1_600_000_000_000,
  };
}

/** A project of sizes no screen can show: a million chart points, 50,000 timeline events, 10 MB texts. */
function hugeProject() {
  const ten = "word ".repeat(2_097_152);
  const narration = said(0);
  const shot = (id, extra) => ({ id, visualPrompt: "a flood", weight: 1, ...extra });
  return {
    id: "huge", title: "Huge", schemaVersion: 1, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director", script: ten,
    scenes: [
      {
        id: "scene_big", index: 0, narration: ten, visualPrompt: ten, audio: { path: picture, durationMs: 6000 },
        shots: [shot("shot_big", { footage: "ai-image", visualPrompt: ten, visual: { ...image } })],
      },
      {
        id: "scene_data", index: 1, narration, visualPrompt: "a flood", audio: { path: picture, durationMs: 12000 },
        shots: [
          shot("chart", { footage: "chart", chart: { kind: "bar",
            points: Array.from({ length: 1_000_000 }, (_, i) => ({ label: `p${i}`, value: i })) } }),
          shot("timeline", { footage: "timeline", timeline: { title: "Floods",
            events: Array.from({ length: 50_000 }, (_, i) => ({ when: `${1000 + i}`, label: "a flood" })) } }),
          shot("map", { footage: "map", map: { kind: "pins", places: Array.from({ length: 9_000 }, () => "Lisbon") } }),
          shot("card", { footage: "motion-graphic", graphicText: ten, graphicTemplate: "statement" }),
        ],
      },
    ],
  };
}

/** Opens the Visuals editor `id` of shot `tile` of scene `n`; answers what the editor shows, or throws. */
async function openEditor(session, n, tile, id, read) {
  const card = `[data-visuals-scene="${n}"]`;
  await waitFor(session, `return document.querySelector('${card}') !== null`, `scene ${n}'s card`);
  await sync(session, `document.querySelector('${card} [data-shot-tile="${tile}"]')?.click(); return null;`);
  await waitFor(session, `return document.querySelector('${card} [data-editor="${id}"]') !== null`, `the ${id} editor's button`);
  await sync(session, `document.querySelector('${card} [data-editor="${id}"]').click(); return null;`);
  await waitFor(session, `return document.querySelector("[data-editor-open]") !== null`, `the ${id} editor`, 30000);
  const shown = await sync(session, read);
  await sync(session, `document.querySelector("#shot-editor-done").click(); return null;`);
  return shown;
}

/**
 * On the Boards stage, selects every board in turn and, once its preview is drawn, scrubs it to the middle and plays
 * it a moment; answers the boards' errors: the error screen's message, or a preview that said it failed.
 */
const boardsWalk = `const done = arguments[0];
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const crashed = () => { ${crashedScript} };
  (async () => {
    const errors = [];
    const count = document.querySelectorAll("#board-list button").length;
    for (let i = 0; i < count; i++) {
      document.querySelectorAll("#board-list button")[i].click();
      await frame();
      for (let k = 0; k < 600 && !crashed(); k++) {
        const canvas = document.querySelector('canvas[aria-label="Board ' + (i + 1) + '"]');
        const failed = canvas?.parentElement.querySelector("p.text-danger");
        if (failed) { errors.push("board " + (i + 1) + ": " + failed.textContent); break; }
        if (!canvas || canvas.dataset.boardReady === "yes") break;
        await new Promise((r) => setTimeout(r, 100));
      }
      const scrub = document.querySelector("#board-scrub");
      if (scrub) {
        const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
        set.call(scrub, String(Number(scrub.max) / 2));
        scrub.dispatchEvent(new Event("input", { bubbles: true }));
        scrub.dispatchEvent(new Event("change", { bubbles: true }));
        await frame();
      }
      document.querySelector("#board-play")?.click();
      for (let k = 0; k < 10; k++) await frame();
      document.querySelector("#board-play")?.click();
      await frame();
      const c = crashed();
      if (c !== null) { errors.push("board " + (i + 1) + ": " + c); break; }
    }
    done({ errors, count });
  })();`;

/** The notes of what opening reset or cut, all of them shown. */
async function openNotes(session) {
  await waitFor(session, `return document.querySelector("#open-notes") !== null`, "the notes of what opening changed", 60000);
  await sync(session, `[...document.querySelectorAll("#open-notes button")].find((b) => b.textContent.startsWith("Show all"))?.click(); return null;`);
  return sync(session, `return [...document.querySelectorAll("[data-open-notes] li")].map((li) => li.textContent)`);
}

let session;
try {
  session = await w.newSession();
  await waitFor(session, `return document.querySelector('[data-screen="dashboard"]') !== null`, "the Dashboard");

  await check("a project only looked at keeps its bytes and its Edited time, a blank-script one included", async () => {
    const blank = { ...lookedAt(), id: "looked-at-blank", title: "", script: "", scenes: [] };
    const damaged = { ...damagedSceneSync(), id: "looked-at-damaged" };
    const directed = { ...lookedAt(), id: "looked-at-directed", sourceMode: "ai-director",
      voice: { provider: "elevenlabs", model: "gone", name: "gone", rate: "+0%", pitch: "+0Hz" } };
    const board = { ...lookedAt(), id: "looked-at-board", origin: "whiteboard", whiteboardStage: "making",
      whiteboard: {}, scenes: lookedAt().scenes.map((sc) => ({ ...sc, board: { on: true } })) };
    for (const project of [lookedAt(), blank, damaged, directed, board]) {
      await w.saveProject(session, project);
      if (project === board) {
        // Its boards stand drawn: a board drawn in the background is the app's own work, stored like an edit, and
        // what counts here is that looking writes nothing.
        const media = await w.projectMedia(session, project);
        const clip = path.join(media, "stand-in.mp4");
        const sound = path.join(media, "stand-in.wav");
        execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "color=c=white:s=320x180:d=1:r=30", "-c:v", "libx264",
          "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-y", clip]);
        execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "1", "-c:a",
          "pcm_s16le", "-y", sound]);
        assert(await sync(session, `return window.__lumarroTest.openBoardsDrawn(...arguments)`, [project.id, clip, sound]),
          "the board video did not open");
        // Closed, so that whatever that opening still had to save is saved before the bytes are taken.
        await closeProject(session);
      }
      const dir = await folderOf(session, project.id);
      // Written again by hand with spacing of its own, so that any write by the app shows in the bytes.
      const files = ["project.json", "summary.json"].map((f) => path.join(dir, f));
      for (const f of files) fs.writeFileSync(f, JSON.stringify(JSON.parse(fs.readFileSync(f, "utf8")), null, 1) + "\n");
      const before = files.map((f) => fs.readFileSync(f));
      await reopen(session, project.id);
      for (const stage of STAGES) {
        const there = await sync(session, `return document.querySelector('[data-stage-tab="${stage}"]:not([disabled])') !== null`);
        if (there) assert((await showStage(session, stage)) === null, `the ${stage} stage shows the error screen`);
      }
      // Longer than the autosave waits after a change (at most 5 s).
      await new Promise((r) => setTimeout(r, 6500));
      await closeProject(session);
      await new Promise((r) => setTimeout(r, 1500));
      files.forEach((f, i) => assert(fs.readFileSync(f).equals(before[i]),
        `${project.id}: ${path.basename(f)} was written: ${changes(JSON.parse(before[i]), JSON.parse(fs.readFileSync(f, "utf8"))).join("; ")}`));
    }
  });

  await check("a million chart points, 50,000 timeline events and 10 MB texts open cut to what the screens show, said, and every stage and editor answers", async () => {
    const project = hugeProject();
    await w.saveProject(session, { ...project, script: "", scenes: [] });
    // Written to the project's file directly: sending 80 MB through the page would take long and prove nothing.
    fs.writeFileSync(path.join(await folderOf(session, project.id), "project.json"), JSON.stringify(project));
    await reopen(session, project.id);
    await waitFor(session, `return document.querySelector("#open-notes") !== null`, "the notes of what was cut", 60000);
    await sync(session, `[...document.querySelectorAll("#open-notes button")].find((b) => b.textContent.startsWith("Show all"))?.click(); return null;`);
    const notes = await sync(session, `return document.querySelector("#open-notes").textContent`);
    for (const cut of ["the chart had 1,000,000 points; it draws at most 8", "the timeline had 50,000 events; it shows at most 6",
      "the script was 10,485,760 characters long; only its first 250,000 are kept"])
      assert(notes.includes(cut), `the notes do not say "${cut}": ${notes}`);
    await w.screenshot(session, "robust-huge-notes.png");
    // Each stage answers within the hang guard of showStage's waits; how long a switch takes, bench/window-memory
    // measures.
    for (const stage of STAGES)
      assert((await showStage(session, stage)) === null, `the ${stage} stage shows the error screen`);
    await showStage(session, "visuals");
    const points = await openEditor(session, 2, 1, "graphic", `return document.querySelectorAll("[data-chart-point]").length`);
    assert(points === 8, `the chart editor shows ${points} points`);
    const events = await openEditor(session, 2, 2, "graphic", `return document.querySelectorAll('[aria-label^="When "]').length`);
    assert(events === 6, `the timeline editor shows ${events} events`);
    const words = await openEditor(session, 2, 4, "card", `return [document.querySelector("[data-editor-open] textarea").value.length,
      document.querySelector("[data-editor-open] [data-limit-note]")?.textContent]`);
    assert(words[0] === 500 && words[1] === "The card holds at most 500 characters; the rest was cut.", JSON.stringify(words));
    // The script box holds its most and says so; typing there still answers.
    await showStage(session, "script");
    const typed = await driver.run(session, `const done = arguments[0];
      const box = document.querySelector("#script");
      const started = performance.now();
      box.focus();
      box.setSelectionRange(0, 0);
      document.execCommand("insertText", false, "More. ");
      requestAnimationFrame(() => setTimeout(() => done({ ms: performance.now() - started, length: box.value.length,
        note: document.querySelector('[data-stage="script"] [data-limit-note]')?.textContent })));`);
    assert(typed.length === 250000, JSON.stringify(typed));
    assert(typed.note === "The script holds at most 250,000 characters; the rest was cut.", JSON.stringify(typed));
    // A hang guard stretched by the factor of the machine once it has typed, not a speed target.
    assert(typed.ms < w.patience(10000), `typing in the script box took ${typed.ms} ms`);
  });

  await check("a video with a wrong field in every record shows every stage and every editor", async () => {
    const crashes = await walk(session, damagedVideo(), STAGES);
    assert(crashes.length === 0, `${crashes.length} error screens:\n${crashes.join("\n")}`);
  });

  await check("what opening reset is said over the stage, looks finished and can be dismissed", async () => {
    // A fresh copy: the walk above edited (and so wrote) its own.
    await w.saveProject(session, { ...damagedVideo(), id: "damaged-notes" });
    await reopen(session, "damaged-notes");
    await showStage(session, "scenes");
    const notes = await sync(session, `return [...document.querySelectorAll("[data-open-notes] li")].map((li) => li.textContent)`);
    assert(notes.length === 4 && notes.some((n) => n.startsWith("Project: ")), JSON.stringify(notes));
    await sync(session, `[...document.querySelectorAll("#open-notes button")].find((b) => b.textContent.startsWith("Show all")).click(); return null;`);
    const all = await sync(session, `return [...document.querySelectorAll("[data-open-notes] li")].map((li) => li.textContent)`);
    assert(all.includes("Scene 1: audio.") && all.includes("Scene 3: words."), JSON.stringify(all));
    await w.looksFinished(session, "robust-open-notes");
    await sync(session, `[...document.querySelectorAll("#open-notes button")].find((b) => b.textContent === "Dismiss").click(); return null;`);
    await waitFor(session, `return document.querySelector("#open-notes") === null`, "the notes to go");
  });

  await check("a SceneSync project whose scene's audio is a number opens on its Timeline", async () => {
    const crashes = await walk(session, damagedSceneSync(), ["timeline"]);
    assert(crashes.length === 0, `${crashes.length} error screens:\n${crashes.join("\n")}`);
  });

  await check("a whiteboard project with damaged boards shows every stage", async () => {
    // Its Timeline opens once every board is drawn, which these are not.
    const crashes = await walk(session, damagedWhiteboard(), ["voice", "plan", "visuals"]);
    assert(crashes.length === 0, `${crashes.length} error screens:\n${crashes.join("\n")}`);
  });

  await check("a doodle video whose boards hold records of every wrong type opens, says so, and its Boards stage works", async () => {
    const project = damagedBoards();
    await w.saveProject(session, project);
    await reopen(session, project.id);
    assert((await sync(session, crashedScript)) === null, `opening shows the error screen: ${await sync(session, crashedScript)}`);
    const notes = await openNotes(session);
    const said = notes.join("\n");
    for (const note of ["Scene 1: board elements, board clip videos, board clip.", "Scene 2: board elements.",
      "Scene 3: board elements.", "Scene 6: board elements.",
      "Scene 7: board elements page, board elements slot, board elements at, board elements draw, board elements colour dur, board elements text, board elements emphasis, board elements note, board elements enter, board elements shape.",
      "Scene 8: board elements picture, board elements frame ms, board elements recipe, board elements order first, board elements order last.",
      "Scene 11: board band, board host.",
      "Scene 2, shot 1: wb page, wb slot, wb shift, wb wait, wb draw time, wb enter, wb recipe, wb shape, wb order first.",
      "Project: whiteboard board, whiteboard camera, whiteboard pull back, whiteboard wobble, whiteboard hand in, whiteboard own hand."])
      assert(notes.includes(note), `the notes do not say "${note}":\n${said}`);
    for (const stage of ["voice", "plan", "visuals"])
      assert((await showStage(session, stage)) === null, `the ${stage} stage shows the error screen: ${await sync(session, crashedScript)}`);
    const walked = await driver.run(session, boardsWalk, []);
    assert(walked.count === Object.keys(BOARD_FAULTS).length, `the Boards stage lists ${walked.count} boards`);
    assert(walked.errors.length === 0, walked.errors.join("\n"));
    await sync(session, `document.querySelectorAll("#board-list button")[6].click(); return null;`);
    await waitFor(session, `return document.querySelector('canvas[aria-label="Board 7"]')?.dataset.boardReady === "yes"`, "board 7's preview", 60000);
    await w.looksFinished(session, "robust-boards-notes");
  });

  await check("a board of 100,000 things and one of 20,000 shots open cut to what a board draws, said, on a Boards stage that answers", async () => {
    const project = hugeBoards();
    await w.saveProject(session, { ...project, scenes: [] });
    // Written to the project's file directly, as the huge project above is.
    fs.writeFileSync(path.join(await folderOf(session, project.id), "project.json"), JSON.stringify(project));
    const started = Date.now();
    await reopen(session, project.id);
    const notes = await openNotes(session);
    for (const cut of ["Scene 1: the board had 100,000 things; it draws at most 140, so the rest were left out.",
      "Scene 2: the board had 20,000 things; it draws at most 140, so the rest were left out."])
      assert(notes.includes(cut), `the notes do not say "${cut}": ${JSON.stringify(notes)}`);
    assert((await showStage(session, "visuals")) === null, "the Boards stage shows the error screen");
    // A hang guard for a loaded machine, not a speed target.
    assert(Date.now() - started < w.patience(60000), `opening to the Boards stage took ${Date.now() - started} ms`);
    const things = await sync(session, `return document.querySelectorAll("#board-pages [data-thing]").length`);
    assert(things === 140, `the first board shows ${things} things`);
    await waitFor(session, `return document.querySelector('canvas[aria-label="Board 1"]')?.dataset.boardReady === "yes"`, "the first board's preview", 120000);
    const walked = await driver.run(session, boardsWalk, []);
    assert(walked.count === 2 && walked.errors.length === 0, JSON.stringify(walked));
    // The page still answers at once: a frame comes round while the preview plays.
    await sync(session, `document.querySelectorAll("#board-list button")[0].click(); document.querySelector("#board-play").click(); return null;`);
    const frame = await driver.run(session, `const done = arguments[0]; const t0 = performance.now();
      requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));`, []);
    assert(frame < w.patience(10000), `a frame took ${frame} ms while the board played`);
    await sync(session, `document.querySelector("#board-play").click(); return null;`);
    await w.screenshot(session, "robust-huge-boards.png");
  });

  await check("a doodle board whose chart has a point of 1e308 opens, its Boards stage works and its clip draws, in bounded memory", async () => {
    const project = hugeValueBoard();
    await w.saveProject(session, project);
    const { start, largest } = await withinMemory(1500, async () => {
      await reopen(session, project.id);
      assert((await showStage(session, "visuals")) === null, `the Boards stage shows the error screen: ${await sync(session, crashedScript)}`);
      await waitFor(session, `return document.querySelector('canvas[aria-label="Board 1"]')?.dataset.boardReady === "yes"`, "the board's preview", 60000);
      const walked = await driver.run(session, boardsWalk, []);
      assert(walked.count === 1 && walked.errors.length === 0, JSON.stringify(walked));
      const r = await driver.run(session, `const done = arguments[0];
        window.__lumarroTest.redrawClips().then(done, (e) => done({ error: String(e) }));`, []);
      assert(!r.error && r.failed.length === 0, JSON.stringify([r.error, r.failed, r.warnings]));
      const clip = r.project.scenes[0].boardClip?.path;
      assert(clip && Number(videoStream(clip).nb_read_frames) === 121, `the board clip: ${JSON.stringify(r.project.scenes[0].boardClip)}`);
    });
    console.log(`# the window's PSS while the 1e308 board opened, played and drew: ${start.toFixed(0)} MiB, at most ${largest.toFixed(0)} MiB`);
  });

  await check("a doodle video with numbers beyond a double (1e309, -1e309) in a board element and a shot's wb opens, those fields reset and said, the rest kept", async () => {
    const INF = "__beyond_double__";
    const NEG = "__beyond_double_negative__";
    const project = {
      id: "beyond-double", title: "Beyond a double", schemaVersion: 1, origin: "whiteboard", whiteboardStage: "plan",
      whiteboard: { sounds: "off" }, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director", script: said(0),
      scenes: [{
        id: "bd_inf", index: 0, narration: said(0), visualPrompt: "a river", durationMs: 5000,
        board: { on: true, elements: [
          { id: "e1", kind: "text", page: 1, slot: "title", at: INF, draw: NEG, colourDur: 0, text: "Rivers rise" },
          { id: "e2", kind: "shape", shape: "arrow", page: 1, slot: "left", at: 1, draw: 1, colourDur: 0 }] },
        shots: [{ id: "bds_inf", footage: "ai-image", weight: 1, visualPrompt: "a river",
          wb: { kind: "text", text: "The river rose", shift: NEG, wait: INF, drawTime: 2 } }],
      }],
    };
    await w.saveProject(session, { ...project, scenes: [] });
    // JSON.stringify cannot write 1e309: the numbers are put into the file's text by hand.
    const text = JSON.stringify(project, null, 2).replaceAll(`"${INF}"`, "1e309").replaceAll(`"${NEG}"`, "-1e309");
    fs.writeFileSync(path.join(await folderOf(session, project.id), "project.json"), text);
    await reopen(session, project.id);
    assert((await sync(session, crashedScript)) === null, `opening shows the error screen: ${await sync(session, crashedScript)}`);
    const notes = await openNotes(session);
    for (const note of ["Scene 1: board elements at, board elements draw.", "Scene 1, shot 1: wb shift, wb wait."])
      assert(notes.includes(note), `the notes do not say "${note}": ${JSON.stringify(notes)}`);
    const kept = await sync(session, `const p = window.__lumarroTest.openProjectNow(); const s = p.scenes[0];
      const [e1, e2] = s.board.elements; const wb = s.shots[0].wb;
      return { title: p.title, narration: s.narration, e1, e2, wb };`);
    assert(kept.title === "Beyond a double" && kept.narration === said(0), JSON.stringify(kept));
    assert(kept.e1.text === "Rivers rise" && kept.e1.at === 0 && kept.e1.draw === 1.5 && kept.e1.slot === "title", JSON.stringify(kept.e1));
    assert(kept.e2.kind === "shape" && kept.e2.at === 1 && kept.e2.draw === 1, JSON.stringify(kept.e2));
    assert(kept.wb.text === "The river rose" && kept.wb.drawTime === 2 && !("shift" in kept.wb) && !("wait" in kept.wb),
      JSON.stringify(kept.wb));
    assert((await showStage(session, "visuals")) === null, `the Boards stage shows the error screen: ${await sync(session, crashedScript)}`);
  });

  await check("a board of 140 things on one page opens cut to what a page shows, said, and plays for a minute within a bound of memory that does not grow from loop to loop", async () => {
    const id = "page-board";
    const media = await w.projectMedia(session, { id, title: "", schemaVersion: 1, aspectRatio: "16:9", fps: 30,
      sourceMode: "ai-image", script: "", scenes: [] });
    const drawing = path.join(media, "drawing.png");
    execFileSync("ffmpeg", ["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1280x720", "-frames:v", "1", drawing]);
    await w.saveProject(session, onePageBoard(id, 140, drawing));
    await reopen(session, id);
    const notes = await openNotes(session);
    const cut = "Scene 1: the board's page 1 had 140 things; it shows at most 19, so the rest were left out.";
    assert(notes.includes(cut), `the notes do not say "${cut}": ${JSON.stringify(notes)}`);
    assert((await showStage(session, "visuals")) === null, "the Boards stage shows the error screen");
    await waitFor(session, `return document.querySelector('canvas[aria-label="Board 1"]')?.dataset.boardReady === "yes"`, "the board's preview", 120000);
    // Played while the board's clip is drawn in the background and for a minute after; the hang guard is the
    // machine's, and what counts is memory: the window's summed PSS (bench/window-memory measures it against its
    // 1,000 MiB target in a fresh window; this window has opened every damaged project before, and a page's things
    // each holding frames' worth of canvases took it to 5 GB) and its rise from the end of the first loop played after
    // the clip was drawn to the end of the last.
    const started = Date.now();
    const played = await playBoardFor(w, session, 60000, () => Date.now() - started < w.patience(600000));
    const loops = played.loops.map((l) => `${l.peak.toFixed(0)}/${l.end.toFixed(0)}`).join(", ");
    console.log(`# a page of 140 things played: largest ${played.peak.toFixed(0)} MiB PSS; loops' largest/end: ${loops}`);
    assert(played.peak < 2000, `the window held ${played.peak.toFixed(0)} MiB while the board played (${loops})`);
    const ends = played.loops.filter((l) => l.clipDrawn).map((l) => l.end);
    assert(ends.length >= 2, `only ${ends.length} loops were played after the clip was drawn`);
    assert(ends.at(-1) - ends[0] < 100, `the window grew from ${ends[0].toFixed(0)} to ${ends.at(-1).toFixed(0)} MiB loop after loop (${loops})`);
  });
} catch (e) {
  w.fail("the damaged projects", e);
}
await w.finish();

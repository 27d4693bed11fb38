// A doodle video of one board whose things all sit on one page, and its preview played on the Boards stage for a
// while with the window's memory read as it plays: what bench/window-memory measures (7, 20 and 140 things) and the
// damaged-project walk bounds (140 things).
import fs from "node:fs";
import { descendants } from "../../bench/processes.mjs";

const KINDS = ["text", "shape", "icon", "text", "chart", "picture", "text"];
const SHAPES = ["arrow", "circle", "underline", "box"];
const ICONS = ["heart", "brain", "school", "users"];

/** The board's length, ms: a minute of play is five loops. */
export const BOARD_MS = 12_000;

/**
 * A doodle video whose one board holds `things` things, all on page 1 in the slot "center" (pictures, texts,
 * icons, shapes and charts in turn), started one after another over the board's first 10.8 s.
 */
export function onePageBoard(id, things, picture) {
  const step = (0.9 * BOARD_MS) / 1000 / things;
  const elements = Array.from({ length: things }, (_, i) => {
    const kind = KINDS[i % KINDS.length];
    const el = { id: `e${i}`, kind, page: 1, slot: "center", at: +(i * step).toFixed(3), draw: 1.2, colourDur: 0.6 };
    if (kind === "text") el.text = `River ${i + 1} rose`;
    if (kind === "shape") el.shape = SHAPES[i % SHAPES.length];
    if (kind === "icon") el.icon = ICONS[i % ICONS.length];
    if (kind === "chart") el.chart = { points: [{ label: "a", value: 3 + (i % 5) }, { label: "b", value: 7 }] };
    if (kind === "picture") el.picture = picture;
    return el;
  });
  const narration = "In 1900 the river rose by 12 metres and 40 towns from Lisbon to Porto were flooded.";
  return {
    id, title: `A page of ${things} things`, schemaVersion: 1, origin: "whiteboard", whiteboardStage: "plan",
    whiteboard: { sounds: "off" }, aspectRatio: "16:9", fps: 30, sourceMode: "ai-director", script: narration,
    scenes: [{ id: "page_1", index: 0, narration, visualPrompt: "a river", durationMs: BOARD_MS,
      board: { on: true, elements },
      shots: [{ id: "page_1_0", footage: "ai-image", weight: 1, visualPrompt: "a river", wb: { kind: "text" } }] }],
  };
}

/** PSS in MiB of the application and its WebKit processes (the WebDriver and the display are not the application's). */
function windowPssMiB() {
  let kib = 0;
  for (const [pid, comm] of descendants()) {
    if (!/^(lumarro|WebKit(?!WebDriver))/.test(comm)) continue;
    try {
      kib += Number(/^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kib / 1024;
}

/**
 * Plays the first board's preview on the Boards stage (already shown, its preview ready), pressing Play again each
 * time it reaches the board's end, and reads the window's PSS every half second, for `ms` from the moment the board's
 * clip (drawn in the background once the project opened) is drawn. Answers the largest PSS over the whole, and for
 * each loop played to its end its largest PSS, the PSS at its end and whether the clip was drawn before it began
 * ({peak, loops: [{peak, end, clipDrawn}]}). `stillWaiting` is the hang guard while the clip is drawn.
 */
export async function playBoardFor(w, session, ms, stillWaiting = () => true) {
  await w.sync(session, `if (window.__boardLoop) clearInterval(window.__boardLoop.timer);
    const loop = { count: 0 };
    const button = () => document.querySelector("#board-play");
    button().click();
    // Play stops at the board's end; it is pressed again (from the start) whenever it stopped.
    loop.timer = setInterval(() => {
      if (button()?.getAttribute("aria-pressed") !== "false") return;
      loop.count++;
      button().click();
    }, 100);
    window.__boardLoop = loop;
    return null;`);
  const loops = [];
  let current = { peak: 0, end: 0, clipDrawn: false };
  let seen = 0;
  let peak = 0;
  let until = Infinity;
  while (Date.now() < until) {
    await new Promise((r) => setTimeout(r, 500));
    const pss = windowPssMiB();
    peak = Math.max(peak, pss);
    const [count, drawn] = await w.sync(session, `return [window.__boardLoop.count,
      !!window.__lumarroTest.openProjectNow().scenes[0].boardClip]`);
    if (drawn && until === Infinity) until = Date.now() + ms;
    if (!drawn && !stillWaiting()) throw new Error("the board's clip was not drawn");
    if (count > seen) {
      loops.push(current);
      current = { peak: 0, end: 0, clipDrawn: drawn };
      seen = count;
    }
    current.peak = Math.max(current.peak, pss);
    current.end = pss;
  }
  await w.sync(session, `clearInterval(window.__boardLoop.timer);
    if (document.querySelector("#board-play")?.getAttribute("aria-pressed") === "true") document.querySelector("#board-play").click();
    return null;`);
  return { peak, loops };
}

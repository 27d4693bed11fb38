// Readers of what the whiteboard engine draws from: a scene's board (its elements and reserved areas), a shot's
// board settings (`wb`), the board clip drawn for a scene, and the project's board and hand settings. Each makes
// its record whole in place (see readKit): an element that is not a record of a kind a board draws is dropped, a
// field of the wrong type is reset, and a board is cut to the things it can draw and each page to the things it
// shows, with a note.

import { LIMITS, cutListSentence } from "./limits";
import { isDrawnClip, readChart } from "./readData";
import { isRecord, type Place, type Reading, type Rec } from "./readKit";

/** The kinds of thing a board draws; the board engine draws these and no other. */
export const BOARD_KINDS: readonly string[] = ["picture", "text", "icon", "shape", "chart"];
const ENTERS = ["move", "fade", "pop"];
const RECIPES = ["lineart", "sketch"];
const ORDER_LISTS = ["first", "last", "reverse"];

/** "Scene 3: the board had 100,000 things; it draws at most 140, so the rest were left out." */
const thingsCut = (where: string) => (had: number, max: number) =>
    cutListSentence(where, "board", "things", had, max, "draws");

/** Keeps the things of each page that a page shows, in order, saying which pages held more. */
function cutPages<T>(things: T[], pageOf: (thing: T) => number | undefined, where: string, reading: Reading): T[] {
    const count = new Map<number, number>();
    for (const thing of things) {
        const page = pageOf(thing);
        if (page !== undefined) count.set(page, (count.get(page) ?? 0) + 1);
    }
    const max = LIMITS.pageThings;
    const over = [...count].filter(([, n]) => n > max).sort(([a], [b]) => a - b);
    if (over.length === 0) return things;
    for (const [page, n] of over)
        reading.noteCut(cutListSentence(where, `board's page ${page}`, "things", n, max, "shows"));
    const kept = new Map<number, number>();
    return things.filter((thing) => {
        const page = pageOf(thing);
        if (page === undefined) return true;
        kept.set(page, (kept.get(page) ?? 0) + 1);
        return kept.get(page)! <= max;
    });
}

const isPoint = (v: unknown): boolean =>
    Array.isArray(v) && v.length === 2 && v.every((n) => typeof n === "number" && Number.isFinite(n));

/** A picture's drawing order {first, last, reverse}: lists of [x, y] points on the picture. */
function readOrder(o: Rec, at: Place): void {
    for (const key of ORDER_LISTS)
        at.list(o, key, (p) => (isPoint(p) ? p : undefined), {
            max: LIMITS.orderPoints,
            cut: (had, max) => cutListSentence(at.where, "drawing order", "points", had, max, "keeps"),
        });
}

/** A page number: a whole number from 1, never more pages than a board has things. */
const PAGE = { min: 1, max: LIMITS.boardThings, whole: true };

/** One element of a board as the engine draws it; undefined for one that is not a record of a kind it draws. */
function readElement(v: unknown, at: Place): Rec | undefined {
    if (!isRecord(v) || typeof v.kind !== "string" || !BOARD_KINDS.includes(v.kind)) return undefined;
    at.str(v, "id");
    at.num(v, "page", 1, PAGE);
    at.str(v, "slot", "center");
    at.num(v, "at", 0, { min: 0 });
    at.num(v, "draw", 1.5, { min: 0 });
    at.num(v, "colourDur", 0, { min: 0 });
    for (const key of ["text", "emphasis"]) at.str(v, key, undefined, LIMITS.cardChars);
    if (v.note !== undefined && typeof v.note !== "boolean") at.str(v, "note", undefined, LIMITS.cardChars);
    at.oneOf(v, "enter", ENTERS);
    at.str(v, "picture");
    at.num(v, "frameMs", undefined, { min: 0 });
    at.oneOf(v, "recipe", RECIPES);
    at.rec(v, "order", readOrder);
    for (const key of ["icon", "shape"]) at.str(v, key, undefined, LIMITS.labelChars);
    at.rec(v, "chart", readChart);
    return v;
}

/** An area a board keeps free {edge, share} (the captions' band, the host); one that cannot be used is removed. */
function readEdgeShare(b: Rec, key: string, at: Place): void {
    at.rec(b, key);
    const e = b[key];
    if (!isRecord(e)) return;
    if (typeof e.edge === "string" && typeof e.share === "number" && e.share >= 0 && e.share <= 1) return;
    delete b[key];
    at.bad(key);
}

/** A scene's `board` {on, elements, band, host}. */
export function readBoard(b: Rec, at: Place): void {
    at.bool(b, "on", false);
    at.list(b, "elements", (v) => readElement(v, at.in("elements")), {
        max: LIMITS.boardThings,
        cut: thingsCut(at.where),
    });
    if (Array.isArray(b.elements))
        b.elements = cutPages(b.elements as Rec[], (e) => e.page as number, at.where, at.reading);
    for (const key of ["band", "host"]) readEdgeShare(b, key, at);
}

/** A shot's board settings: what it draws and how, where it sits and when. */
export function readWb(wb: Rec, at: Place): void {
    at.str(wb, "kind");
    at.str(wb, "text", undefined, LIMITS.cardChars);
    at.str(wb, "icon");
    at.rec(wb, "chart", readChart);
    // The plan rounds a shot's own page; the editor keeps what was typed.
    at.num(wb, "page", undefined, { min: 1, max: LIMITS.boardThings });
    at.str(wb, "slot");
    for (const key of ["shift", "wait", "drawTime"]) at.num(wb, key);
    for (const key of ["enter", "recipe", "shape"]) at.str(wb, key);
    at.bool(wb, "share");
    at.rec(wb, "order", readOrder);
}

const INSERT_NUMBERS = ["sourceInMs", "startMs", "endMs", "x", "y", "w", "h"];

/** A live-video insert of a board clip: its video and where and when it plays. */
const readInsert = (v: unknown): Rec | undefined =>
    isRecord(v) &&
    typeof v.path === "string" &&
    INSERT_NUMBERS.every((k) => typeof v[k] === "number" && Number.isFinite(v[k]))
        ? v
        : undefined;

/** The board clip drawn for a scene {path, key, sound, videos}; one that cannot be used is removed. */
export function readBoardClip(scene: Rec, at: Place): void {
    at.rec(scene, "boardClip", (c, cin) => {
        cin.str(c, "sound");
        cin.list(c, "videos", readInsert);
    });
    if (isRecord(scene.boardClip) && !isDrawnClip(scene.boardClip)) {
        delete scene.boardClip;
        at.bad("boardClip");
    }
}

const LOOK_TEXTS = ["board", "draws", "skin", "sleeve", "colour", "camera", "pageTurn", "notes", "writing", "sounds"];

/** The project's board and hand settings (`whiteboard`). */
export function readBoardLook(w: Rec, at: Place): void {
    for (const key of LOOK_TEXTS) at.str(w, key);
    for (const key of ["pullBack", "wobble"]) at.bool(w, key);
    at.str(w, "penInk");
    at.num(w, "handIn", undefined, { min: 0 });
    // The user's own hand needs its picture; the pen's tip defaults to where a hand drawn from the lower right holds it.
    if (isRecord(w.ownHand) && typeof w.ownHand.file !== "string") {
        delete w.ownHand;
        at.bad("ownHand");
    }
    at.rec(w, "ownHand", (h, hin) => {
        hin.num(h, "tipX", 0.12);
        hin.num(h, "tipY", 0.1);
        hin.num(h, "size", 1, { min: 0.1 });
    });
}

/** The page a shot's board settings give it, as the board plan rounds it. */
const ownPage = (shot: unknown): number | undefined => {
    const page = isRecord(shot) && isRecord(shot.wb) ? shot.wb.page : undefined;
    return typeof page === "number" && Number.isFinite(page) ? Math.round(page) : undefined;
};

/** Cuts a board scene's shots, each a thing drawn, to what a board and its pages draw. */
export function cutBoardShots(scene: Rec, where: string, reading: Reading): void {
    const shots = scene.shots;
    if (!Array.isArray(shots)) return;
    const max = LIMITS.boardThings;
    if (shots.length > max) reading.noteCut(thingsCut(where)(shots.length, max));
    const kept = cutPages(shots.length > max ? shots.slice(0, max) : shots, ownPage, where, reading);
    if (kept !== shots) scene.shots = kept;
}

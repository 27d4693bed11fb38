// Aiming the camera at the things found in each picture: push in on a thing when it is said, pan from one named
// thing to the next, pull back on a turn of the sentence, or drift towards the largest thing when nothing is named;
// a strong word now and then gets a small punch-in. A move the user made is never replaced.

import { splitWords, type CameraMove, type Project, type Scene, type Shot } from "../../project/document";
import { panOf, type CameraKey } from "../../project/camera";
import { sceneLength, wordStarts } from "../../project/timing";
import { sceneSpans } from "../../project/shotSpans";
import { aspectOf, firstNaming, frameBox, isPlainPicture, pictureAspect, thingsOf } from "../../project/things";
import { patchShots, type ShotPatch } from "../../project/shotPatch";

export type MoveKind = "push" | "pan" | "reveal" | "in" | "out" | "across";

/** Words that turn a sentence: the camera pulls back from the thing on them. */
export const TURN_WORDS = new Set([
    "but",
    "behind",
    "until",
    "suddenly",
    "however",
    "yet",
    "instead",
    "except",
    "actually",
    "meanwhile",
]);

/** Words strong enough for a punch-in. */
export const PUNCH_WORDS = new Set([
    "never",
    "only",
    "every",
    "everyone",
    "nothing",
    "nobody",
    "all",
    "biggest",
    "largest",
    "first",
    "last",
    "gone",
    "dead",
    "forever",
    "huge",
    "massive",
    "worst",
    "best",
]);

const PUNCH_GAP_MS = 12000;
const PUNCH_MIN_SHOT_MS = 2500;
const PUNCH_ZOOM = 1.08;

/** A view while aiming: zoom and the centre of the picture it shows. */
interface Aim {
    z: number;
    x: number;
    y: number;
}

interface Usable {
    label: string;
    cx: number;
    cy: number;
    zoom: number;
    area: number;
    /** Index of the naming word in the scene, when the shot says it. */
    word?: number;
}

/** A shot as aiming sees it. */
export interface AimShot {
    /** Length in ms (at least 1). */
    n: number;
    /** Start of each scene word relative to the shot's start. */
    at: (word: number) => number;
    /** Indices of the scene words said over the shot, in order, and their texts. */
    words: number[];
    text: (word: number) => string;
    things: Usable[];
}

export interface AimedMove extends CameraMove {
    keys: CameraKey[];
    by: "camera";
    aim: string;
    move: MoveKind;
}

const NEUTRAL: Aim = { z: 1, x: 0.5, y: 0.5 };
const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));
const round = (v: number, d = 4) => Math.round(v * 10 ** d) / 10 ** d;
const plainWord = (w: string) => w.toLowerCase().replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "");

const edge = (c: number, z: number) => (1 - 1 / z) * panOf(c, z);

/** How long the camera takes from view a to view b. */
export function moveLength(a: Aim, b: Aim): number {
    const dist = Math.hypot(a.x - b.x, a.y - b.y);
    const frame =
        Math.abs(1 / a.z - 1 / b.z) +
        Math.abs(edge(a.x, a.z) - edge(b.x, b.z)) +
        Math.abs(edge(a.y, a.z) - edge(b.y, b.z));
    return Math.max(1500, 1000 * Math.max(Math.abs(a.z - b.z) / 0.28, dist / 0.22, frame / 0.26));
}

const viewOf = (t: Usable): Aim => ({ z: t.zoom, x: t.cx, y: t.cy });
const toward = (a: Aim, b: Aim, f: number): Aim => ({
    z: a.z + (b.z - a.z) * f,
    x: a.x + (b.x - a.x) * f,
    y: a.y + (b.y - a.y) * f,
});
const key = (v: Aim, at: { ms: number } | { word: number; offsetMs: number }): CameraKey => {
    const view = { zoom: round(v.z), x: round(v.x), y: round(v.y) };
    return "word" in at
        ? { word: at.word, offsetMs: Math.round(at.offsetMs), ...view }
        : { ms: Math.round(at.ms), ...view };
};

/** A key's time in the shot. */
const timeOf = (shot: AimShot, k: CameraKey) => (k.word !== undefined ? shot.at(k.word) + (k.offsetMs ?? 0) : k.ms!);

/** Keys moving from a to b at word w, after a previous end E; answers the keys and the move's end. */
function wordMove(shot: AimShot, a: Aim, b: Aim, w: number, end: number): { keys: CameraKey[]; end: number } {
    const L = moveLength(a, b);
    const j = Math.max(end + 100 - shot.at(w), 250 - L);
    return {
        keys: [key(a, { word: w, offsetMs: j }), key(b, { word: w, offsetMs: j + L })],
        end: shot.at(w) + j + L,
    };
}

interface Computed {
    keys: CameraKey[];
    aim: string;
    move: MoveKind;
}

function named(things: Usable[]): Usable[] {
    return things.filter((t) => t.word !== undefined).sort((a, b) => a.word! - b.word!);
}

function computeNamed(shot: AimShot, list: Usable[]): Computed {
    const n = shot.n;
    const first = list[0]!;
    const a1 = shot.at(first.word!);
    const second = list.find((t) => t.label !== first.label && shot.at(t.word!) - a1 >= 800);
    if (second) {
        let keys: CameraKey[];
        let end: number;
        if (a1 <= 900) {
            keys = [key(viewOf(first), { ms: 0 })];
            end = 0;
        } else {
            const m = wordMove(shot, NEUTRAL, viewOf(first), first.word!, 0);
            keys = [key(NEUTRAL, { ms: 0 }), ...m.keys];
            end = m.end;
        }
        const m = wordMove(shot, viewOf(first), viewOf(second), second.word!, end);
        return { keys: [...keys, ...m.keys], aim: second.label, move: "pan" };
    }
    const turn = shot.words.find((w) => w > first.word! && TURN_WORDS.has(plainWord(shot.text(w))));
    if (turn !== undefined && shot.at(turn) - a1 >= 700) {
        const L = moveLength(viewOf(first), NEUTRAL);
        return {
            keys: [
                key(viewOf(first), { ms: 0 }),
                key(viewOf(first), { word: turn, offsetMs: -120 }),
                key(NEUTRAL, { word: turn, offsetMs: -120 + L }),
            ],
            aim: first.label,
            move: "reveal",
        };
    }
    if (a1 <= 700) {
        const from = toward(NEUTRAL, viewOf(first), 0.35);
        const to = toward(from, viewOf(first), clamp(n / 3000, 0.4, 1));
        return { keys: [key(from, { ms: 0 }), key(to, { ms: n })], aim: first.label, move: "push" };
    }
    const m = wordMove(shot, NEUTRAL, viewOf(first), first.word!, 0);
    return { keys: [key(NEUTRAL, { ms: 0 }), ...m.keys], aim: first.label, move: "push" };
}

function computePlain(shot: AimShot, variant: number): Computed {
    const n = shot.n;
    const bySize = [...shot.things].sort((a, b) => b.area - a.area);
    const h = bySize[0]!;
    const b = clamp(n / 5000, 0.35, 1);
    const towards = (t: Usable): Aim => ({
        z: 1 + (Math.min(t.zoom, 1.25) - 1) * b,
        x: 0.5 + (t.cx - 0.5) * b,
        y: 0.5 + (t.cy - 0.5) * b,
    });
    const other = bySize.find((t) => t !== h && Math.hypot(t.cx - h.cx, t.cy - h.cy) > 0.15);
    if (variant % 3 === 2 && other)
        return { keys: [key(towards(other), { ms: 0 }), key(towards(h), { ms: n })], aim: h.label, move: "across" };
    if (variant % 3 === 1)
        return {
            keys: [key(towards(h), { ms: 0 }), key({ ...NEUTRAL, z: 1.03 }, { ms: n })],
            aim: h.label,
            move: "out",
        };
    return { keys: [key(NEUTRAL, { ms: 0 }), key(towards(h), { ms: n })], aim: h.label, move: "in" };
}

/**
 * Pulls a move whose last two keys belong to one word and end too late back by the overshoot, never before the key
 * before them + 100 ms; answers whether it still ends too late.
 */
function pullTail(shot: AimShot, c: Computed): boolean {
    const limit = shot.n - (c.move === "reveal" ? 300 : 1000);
    const k = c.keys;
    if (k.length < 2) return false;
    const a = k[k.length - 2]!;
    const b = k[k.length - 1]!;
    const end = timeOf(shot, b);
    if (end <= limit || a.word === undefined || a.word !== b.word) return false;
    const floor = k.length > 2 ? timeOf(shot, k[k.length - 3]!) + 100 : -Infinity;
    const shift = Math.max(0, Math.min(end - limit, timeOf(shot, a) - floor));
    a.offsetMs = Math.round(a.offsetMs! - shift);
    b.offsetMs = Math.round(b.offsetMs! - shift);
    return timeOf(shot, b) > limit;
}

function computeOnce(shot: AimShot, variant: number): Computed {
    const list = named(shot.things);
    if (list.length === 0) return computePlain(shot, variant);
    const c = computeNamed(shot, list);
    const late = pullTail(shot, c);
    if (c.move === "pan" && late) {
        const only = shot.things.filter((t) => t.label === list[0]!.label);
        const again = computeNamed({ ...shot, things: only }, named(only));
        pullTail(shot, again);
        return again;
    }
    return c;
}

/**
 * The move of one shot for a variant, with a punch-in on the punch word when one is given and it lies at least
 * 1500 ms in and more than 840 ms before the end: the final view is held until the word − 60 ms and zooms × 1.08
 * (at most 4) by the word + 540 ms. Answers whether it punched.
 */
export function computeMove(
    shot: AimShot,
    variant: number,
    punchWord?: number,
): { move: AimedMove; punched: boolean } | undefined {
    if (shot.things.length === 0) return undefined;
    const c = computeOnce(shot, variant);
    let punched = false;
    if (punchWord !== undefined) {
        const p = shot.at(punchWord);
        if (p >= 1500 && shot.n - p > 840) {
            const last = c.keys[c.keys.length - 1]!;
            const final: Aim = { z: last.zoom, x: last.x, y: last.y };
            c.keys = c.keys.filter((k) => timeOf(shot, k) < p - 60);
            c.keys.push(key(final, { word: punchWord, offsetMs: -60 }));
            c.keys.push(key({ ...final, z: Math.min(4, final.z * PUNCH_ZOOM) }, { word: punchWord, offsetMs: 540 }));
            punched = true;
        }
    }
    return {
        move: { enabled: true, startZoom: 1, endZoom: 1, keys: c.keys, by: "camera", aim: c.aim, move: c.move },
        punched,
    };
}

/** Whether a spoken word is strong enough to punch in on. */
export function isStrong(word: string, next: string | undefined): boolean {
    if (/\d/u.test(word) || word.trimEnd().endsWith("!") || next?.startsWith("!")) return true;
    return PUNCH_WORDS.has(plainWord(word));
}

/** The shot as aiming sees it: its words and its usable things (mapped boxes of at most 0.55 of the frame). */
export function aimShot(
    project: Project,
    scene: Scene,
    shot: Shot,
    shotStart: number,
    shotMs: number,
    firstWord: number,
    wordCount: number,
): AimShot {
    const words = splitWords(scene.narration);
    const starts = wordStarts(scene, sceneLength(scene));
    const indices = Array.from({ length: wordCount }, (_, i) => firstWord + i);
    const frame = aspectOf(project.aspectRatio);
    const things = thingsOf(shot.visual).flatMap((t): Usable[] => {
        const b = frameBox(t.box, pictureAspect(shot.visual), frame);
        if (!b) return [];
        const bw = b[2] - b[0];
        const bh = b[3] - b[1];
        const area = bw * bh;
        if (!(area > 0) || area > 0.55) return [];
        const k = firstNaming(
            indices.map((i) => words[i] ?? ""),
            t.label,
        );
        return [
            {
                label: t.label,
                cx: (b[0] + b[2]) / 2,
                cy: (b[1] + b[3]) / 2,
                zoom: clamp(Math.min(0.45 / bw, 0.5 / bh), 1.15, 2.2),
                area,
                word: k >= 0 ? indices[k] : undefined,
            },
        ];
    });
    return {
        n: Math.max(1, shotMs),
        at: (w) => (starts[w] ?? shotStart) - shotStart,
        words: indices,
        text: (w) => words[w] ?? "",
        things,
    };
}

const PLAIN_MOVES: readonly string[] = ["in", "out", "across"];

/**
 * Aims the camera of every plain picture shot with things whose camera the user did not set, in video order.
 * Answers the project with the new moves and how many shots were aimed.
 */
export function aimProject(project: Project): { project: Project; aimed: number } {
    const patches: ShotPatch[] = [];
    let aimed = 0;
    let variant = 0;
    let previousMove: string | undefined;
    let previousPunched = false;
    let lastPunch = -Infinity;
    let sceneStart = 0;
    project.scenes.forEach((scene, i) => {
        const words = splitWords(scene.narration);
        const starts = wordStarts(scene, sceneLength(scene));
        for (const span of sceneSpans(project, scene, i, 0)) {
            const shot = span.shot;
            // Only the shot just before counts: one left alone (not aimed) did not punch.
            const punchedBefore = previousPunched;
            previousPunched = false;
            if (!isPlainPicture(scene, shot) || thingsOf(shot.visual).length === 0) continue;
            if (shot.animation?.kenBurns?.by === "user") continue;
            const view = aimShot(
                project,
                scene,
                shot,
                span.startMs,
                span.durationMs,
                span.firstWord,
                span.words.length,
            );
            if (view.things.length === 0) continue;
            let punchWord: number | undefined;
            if (!punchedBefore && span.durationMs >= PUNCH_MIN_SHOT_MS)
                punchWord = view.words.find(
                    (w) =>
                        sceneStart + (starts[w] ?? 0) - lastPunch >= PUNCH_GAP_MS && isStrong(words[w]!, words[w + 1]),
                );
            let out = computeMove(view, variant, punchWord)!;
            if (PLAIN_MOVES.includes(out.move.move) && out.move.move === previousMove)
                out = computeMove(view, ++variant, punchWord)!;
            if (PLAIN_MOVES.includes(out.move.move)) variant++;
            previousMove = out.move.move;
            previousPunched = out.punched;
            if (out.punched) lastPunch = sceneStart + (starts[punchWord!] ?? 0);
            patches.push({ sceneId: scene.id, shotId: shot.id, patch: { animation: { kenBurns: out.move } } });
            aimed++;
        }
        sceneStart += sceneLength(scene);
    });
    return { project: patchShots(project, patches), aimed };
}

// Things found in a picture (labelled boxes, fractions of the picture) and where they stand in the video's frame:
// the picture covers the frame, so a box is first mapped through that crop and then, optionally, through a camera
// view. Also the word match that ties a spoken word to a thing's label, and which shots are plain pictures.

import { activeTreatment, GRAPHIC_KINDS } from "../tables/catalog";
import type { Scene, Shot, VisualAsset } from "./document";
import type { View } from "./camera";

export type Box = [number, number, number, number];

export interface Thing {
    label: string;
    box: Box;
}

/** The finder version whose boxes are current; older boxes from "groq" are looked for again. */
export const THINGS_VERSION = 2;

const isBox = (v: unknown): v is Box =>
    Array.isArray(v) && v.length === 4 && v.every((n) => typeof n === "number" && Number.isFinite(n));

/** The things stored on a visual, leaving out malformed entries. */
export function thingsOf(visual: VisualAsset | undefined): Thing[] {
    const list = visual?.things;
    if (!Array.isArray(list)) return [];
    return list.flatMap((t) => {
        const o = t as { label?: unknown; box?: unknown };
        return typeof o?.label === "string" && isBox(o.box) ? [{ label: o.label, box: o.box }] : [];
    });
}

/** Width over height of an aspect ratio such as "16:9"; 16/9 for anything unreadable. */
export function aspectOf(ratio: string | number | undefined): number {
    if (typeof ratio === "number" && ratio > 0) return ratio;
    const m = /^(\d+(?:\.\d+)?):(\d+(?:\.\d+)?)$/.exec(String(ratio ?? ""));
    return m && Number(m[1]) > 0 && Number(m[2]) > 0 ? Number(m[1]) / Number(m[2]) : 16 / 9;
}

/** Width over height of a visual's picture, when its size is stored. */
export function pictureAspect(visual: VisualAsset | undefined): number | undefined {
    const size = visual?.size;
    if (!Array.isArray(size) || size.length !== 2) return undefined;
    const [w, h] = size as unknown[];
    return typeof w === "number" && typeof h === "number" && w > 0 && h > 0 ? w / h : undefined;
}

const centreIn = (b: Box, lo: number, hi: number) => {
    const cx = (b[0] + b[2]) / 2;
    const cy = (b[1] + b[3]) / 2;
    return cx >= lo && cx <= hi && cy >= lo && cy <= hi;
};

/**
 * A box of the picture in the frame the picture covers (scaled to fill it, centred); none when its centre falls in
 * the cropped edges (outside 4 %–96 %). Without the picture's aspect the picture is taken to fit the frame.
 */
export function frameBox(box: Box, picture: number | undefined, frame: number): Box | undefined {
    let s = 1;
    let r = 1;
    if (picture !== undefined) {
        if (picture > frame) s = frame / picture;
        else r = picture / frame;
    }
    const x = (v: number) => (v - (1 - s) / 2) / s;
    const y = (v: number) => (v - (1 - r) / 2) / r;
    const out: Box = [x(box[0]), y(box[1]), x(box[2]), y(box[3])];
    return centreIn(out, 0.04, 0.96) ? out : undefined;
}

/** A point of the frame as a camera view shows it. */
export function viewPoint(x: number, y: number, view: View): [number, number] {
    const k = 1 - 1 / view.z;
    return [(x - k * view.px) * view.z, (y - k * view.py) * view.z];
}

/** A frame box as a camera view shows it; none when its centre then lies outside 3 %–97 %. */
export function viewBox(box: Box, view: View): Box | undefined {
    const [x0, y0] = viewPoint(box[0], box[1], view);
    const [x1, y1] = viewPoint(box[2], box[3], view);
    const out: Box = [x0, y0, x1, y1];
    return centreIn(out, 0.03, 0.97) ? out : undefined;
}

/**
 * The box of the visual's thing with this label in the frame (an aspect ratio such as "16:9"), through the camera
 * view when one is given; none when the thing is not found or not usable.
 */
export function thingBox(
    visual: VisualAsset | undefined,
    label: string,
    aspectRatio: string | number,
    view?: View,
): Box | undefined {
    const thing = thingsOf(visual).find((t) => t.label === label);
    if (!thing) return undefined;
    const box = frameBox(thing.box, pictureAspect(visual), aspectOf(aspectRatio));
    if (!box) return undefined;
    return view ? viewBox(box, view) : box;
}

// ---- naming a thing -----------------------------------------------------------------------------------------

/** Words that never name a thing. */
export const NEVER_NAMES = new Set([
    "the",
    "a",
    "an",
    "of",
    "and",
    "his",
    "her",
    "their",
    "its",
    "with",
    "on",
    "in",
    "at",
    "to",
    "this",
    "that",
]);

const bases = new Map<string, string>();

/** A word as it is compared with labels: lower case, without edge punctuation, "'s" or a plural ending. */
export function baseWord(word: string): string {
    let known = bases.get(word);
    if (known === undefined) {
        // words repeat across a video: each is worked out once (the table is emptied when it grows large)
        if (bases.size > 50000) bases.clear();
        known = base(word);
        bases.set(word, known);
    }
    return known;
}

function base(word: string): string {
    let w = word
        .toLowerCase()
        .replace(/[’‘`]/gu, "'")
        .replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "");
    w = w.replace(/'s$/u, "").replace(/'/gu, "");
    if (w.length > 4 && w.endsWith("ies")) return w.slice(0, -3) + "y";
    if (w.length > 4 && /(?:ches|shes|sses|xes|zes)$/u.test(w)) return w.slice(0, -2);
    if (w.length > 3 && w.endsWith("s") && !w.endsWith("ss") && !w.endsWith("us")) return w.slice(0, -1);
    return w;
}

/** A label as it is compared with words: each of its words made a base word. */
export function baseLabel(label: string): string {
    let known = labels.get(label);
    if (known === undefined) {
        if (labels.size > 50000) labels.clear();
        known = label.split(/\s+/u).filter(Boolean).map(baseWord).join(" ");
        labels.set(label, known);
    }
    return known;
}
const labels = new Map<string, string>();

/** A word in lower case without edge punctuation (worked out once per spelling, as base words are). */
function rawWord(word: string): string {
    let known = raws.get(word);
    if (known === undefined) {
        if (raws.size > 50000) raws.clear();
        known = word.toLowerCase().replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "");
        raws.set(word, known);
    }
    return known;
}
const raws = new Map<string, string>();

/** Whether a spoken word names a thing of this label: equal, or from 4 letters one ends with the other. */
export function namesThing(word: string, label: string): boolean {
    const raw = rawWord(word);
    if (NEVER_NAMES.has(raw)) return false;
    const w = baseWord(word);
    const l = baseLabel(label);
    if (w.length < 3 || l.length < 3 || NEVER_NAMES.has(w)) return false;
    if (w === l) return true;
    return w.length >= 4 && l.length >= 4 && (w.endsWith(l) || l.endsWith(w));
}

/** Index (in `words`) of the first word that names the label, or -1. */
export function firstNaming(words: readonly string[], label: string): number {
    return words.findIndex((w) => namesThing(w, label));
}

// ---- plain pictures -------------------------------------------------------------------------------------------

/**
 * A plain picture shot: its visual is a picture that is not itself drawn, the shot is neither a card nor drawn
 * footage, has no photo treatment on and its scene is not a whiteboard board.
 */
export function isPlainPicture(scene: Scene, shot: Shot): boolean {
    const v = shot.visual;
    if (!v || v.kind !== "image" || v.source === "graphic" || !v.path) return false;
    if (GRAPHIC_KINDS.includes(shot.footage) || activeTreatment(shot)) return false;
    return scene.board?.on !== true;
}

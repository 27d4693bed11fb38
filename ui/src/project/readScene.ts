// Readers of a scene and its shots as stored: ids, texts, the take and its timed words, the camera moves and every
// picture field, each shot's drawn data read by its own reader (readData). An item that is not a record is dropped;
// a missing or repeated id gets one of its own, since the screens find scenes and shots by id.

import { LIMITS, cutListSentence } from "./limits";
import type { Scene, Shot } from "./document";
import {
    isDrawnClip,
    readAnimation,
    readChart,
    readFigures,
    readHook,
    readMap,
    readMark,
    readTimeline,
    readTreatment,
    readVisual,
} from "./readData";
import { readBoard, readBoardClip, readWb } from "./readBoard";
import { isRecord, type Place, type Reading, type Rec } from "./readKit";

const PICTURE_TEXTS = ["transition", "transitionBy", "cutWhy", "sfx", "sfxSound", "lightFx", "marksBy", "atmosBy"];
const DRAWN_CLIPS = ["cardClip", "hookClip", "treatmentClip"];
/** A card's words besides its main text, and its choices of look. */
const CARD_TEXTS = ["graphicKicker", "graphicSub", "graphicEmphasis"];
const CARD_CHOICES = ["graphicTemplate", "graphicIcon", "graphicBg", "graphicBackdrop", "graphicEntrance"];

/** A timed word {word, startMs, endMs}, or undefined. */
export function readWord(v: unknown): Rec | undefined {
    return isRecord(v) &&
        typeof v.word === "string" &&
        typeof v.startMs === "number" &&
        Number.isFinite(v.startMs) &&
        typeof v.endMs === "number" &&
        Number.isFinite(v.endMs)
        ? v
        : undefined;
}

/** The timed words of a take or recording, at most `max`. */
export function readWords(r: Rec, key: string, at: Place, max: number, def?: Rec[]): void {
    at.list(r, key, readWord, {
        def,
        max,
        cut: (had, m) => cutListSentence(at.where, "take", "timed words", had, m, "keeps"),
    });
}

/** A drawn clip record at `key`; one that cannot be used is removed. */
function readDrawnClip(r: Rec, key: string, at: Place): void {
    at.rec(r, key);
    if (isRecord(r[key]) && !isDrawnClip(r[key])) {
        delete r[key];
        at.bad(key);
    }
}

/** The picture fields a shot carries (and a scene without shots carries for its one shot). */
export function readPictureFields(r: Rec, at: Place): void {
    at.rec(r, "visual", readVisual);
    for (const key of DRAWN_CLIPS) readDrawnClip(r, key, at);
    for (const key of PICTURE_TEXTS) at.str(r, key);
    at.strList(r, "characterIds");
    at.rec(r, "hook", readHook);
    at.rec(r, "photoTreatment", readTreatment);
    at.rec(r, "wb", readWb);
    at.list(r, "marks", (v) => readMark(v, at.in("marks")), {
        max: LIMITS.shotMarks,
        cut: (had, max) => cutListSentence(at.where, "picture", "marks", had, max, "shows"),
    });
    // An atmosphere is one record; documents written before hold a list of them (read by readAtmos).
    if (r.atmos !== undefined && !isRecord(r.atmos) && !Array.isArray(r.atmos)) {
        delete r.atmos;
        at.bad("atmos");
    }
}

/** A fresh id with the prefix that no other item of the list has. */
function freeId(prefix: string, n: number, taken: Set<string>): string {
    let id = `${prefix}${n}`;
    for (let k = 2; taken.has(id); k++) id = `${prefix}${n}_${k}`;
    return id;
}

/** `id`: a non-empty text not given to an earlier item; else a fresh one, noted when one was there. */
function readId(r: Rec, at: Place, prefix: string, n: number, taken: Set<string>): void {
    if (typeof r.id !== "string" || r.id === "" || taken.has(r.id)) {
        if (r.id !== undefined) at.bad("id");
        r.id = freeId(prefix, n, taken);
    }
    taken.add(r.id as string);
}

export function readShot(
    v: unknown,
    n: number,
    sceneWhere: string,
    reading: Reading,
    ids: Set<string>,
): Shot | undefined {
    if (!isRecord(v)) return undefined;
    const at = reading.at(`${sceneWhere}, shot ${n}`);
    readId(v, at, "shot_", n, ids);
    at.str(v, "footage", "ai-image");
    at.str(v, "visualPrompt", "", LIMITS.promptChars);
    at.num(v, "weight", 1, { min: 0 });
    at.num(v, "fromWord", undefined, { min: 0, whole: true });
    at.rec(v, "cutShift", (c, cin) => cin.num(c, "ms", 0));
    at.rec(v, "animation", readAnimation);
    at.str(v, "graphicText", undefined, LIMITS.cardChars);
    for (const key of CARD_TEXTS) at.str(v, key, undefined, LIMITS.cardChars);
    for (const key of CARD_CHOICES) at.str(v, key);
    at.strList(v, "graphicItems");
    at.rec(v, "chart", readChart);
    at.rec(v, "map", readMap);
    at.rec(v, "timeline", readTimeline);
    at.rec(v, "figures", readFigures);
    readPictureFields(v, at);
    return v as Shot;
}

/** A length or place in a take or recording, ms: from 0 to the longest a project holds. */
export const MEDIA_MS = { min: 0, max: LIMITS.mediaMs };

/** A narration take: it needs its file and a length a scene can have. */
function readAudio(a: Rec, at: Place): boolean {
    at.str(a, "label");
    at.num(a, "sourceInMs", undefined, MEDIA_MS);
    return (
        typeof a.path === "string" &&
        a.path !== "" &&
        typeof a.durationMs === "number" &&
        a.durationMs >= 0 &&
        a.durationMs <= LIMITS.mediaMs
    );
}

/** A beat of the host's plan: the sentence's first word, its pose and mood. */
function readHostBeat(b: unknown): Rec | undefined {
    return isRecord(b) &&
        typeof b.word === "number" &&
        Number.isInteger(b.word) &&
        b.word >= 0 &&
        typeof b.pose === "string" &&
        typeof b.mood === "string"
        ? b
        : undefined;
}

export function readScene(v: unknown, i: number, reading: Reading, ids: Set<string>): Scene | undefined {
    if (!isRecord(v)) return undefined;
    const where = `Scene ${i + 1}`;
    const at = reading.at(where);
    readId(v, at, "scene_", i, ids);
    v.index = i;
    at.str(v, "narration", "", LIMITS.narrationChars);
    at.str(v, "visualPrompt", "", LIMITS.promptChars);
    at.rec(v, "animation", readAnimation);
    at.rec(v, "audio");
    if (isRecord(v.audio) && !readAudio(v.audio, at.in("audio"))) {
        delete v.audio;
        at.bad("audio");
    }
    readWords(v, "words", at, LIMITS.sceneWords);
    at.num(v, "durationMs", undefined, MEDIA_MS);
    const shotIds = new Set<string>();
    let n = 0;
    at.list(v, "shots", (s) => readShot(s, ++n, where, reading, shotIds));
    at.rec(v, "board", readBoard);
    readBoardClip(v, at);
    at.rec(v, "host", (h, hin) => {
        hin.bool(h, "on", false);
        hin.str(h, "place");
        hin.str(h, "by");
        hin.list(h, "beats", readHostBeat, {
            max: LIMITS.hostBeats,
            cut: (had, max) => cutListSentence(where, "host", "beats", had, max, "follows"),
        });
    });
    readPictureFields(v, at);
    return v as Scene;
}

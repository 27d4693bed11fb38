// Readers of the project's own records as stored: the voice, captions, music, effect and light settings, the
// automatic run and the director, the look and style lock, the cast, the recording, screen words, the host and its
// characters, the story bible and the caches (YouTube check, music beats, drawn loops), and the extra timeline
// tracks with their clips. Each makes one record whole in place (see readKit).

import {
    DEFAULT_PALETTE,
    defaultAuto,
    defaultCaption,
    defaultDirector,
    defaultLight,
    defaultLook,
    defaultMusic,
    defaultSfx,
    defaultVoice,
} from "./document";
import { LIMITS } from "./limits";
import { readBoardLook } from "./readBoard";
import { isDrawnClip } from "./readData";
import { isRecord, type Place, type Rec } from "./readKit";
import { MEDIA_MS, readWord, readWords } from "./readScene";
import { defaultVoiceName } from "../tables/voices";

/** Every field that a defaults record has is read with the default's type and takes the default when wrong. */
export function readByDefaults(r: Rec, defaults: object, at: Place): void {
    for (const [key, d] of Object.entries(defaults)) {
        if (typeof d === "string") at.str(r, key, d);
        else if (typeof d === "number") at.num(r, key, d);
        else if (typeof d === "boolean") at.bool(r, key, d);
        else if (Array.isArray(d)) at.strList(r, key, d as string[]);
    }
}

export function readVoice(v: Rec, at: Place): void {
    const { name: _name, ...rest } = defaultVoice();
    void _name;
    readByDefaults(v, rest, at);
    at.str(v, "name", v.provider === "edge" ? defaultVoiceName() : "");
}

/** The director: defaults filled, an empty palette is the default one, story continuity on unless false. */
export function readDirectorFields(d: Rec, at: Place): void {
    readByDefaults(d, { ...defaultDirector(), palette: [...DEFAULT_PALETTE] }, at);
    if ((d.palette as string[]).length === 0) d.palette = [...DEFAULT_PALETTE];
    for (const key of ["hookStyles", "treatmentKinds"]) at.strList(d, key);
    for (const key of ["pictureHeadings", "chapterTitles", "timeJumps", "reHooks", "nameTags"]) at.bool(d, key);
    at.num(d, "reHookEverySec", undefined, { min: 0 });
}

function readCastMember(v: unknown, at: Place, taken: Set<string>, n: number): Rec | undefined {
    if (!isRecord(v)) return undefined;
    if (typeof v.id !== "string" || taken.has(v.id)) {
        at.bad("cast id");
        v.id = `cast_${n}`;
    }
    taken.add(v.id as string);
    at.str(v, "name", "", LIMITS.labelChars);
    at.str(v, "description", "", LIMITS.promptChars);
    at.strList(v, "images", []);
    return v;
}

function readVoiceover(vo: Rec, at: Place): void {
    for (const key of ["path", "label"]) at.str(vo, key, "");
    at.num(vo, "durationMs", 0, MEDIA_MS);
    at.str(vo, "transcript", "", LIMITS.scriptChars);
    readWords(vo, "words", at, LIMITS.recordingWords, []);
}

function readScreenText(st: Rec, at: Place): void {
    at.str(st, "mode", "off");
    for (const key of ["target", "madeFor"]) at.str(st, key);
    at.rec(st, "strings");
    if (isRecord(st.strings))
        for (const [k, v] of Object.entries(st.strings))
            if (typeof v !== "string") {
                delete st.strings[k];
                at.bad("strings");
            }
    at.recMap(st, "captions", (c) => {
        if (typeof c.sig !== "string" || !Array.isArray(c.words)) return false;
        c.words = c.words.filter((w) => readWord(w) !== undefined);
        return true;
    });
}

const CHECK_LEVELS = ["good", "look", "warn"];

function readCheck(c: Rec, at: Place): void {
    for (const key of ["at", "durationMs", "motionPct", "voicePct"]) at.num(c, key, 0);
    at.list(
        c,
        "items",
        (v) => {
            if (!isRecord(v) || typeof v.id !== "string") return undefined;
            const iat = at.in("items");
            for (const key of ["title", "summary"]) iat.str(v, key, "");
            iat.oneOf(v, "level", CHECK_LEVELS, "look");
            iat.strList(v, "details", []);
            iat.strList(v, "fixes", []);
            iat.numList(v, "scenes");
            return v;
        },
        { def: [] },
    );
}

function readBeats(b: Rec, at: Place): void {
    at.str(b, "key", "");
    for (const key of ["bpm", "confidence"]) at.num(b, key, 0);
    at.num(b, "durationMs", 0, MEDIA_MS);
    at.numList(b, "beats", []);
}

/**
 * Whether the music's beats could have been found in it: in order within its length, no two closer than a beat of
 * any music, in music at least that long. The video repeats them for every time the music plays over, so beats that
 * could not be found (ten million of them, or a length of a trillionth of a millisecond) would make that work without
 * end.
 */
function beatsFit(b: Rec): boolean {
    const beats = b.beats as number[];
    const length = b.durationMs as number;
    const gap = LIMITS.musicBeatGapMs;
    if (beats.length === 0) return true;
    return length >= gap && beats.every((t, k) => t >= 0 && t <= length && (k === 0 || t - beats[k - 1]! >= gap));
}

/** The stored story bible: every list of it holds records of the right fields, wrong items dropped. */
export function readStoredBible(b: Rec, at: Place): void {
    for (const key of ["logline", "tone", "era"]) at.str(b, key, "", LIMITS.cardChars);
    at.rec(
        b,
        "look",
        (l, lat) => readByDefaults(l, { palette: "", lighting: "", texture: "" }, lat),
        () => ({
            palette: "",
            lighting: "",
            texture: "",
        }),
    );
    const rows = (key: string, fields: Record<string, "text" | "whole">) =>
        at.list(
            b,
            key,
            (v) => {
                if (!isRecord(v)) return undefined;
                for (const [f, kind] of Object.entries(fields)) {
                    if (kind === "whole" && !(typeof v[f] === "number" && Number.isInteger(v[f]))) return undefined;
                    if (kind === "text") at.in(key).str(v, f, "", LIMITS.cardChars);
                }
                return v;
            },
            { def: [] },
        );
    rows("locations", { id: "text", name: "text", desc: "text" });
    rows("characters", { id: "text", name: "text", desc: "text" });
    rows("sequences", {
        from: "whole",
        to: "whole",
        beat: "text",
        where: "text",
        time: "text",
        mood: "text",
        mix: "text",
    });
    rows("roles", { n: "whole", role: "text" });
    rows("chapters", { from: "whole", title: "text" });
    rows("hooks", { n: "whole", quote: "text", why: "text" });
    rows("shows", { n: "whole", kind: "text", what: "text" });
    at.strList(b, "motifs", []);
}

const CLIP_KINDS = ["video", "image", "audio", "text", "shape"];

function readClip(v: unknown, at: Place, taken: Set<string>, n: number): Rec | undefined {
    if (!isRecord(v) || !CLIP_KINDS.includes(v.kind as string)) return undefined;
    if (typeof v.id !== "string" || taken.has(v.id)) {
        at.bad("id");
        v.id = `clip_${n}`;
    }
    taken.add(v.id as string);
    const media = v.kind === "video" || v.kind === "image" || v.kind === "audio";
    if (media) at.str(v, "path", "");
    at.str(v, "label", "");
    // Where a clip lies, how long it lasts and where its file starts set the video's length: each within a day.
    at.num(v, "startMs", 0, MEDIA_MS);
    at.num(v, "durationMs", 1000, { min: 1, max: LIMITS.mediaMs });
    at.num(v, "sourceInMs", 0, MEDIA_MS);
    at.num(v, "sourceMs", undefined, MEDIA_MS);
    at.num(v, "volume", v.kind === "audio" ? 0.8 : 1, { min: 0 });
    at.num(v, "fadeMs", 0, MEDIA_MS);
    for (const key of ["x", "y"]) at.num(v, key, 0.5);
    at.num(v, "scale", 0.4, { min: 0 });
    at.num(v, "opacity", 1, { min: 0, max: 1 });
    at.str(v, "text", undefined, LIMITS.cardChars);
    for (const key of ["shapeKind", "animationPreset"]) at.str(v, key);
    at.num(v, "thickness", undefined, { min: 0 });
    return v;
}

/** One extra timeline track: its kind decides what it holds; a track of no known kind is dropped. */
export function readTrack(v: unknown, at: Place, taken: Set<string>, n: number): Rec | undefined {
    if (!isRecord(v) || (v.kind !== "overlay" && v.kind !== "audio")) return undefined;
    if (typeof v.id !== "string" || taken.has(v.id)) {
        at.bad("tracks id");
        v.id = `track_${n}`;
    }
    taken.add(v.id as string);
    const tat = at.in("tracks");
    tat.str(v, "name", v.kind === "overlay" ? `Overlay ${n}` : `Audio ${n}`);
    tat.bool(v, "muted", false);
    tat.bool(v, "locked", false);
    const clipIds = new Set<string>();
    let k = 0;
    tat.list(v, "clips", (c) => readClip(c, tat.in("clips"), clipIds, ++k), { def: [] });
    return v;
}

/** The project-level records, each read where it stands on the document. */
export function readSettings(p: Rec, at: Place): void {
    at.rec(p, "voice", readVoice, defaultVoice);
    at.rec(p, "caption", (c, cat) => readByDefaults(c, defaultCaption(), cat), defaultCaption);
    at.rec(p, "music", (m, mat) => readByDefaults(m, defaultMusic(), mat), defaultMusic);
    at.rec(p, "sfx", (s, sat) => readByDefaults(s, defaultSfx(), sat));
    at.rec(p, "lightFx", (l, lat) => readByDefaults(l, defaultLight(), lat));
    at.rec(p, "auto", (a, aat) => readByDefaults(a, defaultAuto(), aat), defaultAuto);
    at.rec(p, "director", readDirectorFields, defaultDirector);
    at.rec(p, "look", (l, lat) => readByDefaults(l, defaultLook(), lat));
    at.rec(p, "styleLock", (s, sat) => {
        sat.bool(s, "enabled", false);
        sat.str(s, "image");
        sat.num(s, "seed");
    });
    const castIds = new Set<string>();
    let n = 0;
    at.list(p, "cast", (v) => readCastMember(v, at.in("cast"), castIds, ++n));
    at.rec(p, "voiceover", readVoiceover);
    at.rec(p, "screenText", readScreenText);
    at.rec(p, "host", (h, hat) => {
        hat.str(h, "characterId", "");
        for (const key of ["place", "appears", "placeBy"]) hat.str(h, key);
    });
    at.list(p, "characters", (v) => (isRecord(v) && typeof v.id === "string" ? v : undefined));
    at.rec(p, "vision", (v, vat) => {
        vat.str(v, "provider", "auto");
        vat.str(v, "model", "");
    });
    at.rec(p, "customStyle", (c, cat) => {
        for (const key of ["id", "label", "prompt"]) cat.str(c, key, "", LIMITS.promptChars);
    });
    at.rec(p, "youtubeCheck", readCheck);
    at.rec(p, "musicBeats", readBeats);
    // A beat analysis that cannot be of any music is dropped: the music is looked at again when its beat is needed.
    if (isRecord(p.musicBeats) && !beatsFit(p.musicBeats)) {
        delete p.musicBeats;
        at.bad("musicBeats");
    }
    at.recMap(p, "atmosClips", isDrawnClip);
    at.recMap(p, "doodleClips", isDrawnClip);
    at.rec(p, "whiteboard", readBoardLook);
    if (p.boardWorld !== undefined && typeof p.boardWorld !== "string" && !isRecord(p.boardWorld)) {
        delete p.boardWorld;
        at.bad("boardWorld");
    }
    at.rec(p, "storyBible", readStoredBible);
    const trackIds = new Set<string>();
    let t = 0;
    at.list(p, "tracks", (v) => readTrack(v, at, trackIds, ++t), { def: [] });
}

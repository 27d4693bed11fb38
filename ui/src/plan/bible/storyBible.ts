// The story bible: the language model reads the whole narration once into places, people, sequences, chapters and
// hooks. Its answer is read strictly (every id, range and quotation is checked, whatever does not hold up is
// dropped with a reason), cached by a hash of the narration, and turned into the pieces the direction requests use.

import { countText } from "../../project/countText";
import type { Project } from "../../project/document";
import { genreLookLine, genreLookOf, type GenreLook } from "./genreLooks";

export interface BibleLook {
    palette: string;
    lighting: string;
    texture: string;
}
export interface BiblePlace {
    id: string;
    name: string;
    desc: string;
}
export interface BibleSequence {
    from: number;
    to: number;
    beat: string;
    where: string;
    time: string;
    mood: string;
    mix: string;
}
export interface StoryBible {
    logline: string;
    tone: string;
    era: string;
    look: BibleLook;
    locations: BiblePlace[];
    characters: BiblePlace[];
    motifs: string[];
    sequences: BibleSequence[];
    roles: { n: number; role: string }[];
    chapters: { from: number; title: string }[];
    hooks: { n: number; quote: string; why: string }[];
    shows: { n: number; kind: string; what: string }[];
}

export const BEATS = ["setup", "rising", "turn", "climax", "resolution", "aside"];
export const ROLES = [
    "opening",
    "chapter-start",
    "build",
    "reveal",
    "stat",
    "place",
    "timeline",
    "quote",
    "person",
    "climax",
    "outro",
];
export const SHOW_KINDS = ["chart", "map", "timeline", "card"];

// ---- hashing ----------------------------------------------------------------------------------------------------

/** The cyrb53 string hash: a 53-bit number from two 32-bit lanes. */
export function cyrb53(text: string, seed = 0): number {
    let h1 = 0xdeadbeef ^ seed;
    let h2 = 0x41c6ce57 ^ seed;
    for (let i = 0; i < text.length; i++) {
        const ch = text.charCodeAt(i);
        h1 = Math.imul(h1 ^ ch, 2654435761);
        h2 = Math.imul(h2 ^ ch, 1597334677);
    }
    h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
    h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
    return 4294967296 * (2097151 & h2) + (h1 >>> 0);
}

const squeeze = (v: unknown): string => (typeof v === "string" ? v.replace(/\s+/g, " ").trim() : "");

/** The hash of the narration: every scene's text squeezed, one a line, in base 36. */
export function narrationHash(narrations: readonly string[]): string {
    return cyrb53(narrations.map(squeeze).join("\n")).toString(36);
}

/** The hash a stored bible is kept under: the narration's, marked for characters and for the genre look. */
export function bibleHash(narrations: readonly string[], charactersOn: boolean): string {
    return narrationHash(narrations) + (charactersOn ? ".c" : "") + ".e";
}

// ---- reading the answer -----------------------------------------------------------------------------------------

/** Squeezed, then cut to `chars` characters and to `words` words. */
function clip(v: unknown, chars: number, words = Infinity): string {
    const cut = Array.from(squeeze(typeof v === "number" ? String(v) : v))
        .slice(0, chars)
        .join("")
        .trim();
    if (!Number.isFinite(words)) return cut;
    return cut.split(" ").filter(Boolean).slice(0, words).join(" ");
}

const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);
const rec = (v: unknown): Record<string, unknown> =>
    v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};

/** An integer given as a number or a numeric text. */
function whole(v: unknown): number | undefined {
    const n = typeof v === "number" ? v : typeof v === "string" && /^\s*-?\d+\s*$/.test(v) ? Number(v) : NaN;
    return Number.isInteger(n) ? n : undefined;
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** Lower case, curly apostrophes straight, every other run of non-letters and non-digits one space. */
function saidKey(text: string): string {
    return text
        .toLowerCase()
        .replace(/[\u2018\u2019]/g, "'")
        .replace(/[^\p{L}\p{N}']+/gu, " ")
        .trim();
}

/** Whether the narration says the text, as whole words. */
export function quotedFrom(text: string, narration: string): boolean {
    const want = saidKey(text);
    return want !== "" && ` ${saidKey(narration)} `.includes(` ${want} `);
}

function readPlaces(
    raw: unknown,
    prefix: "L" | "C",
    max: number,
    required: "desc" | "name",
    skip?: (name: string) => boolean,
): BiblePlace[] {
    const seen = new Set<string>();
    const out: BiblePlace[] = [];
    for (const item of list(raw)) {
        const r = rec(item);
        const id = clip(r.id, 8).toUpperCase();
        if (!new RegExp(`^${prefix}\\d{1,3}$`).test(id) || seen.has(id)) continue;
        const name = clip(r.name, 60, 6);
        const desc = clip(r.desc, 300, 30);
        if ((required === "desc" ? desc : name) === "" || (skip && skip(name))) continue;
        seen.add(id);
        out.push({ id, name: name || id, desc });
    }
    return out.slice(0, max);
}

function readSequences(raw: unknown, sceneCount: number, places: ReadonlySet<string>) {
    const entries = list(raw)
        .map(rec)
        .map((r) => ({ r, from: whole(r.from), to: whole(r.to) }))
        .filter(
            (e): e is { r: Record<string, unknown>; from: number; to: number } =>
                e.from !== undefined && e.to !== undefined,
        )
        .sort((a, b) => a.from - b.from);
    const blank = (from: number, to: number): BibleSequence => ({
        from,
        to,
        beat: "",
        where: "",
        time: "",
        mood: "",
        mix: "",
    });
    const out: BibleSequence[] = [];
    let next = 1;
    let dropped = 0;
    for (const { r, from, to } of entries) {
        if (from < next || to < from || to > sceneCount) {
            dropped++;
            continue;
        }
        if (out.length > 0 && from > next) out.push(blank(next, from - 1));
        const beat = clip(r.beat, 20).toLowerCase();
        const where = clip(r.where, 8).toUpperCase();
        out.push({
            from,
            to,
            beat: BEATS.includes(beat) ? beat : "",
            where: places.has(where) ? where : "",
            time: clip(r.time, 40, 4),
            mood: clip(r.mood, 80, 8),
            mix: clip(r.mix, 80, 10),
        });
        next = to + 1;
    }
    if (out.length > 0 && next <= sceneCount) out.push(blank(next, sceneCount));
    return { sequences: out, dropped };
}

/** The first valid entry per scene, sorted by scene; `n` is the scene number the entry gives. */
function perScene<T extends { n: number }>(raw: unknown, read: (r: Record<string, unknown>) => T | undefined): T[] {
    const seen = new Set<number>();
    const out: T[] = [];
    for (const item of list(raw)) {
        const entry = read(rec(item));
        if (!entry || seen.has(entry.n)) continue;
        seen.add(entry.n);
        out.push(entry);
    }
    return out.sort((a, b) => a.n - b.n);
}

export interface ReadOptions {
    /** The genre look that replaces the model's look. */
    look?: GenreLook;
    characters: boolean;
}

export interface ReadBible {
    bible?: StoryBible;
    dropped: string[];
}

const NARRATOR = /\bnarrator\b/i;

/** Reads the model's answer into a bible, with the reasons for whatever was dropped. */
export function readBible(answer: unknown, narrations: readonly string[], options: ReadOptions): ReadBible {
    const n = narrations.length;
    if (answer === null || typeof answer !== "object" || Array.isArray(answer) || n === 0)
        return { dropped: ["the answer was not a bible"] };
    const a = answer as Record<string, unknown>;
    const dropped: string[] = [];
    const sceneOk = (v: number | undefined): v is number => v !== undefined && v >= 1 && v <= n;

    const locations = readPlaces(a.locations, "L", 16, "desc");
    const characters = options.characters ? readPlaces(a.characters, "C", 8, "name", (nm) => NARRATOR.test(nm)) : [];
    const seq = readSequences(a.sequences, n, new Set(locations.map((l) => l.id)));
    if (seq.dropped > 0)
        dropped.push(`${plural(seq.dropped, "sequence", "sequences")} outside the script or overlapping`);

    const scenesList = a.scenes;
    const shows = perScene(scenesList, (r) => {
        const sn = whole(r.n);
        const kind = clip(r.show === undefined ? r.kind : rec(r.show).kind, 12).toLowerCase();
        const what = clip(r.show === undefined ? r.what : rec(r.show).what, 120, 12);
        return sceneOk(sn) && SHOW_KINDS.includes(kind) && what ? { n: sn, kind, what } : undefined;
    });
    const roles = perScene(scenesList, (r) => {
        const sn = whole(r.n);
        const role = clip(r.role, 20).toLowerCase();
        return sceneOk(sn) && ROLES.includes(role) ? { n: sn, role } : undefined;
    });

    let unquotedChapters = 0;
    const chapters = perScene(a.chapters, (r) => {
        const from = whole(r.from);
        const title = clip(r.title, 80, 8);
        if (!sceneOk(from) || !title) return undefined;
        if (!quotedFrom(title, narrations[from - 1]!)) {
            unquotedChapters++;
            return undefined;
        }
        return { n: from, title };
    }).map(({ n: from, title }) => ({ from, title }));
    if (unquotedChapters > 0)
        dropped.push(`${plural(unquotedChapters, "chapter title", "chapter titles")} not quoted from the narration`);

    let unquotedHooks = 0;
    const hooks: StoryBible["hooks"] = [];
    for (const item of list(a.hooks)) {
        const r = rec(item);
        const sn = whole(r.n);
        const quote = clip(r.quote, 200, 20);
        if (!sceneOk(sn) || !quote) continue;
        if (!quotedFrom(quote, narrations[sn - 1]!)) {
            unquotedHooks++;
            continue;
        }
        if (hooks.length < 3) hooks.push({ n: sn, quote, why: clip(r.why, 120, 12) });
    }
    if (unquotedHooks > 0) dropped.push(`${plural(unquotedHooks, "hook", "hooks")} not quoted from the narration`);

    const modelLook = rec(a.look);
    const look: BibleLook = options.look
        ? {
              palette: options.look.palette,
              lighting: options.look.lighting,
              texture: `${options.look.camera}; ${options.look.mood}`,
          }
        : {
              palette: clip(modelLook.palette, 120, 14),
              lighting: clip(modelLook.lighting, 120, 14),
              texture: clip(modelLook.texture, 120, 14),
          };

    const logline = clip(a.logline, 300, 40);
    if (!logline && locations.length === 0 && seq.sequences.length === 0)
        return { dropped: [...dropped, "it had no logline, places or sequences"] };
    return {
        bible: {
            logline,
            tone: clip(a.tone, 60, 6),
            era: clip(a.era, 80, 10),
            look,
            locations,
            characters,
            motifs: list(a.motifs)
                .map((m) => clip(m, 60, 6))
                .filter(Boolean)
                .slice(0, 5),
            sequences: seq.sequences,
            roles,
            chapters,
            hooks,
            shows,
        },
        dropped,
    };
}

// ---- pieces for the direction requests --------------------------------------------------------------------------

/** The bible as compact JSON for a direction request. */
export function bibleForPrompt(bible: StoryBible, charactersOn: boolean, withLook: boolean): string {
    const out: Record<string, unknown> = { logline: bible.logline, tone: bible.tone, era: bible.era };
    if (withLook) out.look = bible.look;
    out.locations = bible.locations.map((l) =>
        withLook ? { id: l.id, name: l.name, desc: l.desc } : { id: l.id, name: l.name },
    );
    if (charactersOn && bible.characters.length > 0)
        out.characters = bible.characters.map((c) => ({ id: c.id, name: c.name, desc: c.desc }));
    if (bible.motifs.length > 0) out.motifs = bible.motifs;
    if (bible.hooks.length > 0) out.hooks = bible.hooks.map((h) => ({ scene: h.n, quote: h.quote }));
    return JSON.stringify(out);
}

/** The note a direction request carries for one scene: what the bible wants it to show. */
export function sceneNote(
    bible: StoryBible,
    sceneNumber: number,
    narration: string,
    isLastNarrated: boolean,
): string | undefined {
    const show = bible.shows.find((s) => s.n === sceneNumber);
    if (show) return `${show.kind}: ${show.what}`;
    if (isLastNarrated) return `card: ${narration}`;
    return undefined;
}

const sequenceOf = (bible: StoryBible, n: number) => bible.sequences.find((s) => n >= s.from && n <= s.to);

/** The card of one sequence for the scenes a..b of a run. */
function sequenceCard(bible: StoryBible, seq: BibleSequence, a: number, b: number): string {
    const parts = [`scenes ${a}-${b}`];
    if (seq.beat) parts.push(`the ${seq.beat}`);
    if (seq.where) {
        const place = bible.locations.find((l) => l.id === seq.where);
        parts.push(place ? `at ${place.id} (${place.name})` : `at ${seq.where}`);
    }
    if (seq.time) parts.push(`time: ${seq.time}`);
    if (seq.mood) parts.push(`mood: ${seq.mood}`);
    if (seq.mix) parts.push(`subjects for its pictures: ${seq.mix}`);
    return parts.join("; ");
}

export interface SequenceCard {
    /** Positions in the list of scene numbers. */
    from: number;
    to: number;
    card: string;
}

/** Runs of consecutive scene numbers that share a sequence, each with its card (empty outside every sequence). */
export function sequenceCards(bible: StoryBible, sceneNumbers: readonly number[]): SequenceCard[] {
    const out: SequenceCard[] = [];
    let i = 0;
    while (i < sceneNumbers.length) {
        const seq = sequenceOf(bible, sceneNumbers[i]!);
        let j = i;
        while (
            j + 1 < sceneNumbers.length &&
            sceneNumbers[j + 1] === sceneNumbers[j]! + 1 &&
            sequenceOf(bible, sceneNumbers[j + 1]!) === seq
        )
            j++;
        out.push({ from: i, to: j, card: seq ? sequenceCard(bible, seq, sceneNumbers[i]!, sceneNumbers[j]!) : "" });
        i = j + 1;
    }
    return out;
}

export type CastMember = NonNullable<Project["cast"]>[number] & { bibleId?: string };

/** The cast with the bible's characters merged in; undefined when nothing changed or characters are off. */
export function castFromBible(
    project: Pick<Project, "consistency" | "cast">,
    bible: StoryBible,
): CastMember[] | undefined {
    if (!project.consistency) return undefined;
    const cast: CastMember[] = (project.cast ?? []).map((c) => ({ ...c }));
    let changed = false;
    for (const ch of bible.characters) {
        const match = cast.find(
            (c) => c.bibleId === ch.id || c.name.trim().toLowerCase() === ch.name.trim().toLowerCase(),
        );
        if (match) {
            if (!match.description.trim() && ch.desc) {
                match.description = ch.desc;
                changed = true;
            }
            if (match.bibleId !== ch.id) {
                match.bibleId = ch.id;
                changed = true;
            }
        } else {
            cast.push({
                id: `cast_bible_${ch.id.toLowerCase()}`,
                name: ch.name,
                description: ch.desc,
                images: [],
                bibleId: ch.id,
            });
            changed = true;
        }
    }
    return changed ? cast : undefined;
}

const PAST = /\b(?:1\d{3}|20[01]\d)s?\b|\b(?:century|centuries|ancient|medieval|victorian|bc)\b/i;
const TODAY = /\b(?:today|now|nowadays|present|modern|current|these days)\b/i;

/** The era added to picture prompts of a scene: only a past era, and not where the scene speaks of today. */
export function sceneEra(bible: StoryBible | undefined, sceneNumber: number, narration: string): string | undefined {
    const era = bible?.era.replace(/[.\s]+$/, "") ?? "";
    if (!era || !PAST.test(era)) return undefined;
    const time = sequenceOf(bible!, sceneNumber)?.time ?? "";
    if (TODAY.test(time) || TODAY.test(narration)) return undefined;
    return era;
}

// ---- ensuring a bible -------------------------------------------------------------------------------------------

export interface EnsuredBible {
    bible: StoryBible;
    hash: string;
    fresh: boolean;
    dropped: string[];
    calls: number;
    usage: unknown;
}

export interface BibleDeps {
    storyBible(req: Record<string, unknown>): Promise<unknown>;
    /** Bibles read in this session, by project id. */
    memory: Map<string, { hash: string; bible: StoryBible }>;
}

/** The project's bible: the stored one or the one read this session when the narration is unchanged, else read anew. */
export async function ensureStoryBible(deps: BibleDeps, project: Project, force: boolean): Promise<EnsuredBible> {
    const narrations = project.scenes.map((s) => s.narration);
    const charactersOn = project.consistency === true;
    const hash = bibleHash(narrations, charactersOn);
    const kept = (bible: StoryBible): EnsuredBible => ({
        bible,
        hash,
        fresh: false,
        dropped: [],
        calls: 0,
        usage: null,
    });
    if (!force) {
        if (project.storyBibleHash === hash && project.storyBible && typeof project.storyBible === "object")
            return kept(project.storyBible as StoryBible);
        const mem = deps.memory.get(project.id);
        if (mem && mem.hash === hash) return kept(mem.bible);
    }
    const look = genreLookOf(project);
    const answer = rec(
        await deps.storyBible({
            provider: project.llm.provider,
            model: project.llm.model,
            scenes: narrations,
            look: genreLookLine(look),
            characters: charactersOn,
            cast: charactersOn
                ? (project.cast ?? [])
                      .filter((c) => c.name.trim() !== "")
                      .map((c) => ({ name: c.name, description: c.description }))
                : [],
        }),
    );
    const read = readBible(answer.bible, narrations, { look, characters: charactersOn });
    if (!read.bible) throw new Error(read.dropped.join("; ") || "the story bible did not hold up");
    deps.memory.set(project.id, { hash, bible: read.bible });
    return {
        bible: read.bible,
        hash,
        fresh: true,
        dropped: read.dropped,
        calls: typeof answer.calls === "number" ? answer.calls : 1,
        usage: answer.usage ?? null,
    };
}

/** "Story Bible read in 2 requests: 3 places, 1 character, 4 sequences." and the dropped note, for a fresh bible. */
export function bibleNotes(e: Pick<EnsuredBible, "bible" | "fresh" | "dropped" | "calls">): string[] {
    if (!e.fresh) return [];
    const notes = [
        `Story Bible read in ${plural(e.calls, "request", "requests")}: ${countText(e.bible.locations.length, "place")}, ${countText(e.bible.characters.length, "character")}, ${countText(e.bible.sequences.length, "sequence")}.`,
    ];
    if (e.dropped.length > 0) notes.push(`Story Bible: dropped ${e.dropped.join(", ")}.`);
    return notes;
}

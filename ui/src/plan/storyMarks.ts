// Story marks: entry titles of a countdown, chapter titles from the story bible, re-hooks at regular intervals,
// time jumps and name tags, each placed as a picture treatment on a shot whose words say it; and the balance pass
// that takes off treatments crowding a mark or repeating the one before.

import { splitWords, type Project, type Scene, type Shot } from "../project/document";
import { projectTimeline } from "../project/timing";
import { DATA_FOOTAGE } from "../tables/catalog";
import { listEntries, type ListReader } from "../readers/formatBrief";
import { peopleWithRoles, promptShowsPerson } from "../readers/people";
import { mysteryReveal, plainSentences } from "../readers/reveal";
import { treatmentKind } from "./treatmentKinds";
import { findRun } from "../readers/wordRun";
import {
    clausePhrases,
    cleanTreatment,
    readDate,
    saidWords,
    sentencesOf,
    treatmentFits,
    type Treatment,
} from "./treatments";
import { isPictureShot, videoSpans, withShot, type ShotSpan } from "../project/shotSpans";

export type MarkKind = "chapter" | "rank" | "time-jump" | "re-hook" | "name-tag";

export const MARKS: { id: MarkKind; label: string; treatment: string }[] = [
    { id: "chapter", label: "Chapter title", treatment: "chapter" },
    { id: "rank", label: "Entry title", treatment: "chapter" },
    { id: "time-jump", label: "Time jump", treatment: "place-stamp" },
    { id: "re-hook", label: "Re-hook", treatment: "pull-quote" },
    { id: "name-tag", label: "Name tag", treatment: "lower-third" },
];

export type MarkCounts = Record<MarkKind, number>;

export interface StoryBible {
    chapters?: { from: number; title: string }[];
    hooks?: { n: number; quote: string; why?: string }[];
    [extra: string]: unknown;
}

export interface StoryMarkSettings {
    chapterTitles: boolean;
    timeJumps: boolean;
    reHooks: boolean;
    reHookEverySec: number;
    openingHook: boolean;
    nameTags: boolean;
}

/** The story-mark settings of a project: all off outside the AI director. */
export function storyMarkSettings(project: Pick<Project, "sourceMode" | "director">): StoryMarkSettings {
    const d = project.director;
    const on = project.sourceMode === "ai-director";
    const every =
        typeof d.reHookEverySec === "number" && Number.isFinite(d.reHookEverySec) && d.reHookEverySec >= 0
            ? d.reHookEverySec
            : 75;
    return {
        chapterTitles: on && d.chapterTitles === true,
        timeJumps: on && d.timeJumps === true,
        reHooks: on && d.reHooks === true,
        reHookEverySec: every,
        openingHook: on && d.openingHook === true,
        nameTags: on && d.nameTags === true,
    };
}

export const DRAMATIC_WORDS = [
    "most",
    "least",
    "worst",
    "best",
    "biggest",
    "largest",
    "greatest",
    "deadliest",
    "strangest",
    "richest",
    "oldest",
    "fastest",
    "highest",
    "longest",
    "darkest",
    "first",
    "last",
    "only",
    "never",
    "ever",
    "forever",
    "nobody",
    "no one",
    "nothing",
    "everyone",
    "million",
    "millions",
    "billion",
    "billions",
    "entire",
    "whole",
    "disappeared",
    "vanished",
    "changed",
];
const DRAMATIC = new RegExp(
    String.raw`(?<![\p{L}\p{N}])(?:${DRAMATIC_WORDS.map((w) => w.replace(/ /g, String.raw`\s{1,4}`)).join("|")})(?![\p{L}\p{N}])`,
    "giu",
);
const dramaticCount = (text: string) => (text.match(DRAMATIC) ?? []).length;

// ---- words said at a phrase end ---------------------------------------------------------------------------------

const PHRASE_END = /[.!?;:,—۔؟،؛]["'”’)\]]{0,3}$/u;

interface Token {
    word: string;
    /** Index of the narration word it came from. */
    at: number;
    /** A phrase ends after it. */
    end: boolean;
}

// Scenes and shots are read again and again while marks are placed: their tokens are kept for a while.
const tokenMemo = new Map<string, Token[]>();

function tokensOf(words: readonly string[]): Token[] {
    const key = words.join(" ");
    const known = tokenMemo.get(key);
    if (known) return known;
    if (tokenMemo.size > 20000) tokenMemo.clear();
    const out: Token[] = [];
    tokenMemo.set(key, out);
    words.forEach((w, i) => {
        const ts = saidWords(w);
        ts.forEach((t, k) =>
            out.push({ word: t, at: i, end: k === ts.length - 1 && (PHRASE_END.test(w) || i === words.length - 1) }),
        );
    });
    return out;
}

/** Where a text is said in the words: the index of its first word, or -1; `atEnd` asks it to end where a phrase ends. */
function findSaid(text: string, tokens: readonly Token[], atEnd = false): number {
    const needle = saidWords(text);
    if (needle.length === 0) return -1;
    const same = (t: Token, w: string) => t.word === w;
    for (let i = findRun(tokens, needle, same); i >= 0; i = findRun(tokens, needle, same, i + 1)) {
        if (!atEnd || tokens[i + needle.length - 1]!.end) return tokens[i]!.at;
    }
    return -1;
}

const wordCount = (s: string) => splitWords(s).length;
const stripEnd = (s: string) => s.trim().replace(/[.!?,;:]{1,10}$/u, "");

/** Runs of 2 to max words of a title, from its start, longest first. */
function titlePhrases(title: string, max: number): string[] {
    const words = splitWords(stripEnd(title));
    const out: string[] = [];
    for (let i = 0; i < words.length; i++)
        for (let n = Math.min(max, words.length - i); n >= 2; n--) out.push(words.slice(i, i + n).join(" "));
    return out;
}

/** A title as said in the scene: whole as title (up to 6 words) or line under (up to 8), else its first said phrase. */
function saidTitle(title: string, tokens: readonly Token[]): { text?: string; sub?: string } | undefined {
    const t = stripEnd(title);
    if (!t) return undefined;
    if (findSaid(t, tokens, true) >= 0) {
        const n = wordCount(t);
        if (n <= 6) return { text: t };
        if (n <= 8) return { sub: t };
    }
    const phrase = titlePhrases(t, 6).find((p) => findSaid(p, tokens, true) >= 0);
    return phrase ? { text: phrase } : undefined;
}

// ---- placing ----------------------------------------------------------------------------------------------------

const TIME_N = String.raw`(?:\d{1,4}|a\s{1,4}hundred|a\s{1,4}few|an?|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|fifteen|twenty|thirty|forty|fifty|several|many|some)`;
const TIME_UNIT = String.raw`(?:seconds?|minutes?|hours?|days?|nights?|weeks?|months?|years?|decades?|century|centuries|generations?)`;
const S = String.raw`\s{1,4}`;
const TIME_PHRASE = new RegExp(
    String.raw`^["'“‘(]{0,3}(` +
        [
            `${TIME_N}${S}${TIME_UNIT}${S}(?:later|earlier|afterwards?|before)`,
            `(?:after|within|for)${S}${TIME_N}${S}${TIME_UNIT}`,
            `(?:the${S})?(?:next|following)${S}(?:morning|day|night|evening|afternoon|week|month|year|spring|summer|autumn|fall|winter)`,
            `(?:that|the${S}same)${S}(?:night|morning|evening|afternoon|day|week|month|year)`,
            `(?:years|months|weeks|days|decades)${S}(?:later|earlier|passed|went${S}by)`,
        ].join("|") +
        String.raw`)(?![\p{L}\p{N}])`,
    "iu",
);
const DATE_LEAD_DROPPED = new Set(["on", "in", "at"]);
const DATE_LEADS_KEPT = ["by the end of", "early in", "late in", "by", "from", "until", "since"];

/** The time phrase that opens a sentence ("Two years later", "In March 1921"), or undefined. */
const TIME_OPENERS = new Set([
    "a",
    "an",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "ten",
    "eleven",
    "twelve",
    "fifteen",
    "twenty",
    "thirty",
    "forty",
    "fifty",
    "several",
    "many",
    "some",
    "after",
    "within",
    "for",
    "the",
    "next",
    "following",
    "that",
    "years",
    "months",
    "weeks",
    "days",
    "decades",
]);

export function timeJumpText(sentence: string): string | undefined {
    const opener = /^["'“‘(]{0,3}([\p{L}\p{N}]{1,20})/u.exec(sentence.trim())?.[1]?.toLowerCase() ?? "";
    const m = TIME_OPENERS.has(opener) || /^\d/u.test(opener) ? TIME_PHRASE.exec(sentence.trim()) : null;
    if (m) return m[1]!.replace(/\s{1,4}/gu, " ");
    const words = splitWords(sentence.trim().replace(/^["'“‘(]{1,3}/u, ""));
    const head = words.slice(0, 8).join(" ");
    const date = readDate(head);
    if (!date) return undefined;
    const at = head.indexOf(date);
    const before = head.slice(0, at).trim().toLowerCase();
    if (before === "" || DATE_LEAD_DROPPED.has(before)) return date.replace(/[,.]$/u, "");
    const kept = DATE_LEADS_KEPT.find((l) => before === l);
    if (kept) return head.slice(0, at).trim() + " " + date.replace(/[,.]$/u, "");
    return undefined;
}

interface Placing {
    scenes: Scene[];
    spans: ShotSpan[];
    /** The spans of each scene. */
    byScene: ShotSpan[][];
    batch: Set<string>;
    settings: StoryMarkSettings;
    counts: MarkCounts;
    timeline: { startMs: number; endMs: number }[];
}

const markOf = (shot: Shot | Scene): string | undefined => {
    const t = shot.photoTreatment as Treatment | undefined;
    return t && typeof t.mark === "string" ? t.mark : undefined;
};

const SPACING_MARKS = new Set(["chapter", "time-jump", "re-hook"]);
const ENTRY_MARK = new Set(["rank"]);

function sceneHasMark(p: Placing, k: number, which?: Set<string>): boolean {
    for (const s of p.byScene[k] ?? []) {
        const m = markOf(s.shot);
        if (m && (!which || which.has(m))) return true;
    }
    return false;
}

function nearMark(p: Placing, k: number): boolean {
    return sceneHasMark(p, k) || sceneHasMark(p, k - 1, SPACING_MARKS) || sceneHasMark(p, k + 1, SPACING_MARKS);
}

/** The picture shots of a scene that have no treatment yet, in the order they are tried. */
function candidates(p: Placing, k: number): ShotSpan[] {
    const list = (p.byScene[k] ?? []).filter((s) => isPictureShot(s.shot) && s.shot.photoTreatment === undefined);
    if (k === 0 && p.settings.openingHook && list.length > 1 && list[0]!.shotIndex === 0) list.push(list.shift()!);
    return list;
}

function apply(p: Placing, span: ShotSpan, t: Treatment): void {
    const shot: Shot = { ...span.shot, photoTreatment: t };
    delete shot.treatmentClip;
    p.scenes[span.sceneIndex] = withShot(p.scenes[span.sceneIndex]!, span.shotIndex, shot);
    span.shot = shot;
    for (const s of p.byScene[span.sceneIndex]!) s.scene = p.scenes[span.sceneIndex]!;
    p.counts[t.mark as MarkKind]++;
}

type Maker = (span: ShotSpan) => Omit<Treatment, "kind" | "mark"> | undefined;

/** Places a mark on the first candidate shot of scene k whose cleaned text fits its time. */
function placeIn(p: Placing, k: number, mark: MarkKind, make: Maker, fallback = false, shots?: ShotSpan[]): boolean {
    const scene = p.scenes[k];
    if (!scene || !p.batch.has(scene.id)) return false;
    const kind = MARKS.find((m) => m.id === mark)!.treatment;
    let spare: ShotSpan | undefined;
    for (const span of shots ?? candidates(p, k)) {
        const made = make(span);
        if (!made) continue;
        const t = cleanTreatment({ kind, ...made, mark }, scene.narration);
        const hasText = [t.text, t.sub].some((v) => typeof v === "string" && v !== "");
        if (hasText && treatmentFits(t, span.durationMs)) {
            apply(p, span, t);
            return true;
        }
        if (!hasText && mark === "chapter" && t.kicker && span.durationMs >= 2500 && !spare) spare = span;
    }
    if (fallback && spare) {
        const made = make(spare)!;
        apply(p, spare, { kind, kicker: made.kicker as string, mark });
        return true;
    }
    return false;
}

function placeEntryTitles(p: Placing, readList: ListReader): void {
    const list = readList(p.scenes.map((s) => s.narration).join("\n\n"));
    if (!list || list.order !== "down") return;
    for (const e of listEntries(list, p.scenes)) {
        const scene = p.scenes[e.scene]!;
        if (!p.batch.has(scene.id) || sceneHasMark(p, e.scene, ENTRY_MARK)) continue;
        const header = saidWords(list.entries.find((x) => x.rank === e.rank)?.header ?? "")
            .slice(0, 2)
            .join(" ");
        const free = candidates(p, e.scene);
        const shots: ShotSpan[] = [];
        free.forEach((span, i) => {
            const at = findSaid(header, tokensOf(span.words));
            if (at < 0) return;
            shots.push(span);
            const next = free[i + 1];
            if (at >= span.words.length - 3 && next && next.shotIndex === span.shotIndex + 1 && !shots.includes(next))
                shots.push(next);
        });
        const tokens = tokensOf(splitWords(scene.narration));
        placeIn(
            p,
            e.scene,
            "rank",
            () => ({ kicker: String(e.rank), ...(saidTitle(e.title, tokens) ?? {}) }),
            false,
            shots,
        );
    }
}

function placeChapterTitles(p: Placing, bible: StoryBible): void {
    let lastStart = -Infinity;
    for (const span of p.spans)
        if (markOf(span.shot) === "chapter") lastStart = Math.max(lastStart, p.timeline[span.sceneIndex]!.startMs);
    const chapters = [...(bible.chapters ?? [])].sort((a, b) => a.from - b.from);
    for (const chapter of chapters) {
        const k = chapter.from - 1;
        const scene = p.scenes[k];
        if (!scene || sceneHasMark(p, k)) continue;
        if (p.timeline[k]!.startMs - lastStart < 20000) continue;
        const make = (sceneIndex: number): Maker => {
            const tokens = tokensOf(splitWords(p.scenes[sceneIndex]!.narration));
            const before = chaptersBefore(p, sceneIndex);
            return (span) => {
                const number = chapterNumberAt(p, span, before);
                const title = saidTitle(chapter.title, tokens);
                if (title) return { kicker: number, ...title };
                const first = clauseOf(span.words);
                return first ? { kicker: number, text: first } : { kicker: number };
            };
        };
        const tries: [number, boolean][] = [
            [k, false],
            [k, true],
        ];
        if (k + 1 < p.scenes.length && !sceneHasMark(p, k + 1)) tries.push([k + 1, false], [k + 1, true]);
        for (const [at, fallback] of tries) {
            if (placeIn(p, at, "chapter", make(at), fallback)) {
                lastStart = p.timeline[at]!.startMs;
                break;
            }
        }
    }
}

const countsAsChapter = (s: ShotSpan) => {
    const t = s.shot.photoTreatment as Treatment | undefined;
    return t?.kind === "chapter" && t.off !== true && t.mark !== "rank";
};

/** Chapter titles (not off, not entry titles) in the scenes before scene k. */
function chaptersBefore(p: Placing, k: number): number {
    let n = 0;
    for (let j = 0; j < k; j++) for (const s of p.byScene[j]!) if (countsAsChapter(s)) n++;
    return n;
}

/** The two-digit number of a chapter title on the span, given the chapter titles before its scene. */
function chapterNumberAt(p: Placing, span: ShotSpan, before: number): string {
    let n = before;
    for (const s of p.byScene[span.sceneIndex]!) {
        if (s.shotIndex >= span.shotIndex) break;
        if (countsAsChapter(s)) n++;
    }
    return String(n + 1).padStart(2, "0");
}

/** The shot's first clause when it ends with punctuation and has 2 to 6 words. */
function clauseOf(words: readonly string[]): string | undefined {
    const end = words.findIndex((w) => PHRASE_END.test(w));
    if (end < 0) return undefined;
    const clause = words.slice(0, end + 1);
    if (clause.length < 2 || clause.length > 6) return undefined;
    return stripEnd(clause.join(" ")).replace(/^["'“‘(]{1,3}/u, "");
}

const isQuestion = (s: string) => /\?["'”’)\]]{0,3}$/u.test(s.trim());

/** The times re-hooks aim at and how far from them a scene may start: every interval, or once in the middle. */
export function reHookTargets(lengthMs: number, everySec: number): { targets: number[]; windowMs: number } {
    const I = everySec * 1000;
    const targets: number[] = [];
    if (I > 0) for (let t = I; t < lengthMs - I / 2; t += I) targets.push(t);
    else if (lengthMs >= 20000) targets.push(lengthMs / 2);
    return { targets, windowMs: I > 0 ? Math.max(0.35 * I, 12000) : 0.2 * lengthMs };
}

function placeReHooks(p: Placing, bible: StoryBible | undefined, mystery: boolean): void {
    const L = p.timeline.length ? p.timeline[p.timeline.length - 1]!.endMs : 0;
    const { targets, windowMs } = reHookTargets(L, p.settings.reHookEverySec);
    const reveal = mystery ? mysteryReveal(p.scenes) : undefined;
    const placed = p.spans.filter((s) => markOf(s.shot) === "re-hook").map((s) => p.timeline[s.sceneIndex]!.startMs);
    for (const target of targets) {
        if (placed.some((t) => Math.abs(t - target) <= windowMs)) continue;
        const options: { k: number; line: string; score: number }[] = [];
        for (let k = 1; k < p.scenes.length; k++) {
            const start = p.timeline[k]!.startMs;
            if (Math.abs(start - target) > windowMs) continue;
            if (reveal && k >= reveal.scene) continue;
            if (!p.batch.has(p.scenes[k]!.id) || nearMark(p, k)) continue;
            const line = reHookLine(p.scenes[k]!, k, bible, mystery);
            if (line) options.push({ k, ...line });
        }
        options.sort(
            (a, b) =>
                b.score - a.score ||
                Math.abs(p.timeline[a.k]!.startMs - target) - Math.abs(p.timeline[b.k]!.startMs - target),
        );
        for (const o of options) {
            if (placeIn(p, o.k, "re-hook", (span) => reHookText(span, o.line, o.score))) {
                placed.push(p.timeline[o.k]!.startMs);
                break;
            }
        }
    }
}

function reHookLine(
    scene: Scene,
    k: number,
    bible: StoryBible | undefined,
    mystery: boolean,
): { line: string; score: number } | undefined {
    const sentences = plainSentences(scene.narration);
    const question = sentences.find((s) => isQuestion(s) && wordCount(s) <= 16);
    if (mystery && question) return { line: question, score: 3 };
    const tokens = tokensOf(splitWords(scene.narration));
    for (const h of bible?.hooks ?? []) {
        if (h.n !== k + 1 || typeof h.quote !== "string") continue;
        const quote = stripEnd(h.quote);
        const line = wordCount(quote) <= 16 ? quote : phrasesOf(splitWords(quote), 16)[0];
        if (line && findSaid(line, tokens) >= 0) {
            return { line, score: question && saidWords(question).join(" ") === saidWords(line).join(" ") ? 1 : 2 };
        }
    }
    const best = mostDramatic(scene.narration, sentences);
    return best ? { line: best, score: 0.5 } : undefined;
}

const dramaticMemo = new Map<string, string | undefined>();

/** The sentence (or phrase of three or more words) with the most dramatic words. */
function mostDramatic(narration: string, sentences: readonly string[]): string | undefined {
    if (dramaticMemo.has(narration)) return dramaticMemo.get(narration);
    if (dramaticMemo.size > 20000) dramaticMemo.clear();
    let best: string | undefined;
    let most = 0;
    for (const s of sentences) {
        const pieces = wordCount(s) <= 16 ? [s] : phrasesOf(splitWords(s), 16).filter((x) => wordCount(x) >= 3);
        for (const piece of pieces) {
            const n = dramaticCount(piece);
            if (n > most) {
                most = n;
                best = piece;
            }
        }
    }
    dramaticMemo.set(narration, best);
    return best;
}

const phraseMemo = new Map<string, string[]>();

/** The clause phrases of some words, kept for a while: re-hooks try the same lines on every shot of a scene. */
function phrasesOf(words: readonly string[], max: number): string[] {
    const key = max + "|" + words.join(" ");
    let known = phraseMemo.get(key);
    if (!known) {
        if (phraseMemo.size > 20000) phraseMemo.clear();
        known = clausePhrases(words, max);
        phraseMemo.set(key, known);
    }
    return known;
}

function reHookText(span: ShotSpan, line: string, score: number): { text: string } | undefined {
    const R = Math.min(16, Math.floor((span.durationMs - 800) / 300));
    if (R < 3) return undefined;
    const tokens = tokensOf(span.words);
    if (tokens.length < 3) return undefined;
    const options = [stripEnd(line), ...phrasesOf(splitWords(line), R)];
    if (score === 0.5) options.push(...phrasesOf(span.words, R).filter((x) => dramaticCount(x) > 0));
    for (const o of options) {
        const n = wordCount(o);
        if (n < 3 || n > R) continue;
        const at = findSaid(o, tokens);
        if (at < 0 || (at / Math.max(1, span.words.length)) * span.durationMs > 2000) continue;
        return { text: o.replace(/^["'“‘(]{1,3}/u, "") };
    }
    return undefined;
}

function placeTimeJumps(p: Placing): void {
    for (let k = 1; k < p.scenes.length; k++) {
        if (!p.batch.has(p.scenes[k]!.id) || nearMark(p, k)) continue;
        placeIn(p, k, "time-jump", (span) => {
            let at = 0;
            for (const sentence of sentencesOf(span.words)) {
                // a phrase said after the first two seconds of the shot is too late, and so is any after it
                if ((at / Math.max(1, span.words.length)) * span.durationMs > 2000) return undefined;
                const text = timeJumpText(sentence.join(" "));
                if (text) return { text };
                at += sentence.length;
            }
            return undefined;
        });
    }
}

/** Whether a text says a person's key (a name like O'Neil or Smith-Jones is compared the way texts are). */
const holdsKey = (words: readonly string[], key: readonly string[]) => key.length > 0 && findRun(words, key) >= 0;

function placeNameTags(p: Placing): void {
    const people = peopleWithRoles(p.scenes.map((s) => s.narration).join("\n\n"));
    const sceneWords = p.scenes.map((s) => saidWords(s.narration));
    const tagged = p.spans
        .filter((s) => markOf(s.shot) === "name-tag")
        .map((s) => saidWords(String((s.shot.photoTreatment as Treatment).text ?? "")));
    for (const person of people) {
        if (tagged.some((words) => words.includes(person.key))) continue;
        const key = saidWords(person.key);
        const k = sceneWords.findIndex((words) => holdsKey(words, key));
        if (k < 0 || !p.batch.has(p.scenes[k]!.id) || sceneHasMark(p, k)) continue;
        const spans = p.byScene[k]!;
        const shots = candidates(p, k).filter((span) => {
            const prev = spans.find((s) => s.shotIndex === span.shotIndex - 1);
            const said =
                holdsKey(saidWords(span.words.join(" ")), key) ||
                (prev && holdsKey(saidWords(prev.words.join(" ")), key));
            return said && promptShowsPerson(span.shot.visualPrompt ?? "", person);
        });
        const one = wordCount(person.name) === 1;
        const placed = placeIn(
            p,
            k,
            "name-tag",
            () => (one ? { text: `${person.role} ${person.name}` } : { text: person.name, sub: person.role }),
            false,
            shots,
        );
        if (placed) tagged.push(saidWords(person.name));
    }
}

const noCounts = (): MarkCounts => ({ chapter: 0, rank: 0, "time-jump": 0, "re-hook": 0, "name-tag": 0 });

export interface PlacedMarks {
    /** The batch scenes with their marks, in batch order. */
    scenes: Scene[];
    counts: MarkCounts;
}

/** Places the story marks on the batch's shots; with `clearFirst` the batch's old marks are taken off first. */
export function placeStoryMarks(
    project: Project,
    bible: StoryBible | undefined,
    batch: readonly string[],
    settings: StoryMarkSettings,
    clearFirst: boolean,
    readList: ListReader,
): PlacedMarks {
    const inBatch = new Set(batch);
    let scenes = project.scenes.slice();
    if (clearFirst) scenes = scenes.map((s) => (inBatch.has(s.id) ? withoutMarks(s) : s));
    const spans = videoSpans({ ...project, scenes });
    const byScene: ShotSpan[][] = scenes.map(() => []);
    for (const s of spans) byScene[s.sceneIndex]!.push(s);
    const p: Placing = {
        scenes,
        spans,
        byScene,
        batch: inBatch,
        settings,
        counts: noCounts(),
        timeline: projectTimeline(scenes).items.map((i) => ({ startMs: i.startMs, endMs: i.endMs })),
    };
    const list = settings.chapterTitles ? readList(scenes.map((s) => s.narration).join("\n\n")) : undefined;
    const countdown = !!list && list.order === "down";
    if (settings.chapterTitles && countdown) placeEntryTitles(p, () => list);
    if (settings.chapterTitles && bible && !countdown) placeChapterTitles(p, bible);
    if (settings.reHooks) placeReHooks(p, bible, project.template === "mystery");
    if (settings.timeJumps) placeTimeJumps(p);
    if (settings.nameTags) placeNameTags(p);
    return { scenes: p.scenes.filter((s) => inBatch.has(s.id)), counts: p.counts };
}

function withoutMarks(scene: Scene): Scene {
    const strip = <T extends Scene | Shot>(item: T): T => {
        if (!markOf(item)) return item;
        const next = { ...item };
        delete next.photoTreatment;
        delete next.treatmentClip;
        return next;
    };
    if (scene.shots && scene.shots.length > 0) {
        const shots = scene.shots.map(strip);
        return shots.every((s, i) => s === scene.shots![i]) ? scene : { ...scene, shots };
    }
    return strip(scene);
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** Joins items with ", " and " and " before the last. */
export function joinList(items: readonly string[]): string {
    if (items.length <= 1) return items.join("");
    return items.slice(0, -1).join(", ") + " and " + items[items.length - 1];
}

/** "Story marks: 2 entry titles and 1 name tag placed.", nothing when none was placed. */
export function storyMarksNote(counts: MarkCounts): string | undefined {
    const parts: string[] = [];
    if (counts.rank) parts.push(plural(counts.rank, "entry title", "entry titles"));
    if (counts["name-tag"]) parts.push(plural(counts["name-tag"], "name tag", "name tags"));
    if (counts.chapter) parts.push(plural(counts.chapter, "chapter title", "chapter titles"));
    if (counts["time-jump"]) parts.push(plural(counts["time-jump"], "time jump", "time jumps"));
    if (counts["re-hook"]) parts.push(plural(counts["re-hook"], "re-hook", "re-hooks"));
    return parts.length ? `Story marks: ${joinList(parts)} placed.` : undefined;
}

// ---- balance ----------------------------------------------------------------------------------------------------

function drawnOrCard(shot: Shot): boolean {
    return shot.footage === "motion-graphic" || DATA_FOOTAGE.includes(shot.footage);
}

/** Takes off treatments that crowd a mark or repeat the one before, and points out long runs of graphics. */
export function balanceTreatments(project: Project, batch: readonly string[]): { scenes: Scene[]; notes: string[] } {
    const inBatch = new Set(batch);
    const scenes = project.scenes.slice();
    const spans = videoSpans({ ...project, scenes }).filter((s) => isPictureShot(s.shot));
    const drop = (span: ShotSpan) => {
        const shot = { ...span.shot };
        delete shot.photoTreatment;
        delete shot.treatmentClip;
        scenes[span.sceneIndex] = withShot(scenes[span.sceneIndex]!, span.shotIndex, shot);
        span.shot = shot;
    };
    const treatmentOf = (s: ShotSpan) => s.shot.photoTreatment as Treatment | undefined;
    let headings = 0;
    const crowding = spans.filter((span, i) => {
        const t = treatmentOf(span);
        if (!t || t.mark || treatmentKind(t.kind)?.group !== "text") return false;
        return [spans[i - 1], spans[i + 1]].some((n) => n && markOf(n.shot));
    });
    for (const span of crowding) {
        drop(span);
        headings++;
    }
    let repeats = 0;
    let before: string | undefined;
    for (const span of spans) {
        const t = treatmentOf(span);
        if (!t) continue;
        if (!t.mark && t.kind === before && inBatch.has(span.scene.id)) {
            drop(span);
            repeats++;
            continue;
        }
        before = t.kind;
    }
    const notes: string[] = [];
    if (headings)
        notes.push(
            `Balance: ${plural(headings, "heading", "headings")} taken off beside a chapter title, time jump or re-hook.`,
        );
    if (repeats)
        notes.push(`Balance: ${plural(repeats, "treatment", "treatments")} taken off that repeated the one before.`);
    const ranges: string[] = [];
    let runStart = -1;
    const closeRun = (end: number) => {
        if (runStart >= 0 && end - runStart >= 3 && scenes.slice(runStart, end).some((s) => inBatch.has(s.id))) {
            ranges.push(`${runStart + 1}–${end}`);
        }
        runStart = -1;
    };
    scenes.forEach((s, i) => {
        const shots = s.shots && s.shots.length > 0 ? s.shots : undefined;
        const graphic = !!shots && shots.every(drawnOrCard);
        if (graphic && runStart < 0) runStart = i;
        if (!graphic) closeRun(i);
    });
    closeRun(scenes.length);
    if (ranges.length)
        notes.push(
            `Balance: scenes ${ranges.join(", ")} are graphics one after another — a picture between them may read better.`,
        );
    return { scenes, notes };
}

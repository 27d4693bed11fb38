// Picture treatments: the rules their texts must keep, cleaning a treatment, the pictures a multi-picture kind
// shows, picking and suggesting texts from the narration, chapter numbers, whether a treatment fits its shot, the
// clip length and pace, and the automatic treatments and picture headings of the director.

import type { Project, Scene, Shot } from "../project/document";
import {
    CueText,
    cueWordsHeld,
    hasCueWords,
    treatmentKind,
    TREATMENT_KINDS,
    type TextRole,
    type TreatmentKind,
} from "./treatmentKinds";
import { isPictureShot, videoSpans, withShot, type ShotSpan } from "../project/shotSpans";
import { flatShots } from "../draw/treatments/treatmentTiming";
import { saidWords } from "../readers/said";
import { cleanTreatment, countWords, present, treatmentProblems, type Treatment } from "../readers/treatmentRules";
import {
    bare,
    clausePhrases,
    clausesOf,
    CLAUSE_END,
    FUNCTION_WORDS,
    phraseText,
    SENTENCE_END,
    sentencesOf,
} from "../readers/phrases";

export { clausePhrases, sentencesOf, saidWords, cleanTreatment, treatmentProblems, type Treatment };

/** Words on screen: text, sub and a kicker that is not a numeral. */
export function treatmentWords(t: Pick<Treatment, "text" | "kicker" | "sub" | "kind">): number {
    const kind = treatmentKind(t.kind);
    let n = 0;
    if (present(t.text)) n += countWords(t.text);
    if (present(t.kicker) && !kind?.kicker?.numeral) n += countWords(t.kicker);
    if (present(t.sub)) n += countWords(t.sub);
    return n;
}

/** The time a number of words needs on screen. */
export const readingMs = (words: number) => 800 + 300 * words;

export function treatmentFits(t: Pick<Treatment, "text" | "kicker" | "sub" | "kind">, shotMs: number): boolean {
    const n = treatmentWords(t);
    return n === 0 || shotMs >= readingMs(n);
}

// ---- reading dates and figures ---------------------------------------------------------------------------------

/** A month name, written out or cut short ("jan", "sept"), as a pattern. */
export const MONTH_NAME = String.raw`(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)`;
const MONTH = MONTH_NAME;
const DAY = String.raw`\d{1,2}(?:st|nd|rd|th)?`;
const YEAR = String.raw`\d{3,4}`;
const B = String.raw`(?<![\p{L}\p{N}])`;
const E = String.raw`(?![\p{L}\p{N}])`;
const SP = String.raw`\s{1,4}`;
const DATE_FORMS = [
    new RegExp(`${B}${MONTH}(?:${SP}${DAY})?(?:,?${SP}${YEAR})?${E}`, "giu"),
    new RegExp(`${B}${DAY}${SP}(?:of${SP})?${MONTH}(?:,?${SP}${YEAR})?${E}`, "giu"),
    new RegExp(`${B}(?:1\\d{3}|20\\d{2})${E}`, "gu"),
];

interface Found {
    at: number;
    text: string;
}

const MAY_HOLD_DATE = /\d|jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec/iu;

function dateMatches(text: string): Found[] {
    const out: Found[] = [];
    if (!MAY_HOLD_DATE.test(text)) return out;
    for (const form of DATE_FORMS) {
        for (const m of text.matchAll(form)) {
            if (/^may$/iu.test(m[0])) continue;
            out.push({ at: m.index!, text: m[0] });
        }
    }
    return out;
}

/** The longest date the words say (the earliest of equally long ones), or undefined. */
export function readDate(text: string): string | undefined {
    let best: Found | undefined;
    for (const f of dateMatches(text)) {
        if (!best || f.text.length > best.text.length || (f.text.length === best.text.length && f.at < best.at))
            best = f;
    }
    return best?.text;
}

const NOT_FIGURES = [
    /(?<![\p{L}\p{N}])(?:number|no\.|#)\s{0,3}\d{1,9}/giu,
    /\+\d{1,2}(?!\d)/gu,
    /(?<!\d)\d{1,2}:\d{2}(?:\s{0,2}(?:[ap]\.?m\.?))?/giu,
];
const AMOUNT =
    /[$€£]?(?<!\d)\d(?:[\d,.]{0,30}\d)?(?:\s{0,2}(?:%|percent|million|billion|thousand)(?![\p{L}\p{N}]))?/giu;

const blank = (s: string) => " ".repeat(s.length);

/** The first amount the words say ("$2.5 million", "40%"), not counting rank numbers, clock times, dates or bare years. */
export function readFigure(text: string): string | undefined {
    let t = text;
    for (const re of NOT_FIGURES) t = t.replace(re, blank);
    for (const d of dateMatches(t).filter((d) => !/^\d{4}$/u.test(d.text)))
        t = t.slice(0, d.at) + blank(d.text) + t.slice(d.at + d.text.length);
    for (const m of t.matchAll(AMOUNT)) {
        const v = m[0];
        if (/^\d{4}$/u.test(v) && Number(v) >= 1000 && Number(v) <= 2099) continue;
        return v;
    }
    return undefined;
}

const WANTED_WORDS = ["Wanted", "Reward", "Outlaw", "Fugitive"];

function firstClause(words: readonly string[], max: number): string | undefined {
    for (const c of clausesOf(words)) {
        const t = phraseText(c);
        const n = countWords(t);
        if (n >= 2 && n <= max) return t;
    }
    return undefined;
}

function roleOf(kind: TreatmentKind): TextRole | undefined {
    return kind.text?.role;
}

/** A text for the kind's main slot picked from the shot's words, or undefined. */
export function treatmentText(kindId: string, words: readonly string[]): string | undefined {
    const kind = treatmentKind(kindId);
    const role = kind && roleOf(kind);
    if (!kind || !role) return undefined;
    const max = kind.text!.max;
    const text = words.join(" ");
    let pick: string | undefined;
    if (kindId === "wanted") {
        const said = new Set(saidWords(text));
        pick = WANTED_WORDS.find((w) => said.has(w.toLowerCase()));
    } else if (role === "caption" || role === "plate" || role === "date") pick = readDate(text);
    else if (role === "heading" || role === "headline") pick = firstClause(words, max);
    else if (role === "figure") pick = readFigure(text);
    else if (role === "quote") {
        const q = sentencesOf(words).find((s) => /\?["'”’)\]]{0,3}$/u.test(s[s.length - 1]!));
        const qt = q && q.map((w) => w.replace(/^["'“‘([]{1,5}|["'”’)\]]{1,5}$/gu, "")).join(" ");
        pick = qt && countWords(qt) >= 2 && countWords(qt) <= max ? qt : firstClause(words, max);
    } else if (role === "name") pick = undefined;
    else {
        const at = words.findIndex((w) => /\d/u.test(w));
        pick = at >= 0 ? phraseText(words.slice(at, at + max)) : readDate(text);
    }
    if (!pick || countWords(pick) > max) return undefined;
    return pick;
}

const CAPITALISED = /^\p{Lu}\p{Ll}/u;

/** Runs of capitalised words; a lone capitalised word opening a sentence does not count. */
function namesIn(words: readonly string[]): string[] {
    const out: string[] = [];
    let run: string[] = [];
    let runStartsSentence = false;
    const flush = () => {
        if (runStartsSentence) while (run.length > 0 && FUNCTION_WORDS.has(run[0]!.toLowerCase())) run.shift();
        if (run.length > 1 || (run.length === 1 && !runStartsSentence)) out.push(phraseText(run));
        run = [];
    };
    words.forEach((w, i) => {
        const word = bare(w);
        if (CAPITALISED.test(word)) {
            if (run.length === 0) runStartsSentence = i === 0 || SENTENCE_END.test(words[i - 1]!);
            run.push(word);
            if (CLAUSE_END.test(w)) flush();
        } else flush();
    });
    flush();
    return out;
}

function allDates(text: string): string[] {
    return dateMatches(text)
        .sort((a, b) => a.at - b.at)
        .map((d) => d.text);
}

/** Texts the editor offers for a slot of the given role, unique and within the word limit. */
export function treatmentSuggestions(role: TextRole, words: readonly string[], max: number): string[] {
    const text = words.join(" ");
    let list: (string | undefined)[];
    if (role === "caption" || role === "plate" || role === "date") list = [...allDates(text), ...namesIn(words)];
    else if (role === "figure") list = [readFigure(text)];
    else if (role === "name") list = namesIn(words);
    else if (role === "quote") {
        const q = sentencesOf(words).find((s) => /\?["'”’)\]]{0,3}$/u.test(s[s.length - 1]!));
        list = [q && q.join(" "), ...clausePhrases(words, max)];
    } else if (role === "heading" || role === "headline") list = clausePhrases(words, max);
    else {
        const at = words.findIndex((w) => /\d/u.test(w));
        list = [at >= 0 ? phraseText(words.slice(at, at + max)) : undefined, readDate(text)];
    }
    const out: string[] = [];
    for (const s of list) if (s && countWords(s) <= max && !out.includes(s)) out.push(s);
    return out;
}

// ---- pictures and chapter numbers -------------------------------------------------------------------------------

/** The two-digit number of a chapter title: chapter titles before the shot (not off, not entry titles) + 1. */
export function chapterNumber(project: Pick<Project, "scenes">, shot: Shot): string {
    let n = 0;
    for (const s of flatShots(project)) {
        if (s === shot || (s.id === shot.id && s.id !== undefined)) break;
        const t = s.photoTreatment as Treatment | undefined;
        if (t?.kind === "chapter" && t.off !== true && t.mark !== "rank") n++;
    }
    return String(n + 1).padStart(2, "0");
}

// ---- automatic treatments ---------------------------------------------------------------------------------------

const HEADING_TURN = ["headline", "boxed-words", "split-panel"];
const PHOTO_KINDS = TREATMENT_KINDS.filter((k) => k.group === "photo").map((k) => k.id);
const DEFAULT_AUTO_KINDS = TREATMENT_KINDS.filter((k) => k.group === "photo" && !k.onRequest).map((k) => k.id);

/** The kinds the director may choose: the project's chosen photo kinds, else every photo kind but the sketch. */
export function allowedTreatmentKinds(project: Pick<Project, "director">): string[] {
    const chosen = (project.director.treatmentKinds ?? []).filter((k) => PHOTO_KINDS.includes(k));
    return chosen.length > 0 ? chosen : DEFAULT_AUTO_KINDS;
}

function hasTreatment(shot: Shot): boolean {
    const t = shot.photoTreatment as Treatment | undefined;
    return t !== undefined && typeof t.kind === "string";
}

function nextInTurn(list: readonly string[], turn: number, ok: (k: string) => boolean): number {
    for (let step = 0; step < list.length; step++) {
        const i = (turn + step) % list.length;
        if (ok(list[i]!)) return i;
    }
    return -1;
}

/**
 * Treatments the director adds to a batch: every fourth untreated picture gets a photo kind (cue words first, a
 * dated moment on a polaroid or in a gallery, else the next kind in turn), and with picture headings on every
 * fifth picture without a text treatment gets a figure, question, date or heading when one fits its time.
 */
export function autoTreatments(project: Project, batch: readonly string[]): Scene[] {
    const inBatch = new Set(batch);
    const scenes = project.scenes.slice();
    const auto = project.sourceMode === "ai-director";
    const photoOn = auto && project.director.photoTreatments;
    const headingsOn = auto && project.director.pictureHeadings === true;
    if (!photoOn && !headingsOn) return scenes;

    // Treatments do not move cuts: the shots are timed once, and each span follows its shot as it changes.
    const spans = videoSpans(project);
    const apply = (span: ShotSpan, t: Treatment) => {
        const shot: Shot = { ...span.shot, photoTreatment: t };
        delete shot.treatmentClip;
        scenes[span.sceneIndex] = withShot(scenes[span.sceneIndex]!, span.shotIndex, shot);
        span.shot = shot;
    };

    if (photoOn) {
        const kinds = allowedTreatmentKinds(project);
        const perScene = scenes.map(() => 0);
        for (const s of spans) if (isPictureShot(s.shot)) perScene[s.sceneIndex]!++;
        const pictureCount = (sceneIndex: number) => perScene[sceneIndex]! + (perScene[sceneIndex + 1] ?? 0);
        let counter = 0;
        let turn = 0;
        let dateTurn = 0;
        let last: string | undefined;
        spans.forEach((span, i) => {
            if (!isPictureShot(span.shot)) return;
            if (hasTreatment(span.shot)) {
                counter = 0;
                last = (span.shot.photoTreatment as Treatment).kind;
                return;
            }
            counter++;
            if (counter < 4 || !inBatch.has(span.scene.id)) return;
            const words = span.words.join(" ");
            const cueText = new CueText(words);
            const prevIsPicture = i > 0 && isPictureShot(spans[i - 1]!.shot);
            const room = pictureCount(span.sceneIndex);
            const usable = (k: string) => {
                const kind = treatmentKind(k)!;
                if (k === "torn-reveal" && !prevIsPicture) return false;
                return kind.needs <= room;
            };
            let chosen: string | undefined;
            const cued = nextInTurn(kinds, turn, (k) => k !== last && usable(k) && cueWordsHeld(k, cueText));
            if (cued >= 0) {
                chosen = kinds[cued];
                turn = cued + 1;
            } else if (readDate(words)) {
                const dated = ["polaroid", "gallery"].filter((k) => kinds.includes(k) && usable(k));
                if (dated.length > 0) chosen = dated[dateTurn++ % dated.length];
            }
            if (!chosen) {
                const plain = (k: string) => !hasCueWords(k) && usable(k);
                let at = nextInTurn(kinds, turn, (k) => k !== last && plain(k));
                if (at < 0) at = nextInTurn(kinds, turn, plain);
                if (at >= 0) {
                    chosen = kinds[at];
                    turn = at + 1;
                }
            }
            if (!chosen) return;
            const t: Treatment = { kind: chosen };
            const text = treatmentText(chosen, span.words);
            if (text) t.text = text;
            apply(span, cleanTreatment(t, span.scene.narration));
            last = chosen;
            counter = 0;
        });
    }

    if (headingsOn) {
        let counter = 0;
        let turn = 0;
        let last: string | undefined;
        let prevTreated = false;
        for (const span of spans) {
            if (!isPictureShot(span.shot)) continue;
            const t = span.shot.photoTreatment as Treatment | undefined;
            if (t && typeof t.kind === "string") {
                if (treatmentKind(t.kind)?.group === "text") {
                    counter = 0;
                    last = t.kind;
                }
                prevTreated = true;
                continue;
            }
            counter++;
            const afterTreated = prevTreated;
            prevTreated = false;
            if (counter < 5 || afterTreated || !inBatch.has(span.scene.id)) continue;
            const words = span.words.join(" ");
            const candidates: string[] = [];
            if (readFigure(words)) candidates.push("big-stat");
            if (words.includes("?")) candidates.push("pull-quote");
            if (readDate(words)) candidates.push("place-stamp");
            for (let k = 0; k < HEADING_TURN.length; k++)
                candidates.push(HEADING_TURN[(turn + k) % HEADING_TURN.length]!);
            for (const kind of candidates) {
                if (kind === last) continue;
                const text = treatmentText(kind, span.words);
                if (!text) continue;
                const cleaned = cleanTreatment({ kind, text }, span.scene.narration);
                if (!cleaned.text || !treatmentFits(cleaned, span.durationMs)) continue;
                apply(span, cleaned);
                if (HEADING_TURN.includes(kind)) turn = (HEADING_TURN.indexOf(kind) + 1) % HEADING_TURN.length;
                last = kind;
                counter = 0;
                prevTreated = true;
                break;
            }
        }
    }
    return scenes;
}

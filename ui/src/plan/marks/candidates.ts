// The marks a shot could carry, each with a score: marks on the things said while the picture shows (from
// trusted finders only), icon rows and counters for spoken numbers, a date stamp, runs of short sentences and
// key words. Free-standing marks are placed in the frame where they cover the picture's things least.

import type { Project, VisualAsset } from "../../project/document";
import type { CameraTimes, View } from "../../project/camera";
import {
    aspectOf,
    frameBox,
    namesThing,
    pictureAspect,
    thingsOf,
    viewBox,
    type Box,
    type Thing,
} from "../../project/things";
import { numberWordValue } from "../../project/numbers";
import { counterText } from "../../draw/marks/markLayout";
import { markTimes, type ShotSpanOfMarks } from "../../draw/marks/markInputs";
import { isVehicle } from "../../draw/marks/markProblems";
import type { Mark, MarkKind, MarksSetting } from "../../draw/marks/markKinds";
import { propFor } from "../../draw/props/drawProp";
import { sentenceGoesOn } from "../../script/sentences";
import {
    ARRIVING_VERBS,
    BEING_WORDS,
    CROSS_WORDS,
    EMPHATIC_WORDS,
    FIGURE_ACTION_WORDS,
    ICON_NOUNS,
    LABEL_NUMBER_WORDS,
    LOOK_WORDS,
    MONTHS,
    MORE_EMPHATIC_WORDS,
    PEOPLE_LABELS,
    SCALE_WORDS,
    SIZE_WORDS,
    TEXT_LABELS,
    TICK_WORDS,
    TOWARD_WORDS,
    TRAVEL_VERBS,
    TRUSTED_FINDERS,
    UNIT_WORDS,
} from "../../tables/markWords";

export type Draft = Omit<Mark, "id">;

export interface Candidate {
    mark: Draft;
    score: number;
    /** Key words: only the first of them that can be placed is tried. */
    keyword?: boolean;
}

export interface ShotContext {
    project: Project;
    span: ShotSpanOfMarks;
    camera: CameraTimes;
    setting: MarksSetting;
}

// Words are compared many times over while a video's marks are chosen: each spelling is worked out once.
const plainWords = new Map<string, string>();
const PLAIN_KEPT = 20000;

/** A word as compared: lower case, without edge punctuation or apostrophes. */
export const plain = (w: string | undefined): string => {
    if (!w) return "";
    let out = plainWords.get(w);
    if (out === undefined) {
        out = w
            .toLowerCase()
            .replace(/['’]/gu, "")
            .replace(/^[^\p{L}\p{N}#$€£%]+|[^\p{L}\p{N}%]+$/gu, "");
        if (plainWords.size >= PLAIN_KEPT) plainWords.clear();
        plainWords.set(w, out);
    }
    return out;
};
const STOP = /[.!?…]["'”’)\]]*$/u;
/** Whether word `i` ends a sentence: a stop that follows no abbreviation or initial, before no lower-case word. */
export const endsSentence = (words: readonly string[], i: number) => {
    const w = words[i];
    return w !== undefined && STOP.test(w) && !sentenceGoesOn(w, words[i + 1] ?? "");
};
const hasPunct = (w: string | undefined) => /[,;:.!?…]["'”’)\]]*$/u.test(w ?? "");
export const stripEnd = (t: string) => t.replace(/[,;:.!?…"'”’)\]]+$/u, "");
const capitalised = (w: string | undefined) => /^["'“‘(]?\p{Lu}/u.test(w ?? "");

/** Whether the things of a visual come from a finder trusted for marks on them. */
export function trustedThings(visual: VisualAsset | undefined): boolean {
    const by = typeof visual?.thingsBy === "string" ? visual.thingsBy : "";
    if (!TRUSTED_FINDERS.has(by)) return false;
    return by !== "groq" || (typeof visual?.thingsVer === "number" && visual.thingsVer >= 2);
}

interface Mention {
    thing: Thing;
    word: number;
}

/** Each found thing with the first word of the shot that names it, in word order. */
export function mentions(span: ShotSpanOfMarks, things: readonly Thing[]): Mention[] {
    const out: Mention[] = [];
    for (const thing of things)
        for (let i = span.from; i < span.to; i++)
            if (namesThing(span.words[i]!, thing.label)) {
                out.push({ thing, word: i });
                break;
            }
    return out.sort((a, b) => a.word - b.word);
}

/** The thing's frame box through the camera's view at a time; none when not usable. */
function boxAt(ctx: ShotContext, thing: Thing, view: View): Box | undefined {
    const visual = ctx.span.shot.visual;
    const b = frameBox(thing.box, pictureAspect(visual), aspectOf(ctx.project.aspectRatio));
    return b && viewBox(b, view);
}

const textOf = (words: readonly string[], from: number, to: number) => stripEnd(words.slice(from, to + 1).join(" "));

// ---- numbers --------------------------------------------------------------------------------------------------

function countOf(word: string): number | undefined {
    const p = plain(word);
    if (/^\d+$/u.test(p)) return Number(p);
    return numberWordValue(p);
}

function iconRow(ctx: ShotContext): Candidate | undefined {
    const { words, from, to } = ctx.span;
    for (let i = from; i < to; i++) {
        const n = countOf(words[i]!);
        if (n === undefined || n < 2 || n > 20 || words[i]!.includes("%")) continue;
        const next = plain(words[i + 1]);
        if ((SCALE_WORDS as readonly string[]).includes(next) || next === "percent" || next === "%") continue;
        for (let j = i + 1; j <= i + 2 && j < to; j++) {
            const icon = ICON_NOUNS[plain(words[j])];
            if (icon) return { mark: { kind: "icons", word: i, icon, count: n, text: textOf(words, i, j) }, score: 90 };
        }
    }
    return undefined;
}

const isMonth = (w: string | undefined) => MONTHS.includes(plain(w));

/** Whether a word makes the number after it a name: "Apollo 11", "chapter 3", and the abbreviation "No. 370". */
const isLabelWord = (w: string | undefined) =>
    LABEL_NUMBER_WORDS.has(plain(w)) || LABEL_NUMBER_WORDS.has((w ?? "").toLowerCase().replace(/^[^\p{L}\p{N}]+/u, ""));

function counter(ctx: ShotContext, skip: number | undefined): Candidate | undefined {
    const { words, from, to } = ctx.span;
    for (let i = from; i < to; i++) {
        const raw = words[i]!;
        if (!/\d/u.test(raw) || i === skip) continue;
        const token = stripEnd(raw.replace(/^["'“‘(]+/u, ""));
        if (token.startsWith("#")) continue;
        if (isLabelWord(words[i - 1]) || isMonth(words[i - 1])) continue;
        if (/\d[:/–-]\d/u.test(token)) continue;
        if (/^\d{4}$/u.test(token) && Number(token) >= 1000 && Number(token) <= 2099) continue;
        if (!/^[$€£]?\d[\d,]*(?:\.\d+)?%?$/u.test(token)) break;
        let last = i;
        const scale =
            (SCALE_WORDS as readonly string[]).includes(plain(words[i + 1])) || plain(words[i + 1]) === "percent";
        if (scale && !hasPunct(raw)) last = i + 1;
        const unit = !hasPunct(words[last]) && UNIT_WORDS.has(plain(words[last + 1]));
        if (unit) last++;
        const value = counterText(token)?.value ?? 0;
        const pct = token.includes("%") || (scale && plain(words[i + 1]) === "percent");
        const bigScale = scale && !pct;
        const currency = /^[$€£]/u.test(token);
        const bare = !scale && !unit;
        if ((value >= 10 || pct || bigScale) && (!bare || value >= 100 || pct || currency))
            return { mark: { kind: "counter", word: i, text: textOf(words, i, last) }, score: 85 };
        return undefined;
    }
    return undefined;
}

// ---- dates ----------------------------------------------------------------------------------------------------

const YEAR = /^\d{4}$/u;
const isYear = (w: string | undefined) => {
    const p = plain(w);
    return YEAR.test(p) && Number(p) >= 1000 && Number(p) <= 2099;
};
const isDay = (w: string | undefined) => {
    const m = /^(\d{1,2})(?:st|nd|rd|th)?$/u.exec(plain(w));
    return !!m && Number(m[1]) >= 1 && Number(m[1]) <= 31;
};

/** The first date among words [from, to): its first and last word. */
export function findDate(words: readonly string[], from: number, to: number): [number, number] | undefined {
    for (let i = from; i < to; i++) {
        const w = words[i]!;
        if (/^\d{1,2}[/.]\d{1,2}[/.]\d{2,4}$/u.test(stripEnd(w))) return [i, i];
        if (isMonth(w) && isDay(words[i + 1]) && isYear(words[i + 2]) && i + 2 < to) return [i, i + 2];
        if (isDay(w) && isMonth(words[i + 1]) && isYear(words[i + 2]) && i + 2 < to) return [i, i + 2];
        if (isMonth(w) && isYear(words[i + 1]) && i + 1 < to) return [i, i + 1];
        if (isYear(w)) return [i, i];
    }
    return undefined;
}

// ---- sentences ------------------------------------------------------------------------------------------------

/** The sentences that lie wholly in the shot: their first and last word. */
function sentences(span: ShotSpanOfMarks): [number, number][] {
    const out: [number, number][] = [];
    let start = span.from;
    if (start > 0 && !endsSentence(span.words, start - 1)) {
        while (start < span.to && !endsSentence(span.words, start)) start++;
        start++;
    }
    for (let i = start; i < span.to; i++)
        if (endsSentence(span.words, i)) {
            out.push([start, i]);
            start = i + 1;
        }
    return out;
}

const short = (span: ShotSpanOfMarks, [a, b]: [number, number]) =>
    b - a < 3 && !span.words.slice(a, b + 1).some((w) => /\d/u.test(w));

function sentenceWords(ctx: ShotContext): Candidate | undefined {
    const list = sentences(ctx.span);
    let best: [number, number][] = [];
    let run: [number, number][] = [];
    for (const s of list) {
        const follows = run.length > 0 && run[run.length - 1]![1] + 1 === s[0];
        if (short(ctx.span, s)) run = follows ? [...run, s] : [s];
        else run = [];
        if (run.length > best.length) best = run;
    }
    if (best.length < 2) return undefined;
    const lines = best.slice(0, 4).map(([a, b]) => ({ text: textOf(ctx.span.words, a, b), word: a }));
    return { mark: { kind: "word", word: lines[0]!.word, lines }, score: 76 };
}

function keyWords(ctx: ShotContext): Candidate[] {
    const { words, from, to } = ctx.span;
    const out: Candidate[] = [];
    const shortOnes = sentences(ctx.span).filter((s) => short(ctx.span, s));
    for (const [a, b] of shortOnes)
        out.push({ mark: { kind: "word", word: a, text: textOf(words, a, b) }, score: 50, keyword: true });
    const more = ctx.setting.id === "more";
    for (let i = from; i < to; i++) {
        const w = words[i]!;
        const p = plain(w);
        const atStart = i === 0 || endsSentence(words, i - 1);
        const beforePunct = hasPunct(w);
        if (!atStart && !beforePunct) continue;
        const strong =
            EMPHATIC_WORDS.has(p) || (more && (MORE_EMPHATIC_WORDS.has(p) || /\d/u.test(p) || /!$/u.test(w)));
        if (strong) out.push({ mark: { kind: "word", word: i, text: stripEnd(w) }, score: 50, keyword: true });
    }
    return out.sort((x, y) => x.mark.word! - y.mark.word!);
}

// ---- marks on things ------------------------------------------------------------------------------------------

const near = (words: readonly string[], at: number, reach: number, set: ReadonlySet<string>) => {
    for (let k = Math.max(0, at - reach); k <= at + reach && k < words.length; k++)
        if (k !== at && set.has(plain(words[k]))) return true;
    return false;
};

function callout(ctx: ShotContext, m: Mention): Candidate | undefined {
    const { words, from, to } = ctx.span;
    for (let j = Math.max(from, m.word - 3); j <= m.word + 3 && j < to; j++) {
        if (!capitalised(words[j]) || j === 0 || endsSentence(words, j - 1)) continue;
        let end = j;
        const runsOn = (k: number) => !hasPunct(words[k]) || sentenceGoesOn(words[k]!, words[k + 1] ?? "");
        while (end + 1 < to && end - j < 3 && runsOn(end) && capitalised(words[end + 1])) end++;
        const title = textOf(words, j, end);
        if (end === j && plain(title) !== plain(m.thing.label)) continue;
        const mark: Draft = { kind: "callout", word: m.word, thing: m.thing.label, text: title };
        if (/,["'”’]?$/u.test(words[end]!)) {
            let k = end + 1;
            while (k < to && k - end <= 5 && !hasPunct(words[k])) k++;
            const n = k - end;
            if (k < to && n >= 2 && n <= 5) mark.sub = textOf(words, end + 1, k);
        }
        return { mark, score: 80 };
    }
    return undefined;
}

function drawnOnThing(ctx: ShotContext, m: Mention, box: Box): Candidate | undefined {
    const { w, h } = ctx.project.aspectRatio === "9:16" ? { w: 1080, h: 1920 } : { w: 1920, h: 1080 };
    const bw = box[2] - box[0];
    const bh = box[3] - box[1];
    if (bw > 0.5 || bh > 0.62) return undefined;
    const base = { word: m.word, thing: m.thing.label };
    if (near(ctx.span.words, m.word, 3, CROSS_WORDS)) return { mark: { kind: "cross", ...base }, score: 74 };
    if (near(ctx.span.words, m.word, 3, TICK_WORDS)) return { mark: { kind: "tick", ...base }, score: 74 };
    const label = m.thing.label.toLowerCase();
    let kind: MarkKind = "circle";
    const cx = (box[0] + box[2]) / 2;
    const cy = (box[1] + box[3]) / 2;
    const rx = 0.58 * bw + 0.012;
    const ry = 0.61 * bh + 0.02;
    if (TEXT_LABELS.some((t) => label.split(/\s+/u).some((x) => x.startsWith(t))))
        kind = bw * w > 1.6 * bh * h ? "highlight" : "underline";
    else if (bw * w > 2.8 * bh * h) kind = "underline";
    else if (bw * bh < 0.012 || cx - rx < 0 || cx + rx > 1 || cy - ry < 0 || cy + ry > 1) kind = "arrow";
    return { mark: { kind, ...base }, score: 70 };
}

function route(ctx: ShotContext, m: Mention, all: readonly Mention[]): Candidate | undefined {
    const { words, from } = ctx.span;
    if (isVehicle(propFor(plain(m.thing.label))?.id)) return undefined;
    for (let v = m.word - 1; v >= Math.max(from, m.word - 6); v--) {
        const verb = plain(words[v]);
        if (!(verb in TRAVEL_VERBS)) continue;
        const between = words.slice(v + 1, m.word).map(plain);
        if (!ARRIVING_VERBS.has(verb) && !between.some((x) => TOWARD_WORDS.has(x))) return undefined;
        const vehicleAt = (k: number) => {
            const id = propFor(plain(words[k]))?.id;
            return isVehicle(id) ? id : undefined;
        };
        let object: string | undefined;
        for (let k = v - 1; k >= from && !object; k--) object = vehicleAt(k);
        for (let k = v + 1; k < m.word && !object; k++) object = vehicleAt(k);
        object ??= TRAVEL_VERBS[verb] ?? undefined;
        if (!object) return undefined;
        const mark: Draft = { kind: "route", word: m.word, thing: m.thing.label, object };
        const start = all.find(
            (o) =>
                o.word < m.word &&
                o.thing.label !== m.thing.label &&
                (plain(words[o.word - 1]) === "from" ||
                    (plain(words[o.word - 1]) === "the" && plain(words[o.word - 2]) === "from")),
        );
        if (start) mark.from = start.thing.label;
        return { mark, score: 84 };
    }
    return undefined;
}

export const isPeople = (label: string) =>
    label
        .toLowerCase()
        .split(/\s+/u)
        .some((w) => PEOPLE_LABELS.has(w));

/** The lower edge of the band free-standing marks may use, by caption position. */
export const bandOf = (position: string): [number, number] =>
    position === "top" ? [0.24, 0.95] : position === "center" ? [0.05, 0.95] : [0.05, 0.78];

/** A label of two capitalised words, the way a person's name is found ("Winston Churchill"). */
export const isTwoWordName = (label: string): boolean => {
    const parts = label.trim().split(/\s+/u);
    return parts.length === 2 && parts.every((w) => /^\p{Lu}/u.test(w));
};

function figure(
    ctx: ShotContext,
    m: Mention,
    box: Box,
    things: readonly { thing: Thing; box: Box }[],
): Candidate | undefined {
    if (isPeople(m.thing.label)) return undefined;
    // A tall thing with a two-word capitalised name is most likely someone: no stick figure points at a person.
    const { w, h } = ctx.project.aspectRatio === "9:16" ? { w: 1080, h: 1920 } : { w: 1920, h: 1080 };
    if (isTwoWordName(m.thing.label) && (box[3] - box[1]) * h > (box[2] - box[0]) * w) return undefined;
    if (things.some((t) => isPeople(t.thing.label) && (t.box[2] - t.box[0]) * (t.box[3] - t.box[1]) > 0.06))
        return undefined;
    const [, bandBottom] = bandOf(ctx.project.caption?.position ?? "bottom");
    if (box[1] > 0.35 && box[3] > bandBottom + 0.04) return undefined;
    const words = ctx.span.words;
    const base = { kind: "figure" as const, word: m.word, thing: m.thing.label };
    for (let k = Math.max(0, m.word - 4); k <= m.word + 4 && k < words.length; k++) {
        const p = plain(words[k]);
        const hit = FIGURE_ACTION_WORDS.find((a) => a.words.includes(p));
        if (hit && k !== m.word) return { mark: { ...base, action: hit.action }, score: 76 };
    }
    const sizeAfter =
        BEING_WORDS.has(plain(words[m.word + 1])) && [2, 3, 4].some((d) => SIZE_WORDS.has(plain(words[m.word + d])));
    if ((SIZE_WORDS.has(plain(words[m.word - 1])) || sizeAfter) && box[3] - box[1] > 0.3)
        return { mark: { ...base, action: "point", small: true }, score: 78 };
    if (near(words, m.word, 4, LOOK_WORDS)) return { mark: { ...base, action: "point" }, score: 58 };
    return undefined;
}

/** Every mark the shot could carry, unplaced; free-standing ones still need a point. */
export function shotCandidates(ctx: ShotContext): Candidate[] {
    const out: Candidate[] = [];
    const visual = ctx.span.shot.visual;
    const icons = iconRow(ctx);
    if (icons) out.push(icons);
    const count = counter(ctx, icons?.mark.word);
    if (count) out.push(count);
    if (trustedThings(visual)) {
        const all = mentions(ctx.span, thingsOf(visual));
        for (const m of all) {
            const times = markTimes(
                { id: "", kind: "circle", word: m.word, thing: m.thing.label },
                ctx.span,
                ctx.camera,
            );
            if (!times) continue;
            const view = ctx.camera.at(times.startMs + 1);
            const box = boxAt(ctx, m.thing, view);
            if (!box) continue;
            const others = thingsOf(visual).flatMap((thing) => {
                const b = boxAt(ctx, thing, view);
                return b ? [{ thing, box: b }] : [];
            });
            for (const c of [
                callout(ctx, m),
                drawnOnThing(ctx, m, box),
                route(ctx, m, all),
                figure(ctx, m, box, others),
            ])
                if (c) out.push(c);
        }
    }
    const words = sentenceWords(ctx);
    if (words) out.push(words);
    const date = findDate(ctx.span.words, ctx.span.from, ctx.span.to);
    if (date) {
        const wide = aspectOf(ctx.project.aspectRatio) > 1;
        const mark: Draft = { kind: "stamp", word: date[0], text: textOf(ctx.span.words, date[0], date[1]) };
        if (wide) mark.at = [0.74, 0.26];
        out.push({ mark, score: 60 });
    }
    out.push(...keyWords(ctx));
    return out;
}

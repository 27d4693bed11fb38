// Scoring the atmospheres of one shot: the line spoken over it, the scene's narration and what its picture shows
// (the prompt and the labels of the things found in it). Pictures where a kind does not belong exclude it, with the
// reason the shot's menu shows.

import { ATMOS_KINDS, type AtmosKind } from "../../tables/atmospheres";
import {
    ATMOS_EXCLUSIONS,
    ATMOS_SUPPORT,
    ATMOS_WORDS,
    ATMOS_WORDS_HI_UR,
    DAY_WORDS,
    PERSON_WORDS,
    TOP_FILLED_REASON,
    type Exclusion,
} from "../../tables/atmosWords";
import {
    englishMatchers,
    groupScore,
    hasAny,
    patternRe,
    readText,
    tokenMatchers,
    type GroupScore,
    type ReadText,
} from "./words";

/** A thing found in the picture, its box as fractions of the picture [x0, y0, x1, y1]. */
export interface FoundThing {
    label: string;
    box: readonly number[];
}

/** What a shot's atmospheres are chosen from. */
export interface ShotTexts {
    line: string;
    scene: string;
    /** The prompt and the found things' labels. */
    picture: string;
    things: readonly FoundThing[];
}

export interface Candidate {
    kind: string;
    total: number;
    /** Line score. */
    line: number;
    /** Picture score. */
    picture: number;
    /** Called for by the picture's mood alone. */
    weak: boolean;
    why: string;
}

const WORDS = [...englishMatchers(ATMOS_WORDS), ...tokenMatchers(ATMOS_WORDS_HI_UR)];
const SUPPORT = englishMatchers(ATMOS_SUPPORT);
const EXCLUSIONS = ATMOS_EXCLUSIONS.map((e) => ({ ...e, re: patternRe(e.words) }));
const DAY_RE = patternRe(DAY_WORDS);
const PERSON_RE = patternRe(PERSON_WORDS);

function applies(e: Exclusion, kind: AtmosKind): boolean {
    if (e.kinds === "all") return true;
    if (e.kinds === "outdoor") return kind.outdoor;
    if (e.kinds === "light") return kind.light;
    return e.kinds.includes(kind.kind);
}

/** Whether the picture's found things fill its top, where a flock would fly. */
export function topFilled(things: readonly FoundThing[]): boolean {
    const spans: [number, number][] = [];
    for (const t of things) {
        const [x0 = 0, y0 = 0, x1 = 0, y1 = 0] = t.box;
        if (y0 < 0.25 && hasAny(readText(t.label).english, PERSON_RE)) return true;
        if (y0 < 0.3 && y1 > 0.06) spans.push([Math.max(0, Math.min(x0, x1)), Math.min(1, Math.max(x0, x1))]);
    }
    spans.sort((a, b) => a[0] - b[0]);
    let covered = 0;
    let end = 0;
    for (const [a, b] of spans) {
        const from = Math.max(a, end);
        if (b > from) covered += b - from;
        end = Math.max(end, b);
    }
    return covered >= 0.4;
}

/** Ids of the exclusions the picture text hits (the night one only without a day word). */
export function pictureHits(picture: string): Set<string> {
    const text = readText(picture).english;
    const hits = new Set<string>();
    for (const e of EXCLUSIONS) if (hasAny(text, e.re)) hits.add(e.id);
    if (hits.has("night") && hasAny(text, DAY_RE)) hits.delete("night");
    return hits;
}

/** Why a kind is kept out of the picture, or none. */
export function exclusionOf(
    kind: AtmosKind,
    hits: ReadonlySet<string>,
    things: readonly FoundThing[],
): string | undefined {
    const e = EXCLUSIONS.find((x) => hits.has(x.id) && applies(x, kind));
    if (e) return e.reason;
    if (kind.sky && topFilled(things)) return TOP_FILLED_REASON;
    return undefined;
}

/** The kinds the picture keeps out, with their reasons. */
export function exclusions(texts: Pick<ShotTexts, "picture" | "things">): { kind: string; reason: string }[] {
    const hits = pictureHits(texts.picture);
    return ATMOS_KINDS.flatMap((k) => {
        const reason = exclusionOf(k, hits, texts.things);
        return reason ? [{ kind: k.kind, reason }] : [];
    });
}

const quoted = (words: readonly string[]) => words.map((w) => `\u201c${w}\u201d`).join(", ");

function whyOf(line: GroupScore, scene: GroupScore | undefined, picture: string[]): string {
    const parts: string[] = [];
    const said = [...line.words, ...(scene?.words ?? []).filter((w) => !line.words.includes(w))].slice(0, 2);
    if (said.length > 0) parts.push(`${quoted(said)} ${line.words.length > 0 ? "in the line" : "in the scene"}`);
    if (picture.length > 0) parts.push(`${quoted(picture.slice(0, 2))} in the picture`);
    return parts.join(" \u00b7 ");
}

/** A text read once and its word scores by kind, for a text met again within one placing. */
interface Read {
    text: ReadText;
    scores: Map<string, GroupScore>;
}

/** Texts already read while placing: a scene's words are read for each of its shots. */
export type ScoreMemo = Map<string, Read>;

function readOnce(raw: string, memo: ScoreMemo | undefined): Read {
    const known = memo?.get(raw);
    if (known) return known;
    const read: Read = { text: readText(raw), scores: new Map() };
    memo?.set(raw, read);
    return read;
}

function wordScore(read: Read, kind: string): GroupScore {
    let score = read.scores.get(kind);
    if (!score) {
        score = groupScore(read.text, WORDS, kind);
        read.scores.set(kind, score);
    }
    return score;
}

/**
 * Scores of every kind the shot may show, best first; the rain or the snow that scores lower is dropped. `memo`
 * keeps the texts read during one placing.
 */
export function scoreShot(texts: ShotTexts, memo?: ScoreMemo): Candidate[] {
    const lineRead = readOnce(texts.line, memo);
    const sceneRead = readOnce(texts.scene, memo);
    const pictureRead = readOnce(texts.picture, memo);
    const picture: ReadText = pictureRead.text;
    const hits = pictureHits(texts.picture);
    const hasPicture = picture.english !== "" || picture.tokens.length > 0;
    const out: Candidate[] = [];
    for (const kind of ATMOS_KINDS) {
        if (exclusionOf(kind, hits, texts.things)) continue;
        const L = wordScore(lineRead, kind.kind);
        const S = wordScore(sceneRead, kind.kind);
        const P = wordScore(pictureRead, kind.kind);
        const W = 0.4 * Math.max(0, S.score - L.score);
        const support = groupScore(picture, SUPPORT, kind.kind);
        const B = L.score + W + P.score > 0 ? support.score : 0;
        const K = P.score + B;
        if (kind.picture && hasPicture && K === 0 && L.score < 2.4) continue;
        const total = L.score + 1.1 * K + W;
        if (!(total > 0)) continue;
        const pictureWords = [...P.words, ...(B > 0 ? support.words.filter((w) => !P.words.includes(w)) : [])];
        out.push({
            kind: kind.kind,
            total,
            line: L.score,
            picture: P.score,
            weak: L.score + W === 0 && P.strongest < 1.2,
            why: whyOf(L, W > 0 ? S : undefined, pictureWords),
        });
    }
    const rain = out.find((c) => c.kind === "rain");
    const snow = out.find((c) => c.kind === "snow");
    const dropped = rain && snow ? (snow.total > rain.total ? rain : snow) : undefined;
    return out.filter((c) => c !== dropped).sort((a, b) => b.total - a.total);
}

/** Whether the picture shows some sign of a kind: its words or its support words. */
export function pictureSupports(picture: string, kind: string): boolean {
    const text = readText(picture);
    return groupScore(text, WORDS, kind).score + groupScore(text, SUPPORT, kind).score > 0;
}

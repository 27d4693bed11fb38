// Cutting a script into scenes (each one voice take) and a scene's narration into pictures.

import { markEntries, numberedList } from "./lists";
import { sentences, wordCount, WORD_MS, type Sentence } from "./sentences";

export interface ChunkTargets {
    target: number;
    max: number;
    min: number;
    /** Short chunks may fold across a paragraph break. */
    crossParagraphs: boolean;
}

const words = (ms: number) => Math.max(1, Math.round(ms / WORD_MS));

export const SCENE_TARGETS: ChunkTargets = {
    target: words(9600),
    max: words(16000),
    min: words(6000),
    crossParagraphs: true,
};
export const PICTURE_TARGETS: ChunkTargets = {
    target: words(2600),
    max: words(4000),
    min: words(1400),
    crossParagraphs: false,
};

/** Sentences with their list-entry flags. */
export function scriptSentences(text: string): Sentence[] {
    const list = sentences(text);
    return markEntries(list, numberedList(text, list));
}

interface Chunk {
    parts: string[];
    words: number;
    para: number;
    entry: boolean;
}

const chunkText = (c: Chunk) => c.parts.join(" ");

/** Groups units in order into chunks near the target, then folds chunks under the minimum into a neighbour. */
export function groupUnits(units: readonly Sentence[], t: ChunkTargets): string[] {
    const chunks: Chunk[] = [];
    let open: Chunk | undefined;
    const close = () => {
        if (open && open.parts.length > 0) chunks.push(open);
        open = undefined;
    };
    let lastPara = -1;
    for (const u of units) {
        if (open && (u.para !== lastPara || u.entry)) close();
        if (open) {
            const sum = open.words + u.words;
            if (sum > t.max || (open.words >= t.min && Math.abs(sum - t.target) > Math.abs(open.words - t.target)))
                close();
        }
        if (!open) open = { parts: [], words: 0, para: u.para, entry: u.entry };
        open.parts.push(u.text);
        open.words += u.words;
        open.para = u.para;
        lastPara = u.para;
        if (open.words >= t.target) close();
    }
    close();
    return foldShort(chunks, t).map(chunkText);
}

function foldShort(chunks: Chunk[], t: ChunkTargets): Chunk[] {
    const list = [...chunks];
    let i = 0;
    while (i < list.length) {
        const c = list[i]!;
        const count = wordCount(chunkText(c));
        if (count >= t.min) {
            i++;
            continue;
        }
        const pick = (limit: number, sameParaOnly: boolean): number => {
            let best = -1;
            let bestWords = Infinity;
            for (const j of [i - 1, i + 1]) {
                const n = list[j];
                if (!n) continue;
                // Never fold across the start of a list entry.
                const later = j > i ? n : c;
                if (later.entry) continue;
                if (sameParaOnly && n.para !== c.para) continue;
                const w = wordCount(chunkText(n));
                if (count + w > limit) continue;
                if (w < bestWords) {
                    bestWords = w;
                    best = j;
                }
            }
            return best;
        };
        let j = pick(t.max, true);
        if (j < 0 && t.crossParagraphs) j = pick(t.max, false);
        if (j < 0 && list[i + 1]?.entry && !c.entry) {
            // A lone piece before an entry may stretch its neighbour a little rather than stand alone.
            const limit = Math.round(t.max * 1.3);
            j = pick(limit, true);
            if (j < 0 && t.crossParagraphs) j = pick(limit, false);
        }
        if (j < 0) {
            i++;
            continue;
        }
        const [a, b] = j < i ? [list[j]!, c] : [c, list[j]!];
        const merged: Chunk = {
            parts: [...a.parts, ...b.parts],
            words: a.words + b.words,
            para: list[j]!.para,
            entry: a.entry,
        };
        const at = Math.min(i, j);
        list.splice(at, 2, merged);
        i = at;
    }
    return list;
}

/** Manual cut into `target` scenes balanced by spoken length, cut on sentence ends. */
export function manualSplit(list: readonly Sentence[], target: number): string[] {
    const n = list.length;
    if (n === 0) return [];
    const N = Math.min(Math.max(1, Math.floor(target)), n);
    if (N === n) return list.map((s) => s.text);
    const cum: number[] = [];
    let total = 0;
    for (const s of list) cum.push((total += s.words));
    const b = Math.min(6, Math.max(1, Math.round(total / N / 4)));
    const cuts: number[] = [];
    let prev = -1;
    for (let k = 1; k < N; k++) {
        const aim = (total * k) / N;
        const last = n - 1 - (N - k);
        let best = -1;
        let bestScore = Infinity;
        for (let i = prev + 1; i <= last; i++) {
            let score = Math.abs(cum[i]! - aim);
            const next = list[i + 1];
            if (next && next.para !== list[i]!.para) score -= b;
            if (next?.entry) score -= 3 * b;
            if (list[i]!.entry) score += 3 * b;
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        cuts.push(best);
        prev = best;
    }
    const out: string[] = [];
    let from = 0;
    for (const c of [...cuts, n - 1]) {
        out.push(
            list
                .slice(from, c + 1)
                .map((s) => s.text)
                .join(" "),
        );
        from = c + 1;
    }
    return out;
}

/** The script cut into scene narrations. */
export function splitScript(text: string, mode: "auto" | "manual", target: number): string[] {
    const list = scriptSentences(text);
    if (mode === "manual" && target >= 1) return manualSplit(list, target);
    return groupUnits(list, SCENE_TARGETS);
}

export function autoSceneCount(text: string): number {
    return splitScript(text, "auto", 0).length;
}

export function maxSceneCount(text: string): number {
    return sentences(text).length;
}

// ---- pictures inside a scene --------------------------------------------------------------------------------------

const CLAUSE_MARK = /(?<=[,،;:])\s+|\s+[-–—]\s+|(?<=…)\s+|(?<=[、，；：])/gu;

const JOINERS = new Set([
    "and",
    "but",
    "or",
    "because",
    "so",
    "yet",
    "nor",
    "while",
    "when",
    "where",
    "after",
    "before",
    "since",
    "until",
    "although",
    "though",
    "if",
    "as",
    "the",
    "a",
    "an",
    "of",
    "in",
    "on",
    "at",
    "to",
    "for",
    "with",
    "from",
    "by",
    "into",
    "over",
    "under",
    "about",
    "through",
    "which",
    "who",
    "whom",
    "whose",
    "that",
    "than",
]);

function cutAtClauses(sentence: string): string[] {
    const raw = sentence
        .split(CLAUSE_MARK)
        .map((p) => p.trim())
        .filter((p) => p.length > 0);
    const pieces: string[] = [];
    for (const p of raw) {
        const prev = pieces[pieces.length - 1];
        if (prev !== undefined && wordCount(prev) < PICTURE_TARGETS.min) pieces[pieces.length - 1] = `${prev} ${p}`;
        else pieces.push(p);
    }
    if (pieces.length > 1 && wordCount(pieces[pieces.length - 1]!) < PICTURE_TARGETS.min) {
        const last = pieces.pop()!;
        pieces[pieces.length - 1] = `${pieces[pieces.length - 1]} ${last}`;
    }
    return pieces.length < 2 ? [sentence] : pieces;
}

function cutLongPiece(piece: string): string[] {
    const w = piece.split(/\s+/u).filter(Boolean);
    const count = w.length;
    const longest = Math.ceil((PICTURE_TARGETS.target + PICTURE_TARGETS.max) / 2);
    if (count <= longest) return [piece];
    const min = PICTURE_TARGETS.min;
    const n = Math.min(
        Math.floor(count / min),
        Math.max(2, Math.ceil(count / PICTURE_TARGETS.max), Math.round(count / PICTURE_TARGETS.target)),
    );
    if (n < 2) return [piece];
    const cuts: number[] = [];
    let prev = 0;
    for (let k = 1; k < n; k++) {
        const aim = Math.round((count * k) / n);
        const lo = prev + min;
        const hi = count - min * (n - k);
        let best = -1;
        let bestScore = Infinity;
        for (let i = lo; i <= hi; i++) {
            const bare = w[i]!.toLowerCase().replace(/[^\p{L}']/gu, "");
            const score = Math.abs(i - aim) - (JOINERS.has(bare) ? 2 : 0);
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        if (best < 0) break;
        cuts.push(best);
        prev = best;
    }
    const out: string[] = [];
    let from = 0;
    for (const c of [...cuts, count]) {
        out.push(w.slice(from, c).join(" "));
        from = c;
    }
    return out;
}

/** The narration's picture pieces, before the cap by time. */
export function pictureGroups(narration: string): string[] {
    const units: Sentence[] = [];
    for (const s of sentences(narration)) {
        const clauses = s.words > PICTURE_TARGETS.target ? cutAtClauses(s.text) : [s.text];
        for (const c of clauses)
            for (const p of cutLongPiece(c)) units.push({ text: p, para: s.para, words: wordCount(p), entry: false });
    }
    return groupUnits(units, PICTURE_TARGETS);
}

/** How many pictures a scene's narration of `ms` milliseconds splits into. */
export function pictureCount(narration: string, ms: number): number {
    const groups = pictureGroups(narration).map(wordCount);
    const cap = Math.max(1, Math.min(Math.max(Math.round(ms / 2600), Math.ceil(ms / 4000)), Math.floor(ms / 1200)));
    while (groups.length > cap) {
        let at = 0;
        for (let i = 1; i + 1 < groups.length; i++)
            if (groups[i]! + groups[i + 1]! < groups[at]! + groups[at + 1]!) at = i;
        groups.splice(at, 2, groups[at]! + groups[at + 1]!);
    }
    return Math.max(groups.length, narration.trim() ? 1 : 0);
}

// Choosing which stock search result to download for a shot, and which download refusals let the run try the
// next result instead of giving up on the shot.

export interface StockCandidate {
    source: string;
    id: string;
    kind?: string;
    width?: number | null;
    height?: number | null;
    tags?: string | null;
    [extra: string]: unknown;
}

export const stockKey = (c: Pick<StockCandidate, "source" | "id">) => `${c.source}:${c.id}`;

const STOP_WORDS = new Set([
    "the",
    "and",
    "for",
    "with",
    "that",
    "this",
    "from",
    "into",
    "its",
    "their",
    "about",
    "over",
    "under",
    "a",
    "an",
    "of",
    "in",
    "on",
    "at",
    "to",
    "is",
    "are",
]);
const SPLIT = /[^\p{L}\p{N}]{1,1000}/u;

/** The words of a picture prompt worth finding in a result's tags. */
export function queryWords(prompt: string): string[] {
    return prompt
        .toLowerCase()
        .split(SPLIT)
        .filter((w) => w.length > 2 && !STOP_WORDS.has(w));
}

const known = (n: unknown): n is number => typeof n === "number" && Number.isFinite(n) && n > 0;

/** A candidate's score: earlier in its source's list, large enough, framed like the video, and tagged with the prompt's words. */
export function stockScore(
    c: StockCandidate,
    positionInSource: number,
    words: readonly string[],
    frameRatio: number,
): number {
    let score = 2 / (1 + 0.35 * positionInSource);
    if (known(c.width) && known(c.height)) {
        const long = Math.max(c.width, c.height);
        score += long >= 1920 ? 1 : long >= 1280 ? 0.6 : long >= 720 ? 0.2 : -1;
        score -= 3 * Math.abs(Math.log(c.width / c.height / frameRatio));
    }
    const tags = typeof c.tags === "string" ? c.tags.toLowerCase() : "";
    if (tags && words.length > 0) {
        const found = words.filter((w) => tags.includes(w)).length;
        score += 0.75 * (2 * (found / words.length) - 1);
    }
    return score;
}

/** The candidate to download: the best scored whose key is not used yet, else the best; none without candidates. */
export function chooseStockResult(
    candidates: readonly StockCandidate[],
    prompt: string,
    aspectRatio: string,
    usedKeys: ReadonlySet<string> = new Set(),
): StockCandidate | undefined {
    if (candidates.length === 0) return undefined;
    const words = queryWords(prompt);
    const ratio = aspectRatio === "9:16" ? 9 / 16 : 16 / 9;
    const seen = new Map<string, number>();
    const scored = candidates.map((c, i) => {
        const n = seen.get(c.source) ?? 0;
        seen.set(c.source, n + 1);
        return { c, i, score: stockScore(c, n, words, ratio) };
    });
    scored.sort((a, b) => b.score - a.score || a.i - b.i);
    return (scored.find((s) => !usedKeys.has(stockKey(s.c))) ?? scored[0]!).c;
}

const RETRYABLE =
    /too big to use|unsupported file type|download stalled|download too slow|took too long to answer|can't be used: /iu;
const CLIENT_STATUS = /download returned\D{0,20}(4\d\d)(?!\d)/iu;

/** Whether a failed download lets the run try the next result (any other failure ends the shot). */
export function isRetryablePick(message: string): boolean {
    if (RETRYABLE.test(message)) return true;
    const m = CLIENT_STATUS.exec(message);
    return m !== null && m[1] !== "429";
}

/** The log line of a refusal that moves on to the next result; `scene` counts from 1. */
export function stockRefusalLine(scene: number, key: string, message: string): string {
    return `stock pick refused for scene ${scene} (${key}): ${message} — trying the next result`;
}

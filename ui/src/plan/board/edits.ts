// Edits of the boards of a doodle video: split and merge boards, add, move and remove a drawn thing
// at a word, and change what a thing draws. Boards that are split or merged lose their audio.
import { splitWords, type Scene, type Shot } from "../../project/document";
import { LIMITS } from "../../project/limits";
import { SENTENCE_END } from "../../readers/phrases";
import { boardShot, ruleShots } from "./answers";

export const ONE_SENTENCE = "This board is one sentence.";

/** Without its take: audio, words and the held length. */
function unvoiced(scene: Scene): Scene {
    const { audio: _a, words: _w, durationMs: _d, boardClip: _c, ...rest } = scene;
    return rest as Scene;
}

/** The word index after which the board splits: the sentence end nearest the middle; none for one sentence. */
export function splitPoint(narration: string): number | undefined {
    const words = splitWords(narration);
    const ends = words.flatMap((w, i) => (SENTENCE_END.test(w) && i < words.length - 1 ? [i + 1] : []));
    if (ends.length === 0) return undefined;
    const mid = words.length / 2;
    return ends.reduce((a, b) => (Math.abs(b - mid) < Math.abs(a - mid) ? b : a));
}

export const canSplit = (scene: Scene): boolean => splitPoint(scene.narration) !== undefined;
export const canMerge = (scenes: readonly Scene[], i: number): boolean => i >= 0 && i < scenes.length - 1;

/** Said in place of adding once a board holds as many things as it draws. */
export const BOARD_FULL = `A board holds at most ${LIMITS.boardThings} things. Take one off to add another.`;

/** Why board i cannot be merged with the next: together they hold more things than a board draws. */
export function mergeRefusal(scenes: readonly Scene[], i: number): string | undefined {
    const things = (scenes[i]?.shots?.length ?? 0) + (scenes[i + 1]?.shots?.length ?? 0);
    if (things <= LIMITS.boardThings) return undefined;
    return (
        `These two boards hold ${things.toLocaleString("en-US")} things together, and a board holds at most ` +
        `${LIMITS.boardThings}. Take some off to merge them.`
    );
}

const shifted = (shots: readonly Shot[], by: number): Shot[] =>
    shots.map((s) => ({ ...s, fromWord: (s.fromWord ?? 0) + by }));
const reindexed = (scenes: Scene[]) => scenes.map((s, i) => (s.index === i ? s : { ...s, index: i }));

/** Splits board i at its sentence end nearest the middle; answers the boards, or the reason it cannot. */
export function splitBoard(
    scenes: readonly Scene[],
    i: number,
    newSceneId: () => string,
    newId: () => string,
): Scene[] | string {
    const scene = scenes[i]!;
    const at = splitPoint(scene.narration);
    if (at === undefined) return ONE_SENTENCE;
    const words = splitWords(scene.narration);
    const [a, b] = [words.slice(0, at).join(" "), words.slice(at).join(" ")];
    const shots = scene.shots ?? [];
    let first = shots.filter((s) => (s.fromWord ?? 0) < at);
    let second = shifted(
        shots.filter((s) => (s.fromWord ?? 0) >= at),
        -at,
    );
    if (first.length === 0) first = ruleShots(a, newId);
    if (second.length === 0) second = ruleShots(b, newId);
    else second[0] = { ...second[0]!, fromWord: 0 };
    const one: Scene = { ...unvoiced(scene), narration: a, shots: first };
    const two: Scene = { ...unvoiced(scene), id: newSceneId(), narration: b, shots: second };
    return reindexed([...scenes.slice(0, i), one, two, ...scenes.slice(i + 1)]);
}

/** Merges board i with the next one, unless together they hold more things than a board draws. */
export function mergeBoards(scenes: readonly Scene[], i: number): Scene[] {
    if (!canMerge(scenes, i) || mergeRefusal(scenes, i)) return scenes.slice();
    const [a, b] = [scenes[i]!, scenes[i + 1]!];
    const n = splitWords(a.narration).length;
    const merged: Scene = {
        ...unvoiced(a),
        narration: `${a.narration.trim()} ${b.narration.trim()}`.trim(),
        shots: [...(a.shots ?? []), ...shifted(b.shots ?? [], n)],
    };
    return reindexed([...scenes.slice(0, i), merged, ...scenes.slice(i + 2)]);
}

export type AddKind = "Picture" | "Words" | "Icon" | "Arrow";

/** The next three words from a word, without trailing punctuation. */
export function wordsAt(narration: string, word: number): string {
    return splitWords(narration)
        .slice(word, word + 3)
        .join(" ")
        .replace(/[^\p{L}\p{N}]+$/u, "");
}

/** Whether a thing can be added at a word: a full board takes one only in place of the thing starting there. */
export const canAddThing = (scene: Scene, word: number): boolean =>
    (scene.shots?.length ?? 0) < LIMITS.boardThings || (scene.shots ?? []).some((s) => s.fromWord === word);

/** Adds a thing at a clicked word; a thing already starting there is replaced. A full board is left as it is. */
export function addThing(scene: Scene, word: number, kind: AddKind, newId: () => string): Scene {
    if (!canAddThing(scene, word)) return scene;
    const words = wordsAt(scene.narration, word);
    const wb =
        kind === "Picture"
            ? { kind: "picture" }
            : kind === "Words"
              ? { kind: "text", text: words }
              : kind === "Icon"
                ? { kind: "icon", icon: "lightbulb" }
                : { kind: "shape", shape: "arrow" };
    const shot = boardShot(newId(), word, wb, kind === "Picture" ? words : "");
    const shots = (scene.shots ?? []).filter((s) => s.fromWord !== word);
    shots.push(shot);
    shots.sort((a, b) => (a.fromWord ?? 0) - (b.fromWord ?? 0));
    return { ...scene, shots };
}

/** Moves a thing to a word between its neighbours' words; the first thing stays at word 0. */
export function moveThing(scene: Scene, shotId: string, word: number): Scene {
    const shots = (scene.shots ?? []).slice();
    const k = shots.findIndex((s) => s.id === shotId);
    if (k <= 0) return scene;
    const lo = (shots[k - 1]!.fromWord ?? 0) + 1;
    const hi = (shots[k + 1]?.fromWord ?? splitWords(scene.narration).length) - 1;
    if (hi < lo) return scene;
    shots[k] = { ...shots[k]!, fromWord: Math.min(hi, Math.max(lo, word)) };
    return { ...scene, shots };
}

/** Takes a thing off the board; the next thing becomes the first, at word 0. */
export function removeThing(scene: Scene, shotId: string): Scene {
    const shots = (scene.shots ?? []).filter((s) => s.id !== shotId);
    if (shots[0] && shots[0].fromWord !== 0) shots[0] = { ...shots[0], fromWord: 0 };
    return { ...scene, shots };
}

/** Changes what a thing draws: empty values are removed, and an empty `wb` is cleared. */
export function editThing(scene: Scene, shotId: string, fields: Record<string, unknown>): Scene {
    const shots = (scene.shots ?? []).map((s) => {
        if (s.id !== shotId) return s;
        const wb: Record<string, unknown> = { ...(s.wb ?? {}), ...fields };
        for (const [k, v] of Object.entries(wb)) if (v === undefined || v === null || v === "") delete wb[k];
        const next: Shot = { ...s, wb };
        if (Object.keys(wb).length === 0) delete next.wb;
        return next;
    });
    return { ...scene, shots };
}

/** The lists of a picture's drawing order: what is drawn first, last, or backwards. */
export type OrderList = "first" | "last" | "reverse";
export type DrawingOrder = Partial<Record<OrderList, [number, number][]>>;

const fraction = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 1000) / 1000;

/** A thing's drawing order read from its `wb`: only lists of points inside the picture. */
export function drawingOrder(wb: Shot["wb"]): DrawingOrder {
    const order = (wb as { order?: unknown } | undefined)?.order;
    const out: DrawingOrder = {};
    if (!order || typeof order !== "object") return out;
    for (const list of ["first", "last", "reverse"] as const) {
        const points = (order as Record<string, unknown>)[list];
        if (!Array.isArray(points)) continue;
        const kept = points.filter(
            (p): p is [number, number] =>
                Array.isArray(p) && p.length === 2 && p.every((v) => typeof v === "number" && Number.isFinite(v)),
        );
        if (kept.length > 0) out[list] = kept.map(([x, y]) => [fraction(x), fraction(y)]);
    }
    return out;
}

/**
 * The drawing order with a point clicked on the picture added to one list (x, y as fractions of the picture, kept
 * to three decimals); a list holds at most the points a stored project keeps.
 */
export function orderWithPoint(wb: Shot["wb"], list: OrderList, x: number, y: number): DrawingOrder {
    const order = drawingOrder(wb);
    const points = order[list] ?? [];
    if (points.length >= LIMITS.orderPoints) return order;
    return { ...order, [list]: [...points, [fraction(x), fraction(y)]] };
}

// Converting the words on screen with the language model: the strings first ("labels"), then the captions cut
// into short chunks, in batches of 40; the answers merged into the open project as they come, captions retimed
// onto the spoken words, and the drawn graphics whose words changed drawn again. One run at a time.

import { boardItemsOf } from "../draw/board/boardClip";
import { GRAPHIC_DRAWERS, screenSig, shotMsOf } from "../draw/clips/graphicClip";
import type { Project, Scene, Shot, WordTiming } from "../project/document";
import {
    conversionKey,
    pendingCaptionScenes,
    pendingStrings,
    screenShot,
    screenTextPending,
    wordsSig,
    type ScreenText,
} from "../project/screenText";

export const BATCH = 40;
export const FAILURE_WAIT_MS = 60000;
const CHUNK_MAX = 12;
const CLAUSE_MIN = 4;
const PAUSE_MS = 600;

export interface ScreenTextRequest {
    provider: string;
    model: string;
    mode: "roman" | "translate";
    target: string;
    kind: "labels" | "captions";
    items: string[];
}

export interface ScreenTextDeps {
    /** The open project. */
    project: () => Project | undefined;
    /** Changes the open project when it is still the one with this id. */
    update: (id: string, fn: (p: Project) => Project) => void;
    save: () => Promise<unknown>;
    /** `llm_screen_text`: one converted text (or null) per item. */
    convert: (req: ScreenTextRequest) => Promise<unknown>;
    /** Draws a graphic shot again in its new words. */
    redraw: (sceneId: string, shotId: string) => Promise<unknown>;
    log: (line: string) => void;
    now: () => number;
}

export interface ConvertOptions {
    captions?: boolean;
    onProgress?: (done: number, total: number) => void;
}

export interface ConvertResult {
    converted: number;
    error?: string;
}

/** A caption chunk: the words [from, to) of a scene. */
interface Chunk {
    scene: Scene;
    from: number;
    to: number;
}

const SENTENCE_END = /[.!?\u0964\u06D4\u061F]["'\u201D\u2019\u00BB)]*$/u;
const CLAUSE_END = /[,;:\u060C]["'\u201D\u2019\u00BB)]*$/u;

/** A scene's words cut into chunks at sentence ends, clause marks (from 4 words), long pauses and 12 words. */
export function captionChunks(words: readonly WordTiming[]): [number, number][] {
    const out: [number, number][] = [];
    let from = 0;
    for (let i = 0; i < words.length; i++) {
        const n = i - from + 1;
        const w = words[i]!.word;
        const next = words[i + 1];
        const end =
            !next ||
            SENTENCE_END.test(w) ||
            (n >= CLAUSE_MIN && CLAUSE_END.test(w)) ||
            next.startMs - words[i]!.endMs > PAUSE_MS ||
            n >= CHUNK_MAX;
        if (end) {
            out.push([from, i + 1]);
            from = i + 1;
        }
    }
    return out;
}

/**
 * Converted words on the chunk's times: word for word when romanising gave as many words, else spread over the
 * chunk's span by characters (each word with one more for its space).
 */
export function retime(original: readonly WordTiming[], converted: string, mode: string): WordTiming[] {
    const words = converted.split(/\s+/u).filter(Boolean);
    if (words.length === 0 || original.length === 0) return [...original];
    if (mode === "roman" && words.length === original.length)
        return words.map((word, i) => ({ word, startMs: original[i]!.startMs, endMs: original[i]!.endMs }));
    const start = original[0]!.startMs;
    const end = original[original.length - 1]!.endMs;
    const total = words.reduce((a, w) => a + Array.from(w).length + 1, 0);
    let at = start;
    return words.map((word) => {
        const from = at;
        at += ((Array.from(word).length + 1) / total) * (end - start);
        return { word, startMs: Math.round(from), endMs: Math.round(at) };
    });
}

const answerText = (v: unknown) => (typeof v === "string" && v.trim() !== "" ? v : undefined);

function batches<T>(list: readonly T[]): T[][] {
    const out: T[][] = [];
    for (let i = 0; i < list.length; i += BATCH) out.push(list.slice(i, i + BATCH));
    return out;
}

/** The project's stored conversions, started afresh when they belong to another conversion. */
function stored(p: Project, key: string): ScreenText {
    const st = (p.screenText ?? { mode: "original" }) as ScreenText;
    return st.madeFor === key ? { ...st } : { ...st, madeFor: key, strings: {}, captions: {} };
}

/** Whether some on-screen string or caption of the project, board items included, still needs converting. */
export function screenWordsPending(project: Project): boolean {
    return screenTextPending(project, boardItemsOf(project));
}

/**
 * The drawn graphics (not on board scenes) whose on-screen words differ from the words they were drawn with, and
 * the figure scenes whose arrival (timing, placement) changed since they were drawn.
 */
export function staleGraphics(project: Project): { scene: Scene; shot: Shot; number: number }[] {
    return project.scenes.flatMap((scene, i) =>
        scene.board?.on
            ? []
            : (scene.shots ?? []).flatMap((shot) => {
                  const visual = shot.visual?.source === "graphic" ? shot.visual : undefined;
                  if (typeof visual?.screenSig !== "string") return [];
                  const shown = screenShot(project, shot);
                  const arrive = GRAPHIC_DRAWERS.find((d) => d.footage === shot.footage)?.arriveSig;
                  const moved =
                      typeof visual.arriveSig === "string" &&
                      !!arrive &&
                      arrive(project, shown, shotMsOf(project, scene, shot)) !== visual.arriveSig;
                  return screenSig(shown) !== visual.screenSig || moved ? [{ scene, shot, number: i + 1 }] : [];
              }),
    );
}

export function createScreenTextRunner(deps: ScreenTextDeps) {
    let queue: Promise<unknown> = Promise.resolve();
    const failures = new Map<string, number>();
    const failureKey = (p: Project) => `${p.id}\n${conversionKey(p)}`;

    async function run(options: ConvertOptions): Promise<ConvertResult> {
        const start = deps.project();
        const key = start ? conversionKey(start) : "";
        if (!start || !key) return { converted: 0 };
        const id = start.id;
        const [modeName, target] = key === "roman" ? ["roman", ""] : ["translate", key.slice("translate:".length)];
        const mode = modeName as "roman" | "translate";
        const strings = pendingStrings(start, boardItemsOf(start));
        const chunks: Chunk[] =
            options.captions === false
                ? []
                : pendingCaptionScenes(start).flatMap((scene) =>
                      captionChunks(scene.words ?? []).map(([from, to]) => ({ scene, from, to })),
                  );
        const labelBatches = batches(strings);
        const captionBatches = batches(chunks);
        const total = labelBatches.length + captionBatches.length;
        let done = 0;
        let converted = 0;
        const progress = () => options.onProgress?.(done, total);
        const still = () => {
            const p = deps.project();
            return p?.id === id && conversionKey(p) === key ? p : undefined;
        };
        const ask = (kind: "labels" | "captions", items: string[]) =>
            deps.convert({ provider: start.llm.provider, model: start.llm.model, mode, target, kind, items });
        progress();
        try {
            for (const batch of labelBatches) {
                const answer = await ask("labels", batch);
                if (!still()) return { converted };
                const list = Array.isArray(answer) ? answer : [];
                deps.update(id, (p) => {
                    const st = stored(p, key);
                    const merged = { ...st.strings };
                    batch.forEach((s, i) => (merged[s] = answerText(list[i]) ?? s));
                    return { ...p, screenText: { ...st, strings: merged } };
                });
                converted += batch.length;
                done++;
                progress();
                await deps.save();
            }
            // Each scene's chunks are gathered; its captions are stored once every chunk is back.
            const pieces = new Map<string, WordTiming[][]>();
            const left = new Map<string, number>();
            for (const c of chunks) left.set(c.scene.id, (left.get(c.scene.id) ?? 0) + 1);
            for (const batch of captionBatches) {
                const items = batch.map((c) =>
                    (c.scene.words ?? [])
                        .slice(c.from, c.to)
                        .map((w) => w.word)
                        .join(" "),
                );
                const answer = await ask("captions", items);
                if (!still()) return { converted };
                const list = Array.isArray(answer) ? answer : [];
                const finished: Scene[] = [];
                batch.forEach((c, i) => {
                    const original = (c.scene.words ?? []).slice(c.from, c.to);
                    const text = answerText(list[i]);
                    const got = pieces.get(c.scene.id) ?? [];
                    got[c.from] = text === undefined ? original : retime(original, text, mode);
                    pieces.set(c.scene.id, got);
                    const n = left.get(c.scene.id)! - 1;
                    left.set(c.scene.id, n);
                    if (n === 0) finished.push(c.scene);
                });
                if (finished.length > 0)
                    deps.update(id, (p) => {
                        const st = stored(p, key);
                        const captions = { ...st.captions };
                        for (const scene of finished)
                            captions[scene.id] = {
                                sig: wordsSig(scene.words ?? []),
                                words: pieces.get(scene.id)!.flat(),
                            };
                        return { ...p, screenText: { ...st, captions } };
                    });
                converted += batch.length;
                done++;
                progress();
            }
            if (captionBatches.length > 0) await deps.save();
        } catch (e) {
            const message = e instanceof Error ? e.message : String(e);
            failures.set(failureKey(start), deps.now());
            return { converted, error: message };
        }
        failures.delete(failureKey(start));
        const now = still();
        if (now)
            for (const { scene, shot, number } of staleGraphics(now)) {
                try {
                    await deps.redraw(scene.id, shot.id);
                } catch {
                    deps.log(`A ${shot.footage} in scene ${number} could not be drawn in the new words.`);
                }
            }
        return { converted };
    }

    return {
        /** Converts what is still shown as written; a call waits for the run before it. */
        convert(options: ConvertOptions = {}): Promise<ConvertResult> {
            const next = queue.then(() => run(options));
            queue = next.catch(() => undefined);
            return next;
        },
        /** A conversion is set and none of this project and conversion failed in the last minute. */
        autoConvertDue(project: Project): boolean {
            if (!conversionKey(project)) return false;
            const at = failures.get(failureKey(project));
            return at === undefined || deps.now() - at >= FAILURE_WAIT_MS;
        },
    };
}

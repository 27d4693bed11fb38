// Passes over the whole video after scenes are planned: near-duplicate picture prompts are found and sent back
// for re-planning, runs of stick-figure scenes are broken up, and the director's usage and recent shots are told.

import { randomCameraMove } from "../../tables/camera";
import type { Project, Scene, Shot } from "../../project/document";
import { splitWords } from "../../project/document";

// ---- repeated pictures ------------------------------------------------------------------------------------------

const STOP_WORDS = new Set(
    (
        "a an the and or but of in on at to for from with by as into onto over under above below is are was were be " +
        "been being it its this that these those their his her them they he she we our you your one two some any all " +
        "very just then than there here while who which what shot view scene image picture frame showing shows seen"
    ).split(" "),
);

/** The content words of a picture prompt. */
export function contentWords(prompt: string): Set<string> {
    const out = new Set<string>();
    for (const m of prompt.toLowerCase().matchAll(/[\p{L}\p{N}]+/gu)) {
        const w = m[0];
        if (w.length > 1 && !STOP_WORDS.has(w)) out.add(w);
    }
    return out;
}

export function jaccard(a: ReadonlySet<string>, b: ReadonlySet<string>): number {
    if (a.size === 0 && b.size === 0) return 0;
    let both = 0;
    for (const w of a) if (b.has(w)) both++;
    return both / (a.size + b.size - both);
}

export interface Repeat {
    sceneId: string;
    shotId: string;
    /** Up to three earlier prompts it repeats. */
    avoid: string[];
}

interface Known {
    words: Set<string>;
    prompt: string;
}

const isPrompted = (s: Shot) => s.footage === "ai-image" && s.visualPrompt.trim() !== "";
const locOf = (s: Shot) => (typeof s.loc === "string" ? s.loc : "");

/**
 * The batch's shots whose prompt overlaps (Jaccard ≥ 0.6) an earlier prompt at the same location: prompts of scenes
 * outside the batch, then the batch's own earlier shots. Prompts are indexed by location so each is compared only
 * with its neighbours.
 */
export function findRepeats(allScenes: readonly Scene[], batch: readonly Scene[]): Repeat[] {
    const inBatch = new Set(batch.map((s) => s.id));
    const byLoc = new Map<string, Known[]>();
    const add = (shot: Shot) => {
        const list = byLoc.get(locOf(shot)) ?? [];
        list.push({ words: contentWords(shot.visualPrompt), prompt: shot.visualPrompt });
        byLoc.set(locOf(shot), list);
    };
    for (const scene of allScenes)
        if (!inBatch.has(scene.id)) for (const s of scene.shots ?? []) if (isPrompted(s)) add(s);
    const out: Repeat[] = [];
    for (const scene of batch) {
        for (const shot of scene.shots ?? []) {
            if (!isPrompted(shot)) continue;
            const words = contentWords(shot.visualPrompt);
            const avoid = (byLoc.get(locOf(shot)) ?? [])
                .filter((k) => jaccard(words, k.words) >= 0.6)
                .map((k) => k.prompt);
            if (avoid.length > 0) out.push({ sceneId: scene.id, shotId: shot.id, avoid: avoid.slice(0, 3) });
            add(shot);
        }
    }
    return out;
}

export interface RevisedShot {
    visualPrompt?: string;
    loc?: string;
}

export interface ReplanDeps {
    reviseShots(req: Record<string, unknown>): Promise<unknown>;
    /** The words a shot is on, if known. */
    shotWords(scene: Scene, shot: Shot): string | undefined;
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/**
 * Sends repeating shots to be re-planned in batches of ten; a failed batch changes nothing. Answers the scenes with
 * new prompts (each scene's prompt following its first shot) and the note.
 */
export async function replanRepeats(
    scenes: readonly Scene[],
    project: Project,
    bible: string,
    cast: readonly { name: string; description: string }[],
    imageStyle: string,
    deps: ReplanDeps,
    allScenes: readonly Scene[] = project.scenes,
): Promise<{ scenes: Scene[]; notes: string[] }> {
    const repeats = findRepeats(
        allScenes.map((s) => scenes.find((b) => b.id === s.id) ?? s),
        scenes,
    );
    const byId = new Map(scenes.map((s) => [s.id, s]));
    let changed = 0;
    for (let i = 0; i < repeats.length; i += 10) {
        const group = repeats.slice(i, i + 10);
        const items = group.map((r) => {
            const scene = byId.get(r.sceneId)!;
            const shot = scene.shots!.find((s) => s.id === r.shotId)!;
            return {
                footage: shot.footage,
                words: deps.shotWords(scene, shot) || scene.narration,
                narration: scene.narration,
                avoid: r.avoid,
            };
        });
        let answer: unknown;
        try {
            answer = await deps.reviseShots({
                provider: project.llm.provider,
                model: project.llm.model,
                imageStyle,
                bible: bible || undefined,
                cast,
                items,
            });
        } catch {
            continue;
        }
        if (!Array.isArray(answer)) continue;
        group.forEach((r, k) => {
            const a = answer[k] as RevisedShot | null | undefined;
            const prompt = typeof a?.visualPrompt === "string" ? a.visualPrompt.trim() : "";
            if (!prompt) return;
            const scene = byId.get(r.sceneId)!;
            const shots = scene.shots!.map((s) => {
                if (s.id !== r.shotId) return s;
                const next: Shot = { ...s, visualPrompt: prompt };
                if (typeof a!.loc === "string" && a!.loc) next.loc = a!.loc;
                else delete next.loc;
                return next;
            });
            byId.set(r.sceneId, { ...scene, shots, visualPrompt: shots[0]!.visualPrompt });
            changed++;
        });
    }
    return {
        scenes: scenes.map((s) => byId.get(s.id)!),
        notes: changed > 0 ? [`${plural(changed, "near-duplicate shot", "near-duplicate shots")} re-planned.`] : [],
    };
}

// ---- stick-figure runs ------------------------------------------------------------------------------------------

const PICTURE_KINDS = ["ai-image", "stock-image", "stock-video"];

/**
 * A scene holding a stick-figure shot right after another such scene has its stick-figure shots made into the first
 * picture kind the palette allows, with a new camera move and no figure data.
 */
export function varyFigureRuns(
    scenes: readonly Scene[],
    palette: readonly string[],
    random: () => number,
): { scenes: Scene[]; changed: number } {
    const kind = PICTURE_KINDS.find((k) => palette.includes(k));
    const hasFigures = (s: Scene | undefined) => !!s?.shots?.some((x) => x.footage === "figures");
    if (!kind) return { scenes: [...scenes], changed: 0 };
    let changed = 0;
    const out = scenes.map((scene, i) => {
        if (i === 0 || !hasFigures(scene) || !hasFigures(scenes[i - 1])) return scene;
        const shots = scene.shots!.map((s) => {
            if (s.footage !== "figures") return s;
            changed++;
            const { figures: _figures, visual: _visual, cardClip: _clip, ...rest } = s;
            return { ...rest, footage: kind, animation: { kenBurns: randomCameraMove(random, s.animation?.kenBurns) } };
        });
        return { ...scene, shots };
    });
    return { scenes: out, changed };
}

// ---- notes ------------------------------------------------------------------------------------------------------

export interface DirectorStats {
    calls?: number;
    batch?: number;
    parallel?: number;
    usage?: { promptTokens?: number; cachedTokens?: number };
    retried?: number;
}

/** "Director: 3 requests, 8 scenes each, 2 at once; 40% of 12,000 prompt tokens came from the provider's cache." */
export function directorUsageNote(stats: DirectorStats | undefined): string | undefined {
    const prompt = stats?.usage?.promptTokens ?? 0;
    if (!stats || !(prompt > 0)) return undefined;
    const cached = stats.usage?.cachedTokens ?? 0;
    const at = (stats.parallel ?? 1) > 1 ? `, ${stats.parallel} at once` : "";
    const pct = Math.round((cached / prompt) * 100);
    return `Director: ${stats.calls ?? 0} ${stats.calls === 1 ? "request" : "requests"}, ${stats.batch ?? 0} scenes each${at}; ${pct}% of ${prompt.toLocaleString("en-US")} prompt tokens came from the provider's cache.`;
}

/** The last three shots of the nearest earlier scene with shots, one line each, for the director's context. */
export function recentShotLines(scenes: readonly Scene[], beforeIndex: number): string[] {
    for (let i = beforeIndex - 1; i >= 0; i--) {
        const shots = scenes[i]!.shots ?? [];
        if (shots.length === 0) continue;
        return shots.slice(-3).map((s) => {
            const place = typeof s.loc === "string" && s.loc ? ` @${s.loc}` : "";
            return `- scene ${i + 1} [${s.footage}${place}] ${splitWords(s.visualPrompt).slice(0, 20).join(" ")}`;
        });
    }
    return [];
}

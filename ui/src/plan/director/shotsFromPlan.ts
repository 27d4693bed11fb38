// Turning the shots the director planned for a scene into the project's shots: kinds the project does not allow
// are dropped, drawn graphics are checked against the narration through the registry, overlong or unspoken cards are
// thrown out, camera moves and transitions are set, picture prompts are cleaned, shots are placed on the scene's
// words, and long pictures are split so that no still holds longer than the pacing allows.

import { cardFromDirector, cardWordsSaid } from "../../draw/card/cardPlan";
import { anchorsValid, weightsFromAnchors } from "../../project/anchors";
import { splitPoints } from "../../project/splits";
import {
    DEFAULT_PALETTE,
    estimateNarrationMs,
    newShot,
    splitWords,
    type CameraMove,
    type Clock,
    type Project,
    type Scene,
    type Shot,
} from "../../project/document";
import { repairAnchors } from "../../project/splits";
import { sceneLength, shotLimits, wordStarts } from "../../project/timing";
import { moveForMotionWord, randomCameraMove } from "../../tables/camera";
import type { PlannedShot } from "../fallbackCards";
import { GRAPHIC_FOOTAGE, graphicFootage, type GraphicFootage } from "../graphicsRegistry";

export type { PlannedShot };

export const FRAMING_PHRASES = [
    "a wide establishing shot of the whole setting",
    "an extreme close-up on one telling detail",
    "a low-angle view from one side",
    "a high view looking down on the scene",
];

export const PLANNED_TRANSITIONS = ["none", "fade", "slide", "slide-right", "rise", "zoom"];

/** The footage kinds a project allows; an empty palette means the three picture kinds. */
export function paletteOf(project: Pick<Project, "director">): string[] {
    const p = project.director?.palette;
    return Array.isArray(p) && p.length > 0 ? p : [...DEFAULT_PALETTE];
}

/** A card or footage the app draws itself: never split, never filled by a picture service. */
export function isDrawn(shot: Pick<Shot, "footage">, registry: readonly GraphicFootage[] = GRAPHIC_FOOTAGE): boolean {
    return shot.footage === "motion-graphic" || graphicFootage(shot.footage, registry) !== undefined;
}

/** A scene's length for planning: its take (or set length) when it has one, else the estimate from its words. */
export function planLength(scene: Scene): number {
    if (scene.audio || typeof scene.durationMs === "number") return sceneLength(scene);
    return Math.max(300, estimateNarrationMs(scene.narration));
}

// ---- prompt cleaning --------------------------------------------------------------------------------------------

const LEAD_IN = String.raw`(?:with the words|with the word|which reads|that reads|titled|reading|saying|asking|labelled|labeled|captioned|marked)`;
const QUOTE = String.raw`(?:"[^"\n]{2,80}"|\u201c[^\u201d\n]{2,80}\u201d|'[^'\n]{2,80}'|\u2018[^\u2019\n]{2,80}\u2019)`;
const QUOTED = new RegExp(String.raw`\s*\b${LEAD_IN}\s*:?\s*${QUOTE}`, "giu");

/** The prompt without quoted text and its lead-in, unless fewer than three words would be left. */
export function stripQuotedText(prompt: string): string {
    const out = prompt
        .replace(QUOTED, "")
        .replace(/\s+([,.;:!?])/g, "$1")
        .replace(/\s{2,}/g, " ")
        .trim();
    return splitWords(out).length < 3 ? prompt : out;
}

/** The prompt with the era added, unless it already names the era's year or decade. */
export function withEra(prompt: string, era: string | undefined): string {
    if (!era) return prompt;
    const year = /\b(1\d{3}|20[01]\d)/.exec(era)?.[1];
    if (year && (prompt.includes(year) || prompt.includes(year.slice(0, 3) + "0s"))) return prompt;
    return `${prompt.replace(/[.\s]+$/, "")}, ${era}`;
}

// ---- one scene --------------------------------------------------------------------------------------------------

export interface ShotsContext {
    clock: Clock;
    /** Prepared data of the registry entries that load some before checking. */
    prepared?: ReadonlyMap<GraphicFootage, unknown>;
    registry?: readonly GraphicFootage[];
}

const cardWords = (p: PlannedShot) => splitWords(p.visualPrompt ?? "").length;
const isListCard = (p: PlannedShot) =>
    (p.template === "list" || p.template === "flow") && (p.items ?? []).filter((i) => i.trim()).length >= 2;

/** The project characters the planned bible ids stand for. */
function charactersFor(project: Project, ids: readonly string[] | undefined): string[] | undefined {
    if (!project.consistency || !ids || ids.length === 0) return undefined;
    const cast = (project.cast ?? []) as { id: string; bibleId?: string }[];
    const found = cast.filter((c) => c.bibleId && ids.includes(c.bibleId)).map((c) => c.id);
    return found.length > 0 ? found : undefined;
}

/** The scene's new shots from the director's plan; empty when nothing survives. */
export function shotsFromPlan(
    planned: readonly PlannedShot[],
    scene: Scene,
    project: Project,
    shotCount: number,
    era: string | undefined,
    ctx: ShotsContext,
): Shot[] {
    const registry = ctx.registry ?? GRAPHIC_FOOTAGE;
    const palette = paletteOf(project);
    const d = project.director;
    const firstOfVideo = scene.index === 0;
    const kept = planned
        .filter((p) => p && typeof p.footage === "string" && palette.includes(p.footage))
        .map((p) => {
            const entry = graphicFootage(p.footage, registry);
            return entry ? entry.check(p, scene, ctx.prepared?.get(entry)) : p;
        })
        .filter((p) => p.footage !== "motion-graphic" || isListCard(p) || cardWords(p) <= 12)
        .filter((p) => p.footage !== "motion-graphic" || cardWordsSaid(p, scene.narration));

    const random = ctx.clock.random;
    let previous: CameraMove | undefined;
    let shots: Shot[] = kept.slice(0, Math.max(0, shotCount)).map((p, k) => {
        const move =
            d.directMotion !== false && typeof p.motion === "string"
                ? moveForMotionWord(p.motion, random, previous, p.footage === "stock-video")
                : randomCameraMove(random, previous);
        previous = move;
        let transition: string | undefined =
            d.directTransitions !== false &&
            typeof p.transition === "string" &&
            PLANNED_TRANSITIONS.includes(p.transition)
                ? p.transition
                : undefined;
        if (firstOfVideo && k === 0) transition = "none";
        let prompt = typeof p.visualPrompt === "string" ? p.visualPrompt.trim() : "";
        if (p.footage === "ai-image") prompt = withEra(stripQuotedText(prompt), era);
        const weight = typeof p.weight === "number" && Number.isFinite(p.weight) && p.weight > 0 ? p.weight : 1;
        let shot = newShot({ footage: p.footage, prompt, weight, move, transition, cardKind: p.template }, ctx.clock);
        if (typeof p.fromWord === "number" && Number.isFinite(p.fromWord)) shot.fromWord = p.fromWord;
        if (p.footage === "ai-image" && typeof p.loc === "string" && p.loc) shot.loc = p.loc;
        const characterIds = charactersFor(project, p.cast);
        if (characterIds) shot.characterIds = characterIds;
        const entry = graphicFootage(p.footage, registry);
        if (entry) shot = entry.adopt(p, shot);
        if (p.footage === "motion-graphic") {
            const hasBackdrop = !!project.cardBackdrop && project.cardBackdrop !== "plain";
            Object.assign(shot, cardFromDirector(p, scene.narration, hasBackdrop));
        }
        return shot;
    });
    if (shots.length === 0) return [];

    const wordCount = splitWords(scene.narration).length;
    if (!anchorsValid(shots, wordCount)) shots = shots.map(withoutAnchor);
    // Data shots start where their data is said; cards that only repeat a chart beside them and shots that would
    // cut into spoken data move or go.
    shots = repairAnchors(shots, scene.narration, wordStarts(scene, planLength(scene)));
    if (shots.length === 0) return [];
    shots = splitLongPictures(shots, scene, project, shotCount, registry, ctx.clock);
    if (firstOfVideo && shots[0]!.transition !== "none") shots[0] = { ...shots[0]!, transition: "none" };
    return shots;
}

function withoutAnchor(s: Shot): Shot {
    const copy = { ...s };
    delete copy.fromWord;
    return copy;
}

// ---- splitting long pictures ------------------------------------------------------------------------------------

interface Span {
    start: number;
    length: number;
    /** Word range [from, to), known only with anchors. */
    from?: number;
    to?: number;
    words: number;
}

function spansOf(shots: readonly Shot[], L: number, wordCount: number, starts: readonly number[]): Span[] {
    if (anchorsValid(shots, wordCount)) {
        return shots.map((s, k) => {
            const from = s.fromWord!;
            const to = k + 1 < shots.length ? shots[k + 1]!.fromWord! : wordCount;
            const start = k === 0 ? 0 : (starts[from] ?? 0);
            const end = k + 1 < shots.length ? (starts[to] ?? L) : L;
            return { start, length: end - start, from, to, words: to - from };
        });
    }
    const total = shots.reduce((a, s) => a + s.weight, 0) || 1;
    let t = 0;
    return shots.map((s) => {
        const length = (L * s.weight) / total;
        const span = { start: t, length, words: Math.round((wordCount * s.weight) / total) };
        t += length;
        return span;
    });
}

const FRAMED = /^(.*?)(?: \(this time as [^()]*\))+$/s;

/** The prompt as planned: without the framing phrases earlier splits added to it. */
export function plannedPrompt(prompt: string): string {
    const m = FRAMED.exec(prompt);
    return m && FRAMING_PHRASES.some((f) => prompt.endsWith(`(this time as ${f})`)) ? m[1]! : prompt;
}

function splitLongPictures(
    input: Shot[],
    scene: Scene,
    project: Project,
    shotCount: number,
    registry: readonly GraphicFootage[],
    clock: Clock,
): Shot[] {
    let shots = input;
    const L = planLength(scene);
    const words = splitWords(scene.narration);
    const starts = wordStarts(scene, L);
    const timed = words.map((word, i) => ({ word, startMs: starts[i] ?? 0 }));
    const pictureMax = shotLimits({ ...project, sourceMode: "ai-director" }).pictureMax;
    // How many framed parts each planned prompt has already, so the phrases go on cycling from there.
    const uses = new Map<string, number>();
    for (const s of input) {
        const planned = plannedPrompt(s.visualPrompt);
        if (planned !== s.visualPrompt) uses.set(planned, (uses.get(planned) ?? 0) + 1);
    }
    // Shots that cannot be cut in two leave the candidates, so the loop always ends.
    const unsplittable = new Set<string>();
    for (;;) {
        const nonDrawn = shots.filter((s) => !isDrawn(s, registry)).length;
        if (nonDrawn >= shotCount) break;
        const spans = spansOf(shots, L, words.length, starts);
        let best = -1;
        shots.forEach((s, k) => {
            if (isDrawn(s, registry) || unsplittable.has(s.id) || spans[k]!.length <= pictureMax) return;
            if (best < 0 || spans[k]!.length > spans[best]!.length) best = k;
        });
        if (best < 0) break;
        const span = spans[best]!;
        const parts = Math.min(Math.max(2, Math.ceil(span.length / pictureMax)), shotCount - nonDrawn + 1, span.words);
        const original = shots[best]!;
        // With word positions known, each cut goes to the word nearest its even share of the shot's time, preferring
        // a break in the sentence; no such word leaves the shot whole.
        const cuts =
            parts >= 2 && span.from !== undefined && span.to !== undefined
                ? splitPoints(timed, span.start, span.start + span.length, parts)
                : [];
        if (parts < 2 || cuts === undefined) {
            unsplittable.add(original.id);
            continue;
        }
        let move = original.animation?.kenBurns;
        const added: Shot[] = [];
        // The phrases cycle per planned prompt, so a part split again gets the next phrase instead of a second one.
        const planned = plannedPrompt(original.visualPrompt);
        const used = uses.get(planned) ?? 0;
        for (let i = 1; i < parts; i++) {
            move = randomCameraMove(clock.random, move);
            const phrase = FRAMING_PHRASES[(used + i - 1) % FRAMING_PHRASES.length]!;
            const prompt =
                original.footage === "ai-image" ? `${planned} (this time as ${phrase})` : original.visualPrompt;
            const shot = newShot(
                { footage: original.footage, prompt, weight: original.weight / parts, move, transition: "none" },
                clock,
            );
            if (original.loc !== undefined) shot.loc = original.loc;
            if (original.characterIds) shot.characterIds = [...original.characterIds];
            added.push(shot);
        }
        uses.set(planned, used + parts - 1);
        const head: Shot = { ...original, weight: original.weight / parts };
        cuts.forEach((at, i) => (added[i]!.fromWord = at));
        shots = [...shots.slice(0, best), head, ...added, ...shots.slice(best + 1)];
        if (anchorsValid(shots, words.length)) {
            const weights = weightsFromAnchors(shots, starts, L);
            shots = shots.map((s, k) => ({ ...s, weight: weights[k]! }));
        }
    }
    return shots;
}

// Looking at the pictures: every plain picture shot whose things are not known yet gets them, from its prompt when
// the prompt places two things or more, else from the vision command in batches of 10. Each batch is written as it
// comes back, and only onto shots that still show the picture that was looked at.

import type { Project, Scene, Shot, VisualAsset } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { sceneSpans } from "../../project/shotSpans";
import { isPlainPicture, THINGS_VERSION, type Thing } from "../../project/things";
import { patchShot } from "../../project/shotPatch";
import { thingsFromPrompt } from "./promptThings";

export const VISION_BATCH = 10;

/** What looking at the pictures needs from outside. */
export interface LookDeps {
    /** The open project, as it stands now. */
    project(): Project | undefined;
    /** Changes the open project when it is the given one. */
    edit(projectId: string, fn: (p: Project) => Project): void;
    /** The vision command: {req: {items, prefer, model}}. */
    findThings(items: VisionItem[], prefer: string | undefined, model: string | undefined): Promise<unknown>;
}

export interface VisionItem {
    id: string;
    path: string;
    line: string;
    prompt: string;
}

export interface LookResult {
    looked: number;
    fromPrompt: number;
    provider?: string;
    missed: number;
    error?: string;
}

interface Wanted {
    sceneId: string;
    shotId: string;
    path: string;
    item: VisionItem;
    prompt?: Thing[];
}

/** Whether a visual's things must be found (again): none yet, or boxes of an outdated finder. */
function needsLooking(shot: Shot): boolean {
    const v = shot.visual!;
    if (!Array.isArray(v.things)) return true;
    return v.thingsBy === "groq" && (typeof v.thingsVer === "number" ? v.thingsVer : 0) < THINGS_VERSION;
}

function wanted(project: Project, only?: { sceneId: string; shotId: string }): Wanted[] {
    const out: Wanted[] = [];
    project.scenes.forEach((scene, i) => {
        for (const span of sceneSpans(project, scene, i, 0)) {
            const shot = span.shot;
            if (only && (scene.id !== only.sceneId || shot.id !== only.shotId)) continue;
            if (!isPlainPicture(scene, shot) || (!only && !needsLooking(shot))) continue;
            const fromPrompt = shot.footage === "ai-image" ? thingsFromPrompt(shot.visualPrompt ?? "") : [];
            out.push({
                sceneId: scene.id,
                shotId: shot.id,
                path: shot.visual!.path,
                item: {
                    id: `${scene.id}/${shot.id}`,
                    path: shot.visual!.path,
                    line: span.words.join(" "),
                    prompt: shot.visualPrompt ?? "",
                },
                prompt: fromPrompt.length > 0 ? fromPrompt : undefined,
            });
        }
    });
    return out;
}

/** What looking at one shot's picture gave: the service that answered, or nothing found. */
export interface ShotLook {
    provider?: string;
    /** Whether things were written onto the shot. */
    found: boolean;
}

/**
 * Looks at one shot's picture with the vision command (again, when it was looked at before) and writes the things
 * found onto it, when it still shows that picture. A failed or empty answer leaves the shot as it was.
 */
export async function findThingsInShot(deps: LookDeps, sceneId: string, shotId: string): Promise<ShotLook> {
    const start = deps.project();
    const w = start && wanted(start, { sceneId, shotId })[0];
    if (!start || !w) return { found: false };
    const vision = start.vision;
    const prefer = vision?.provider && vision.provider !== "auto" ? vision.provider : undefined;
    const answer = ((await deps.findThings([w.item], prefer, vision?.model || undefined)) ?? {}) as Answer;
    const provider = typeof answer.provider === "string" ? answer.provider : "";
    const result = (Array.isArray(answer.results) ? answer.results : []).find(
        (r) => (r as { id?: unknown } | null)?.id === w.item.id,
    ) as { things?: unknown; width?: unknown; height?: unknown } | undefined;
    if (!result || !Array.isArray(result.things)) return { provider: provider || undefined, found: false };
    const size = pictureSize(result);
    deps.edit(start.id, (p) => writeThings(p, [{ w, things: result.things as unknown[], by: provider, size }]));
    return { provider: provider || undefined, found: true };
}

/** The shot of a scene by id, its own or the scene's one implicit shot. */
function shotOf(project: Project, scene: Scene, shotId: string): Shot | undefined {
    return sceneShots(scene, project.sourceMode).find((s) => s.id === shotId);
}

/** Writes found things onto shots whose visual still has the path that was looked at. */
function writeThings(
    p: Project,
    found: { w: Wanted; things: unknown[]; by: string; size?: [number, number] }[],
): Project {
    let next = p;
    for (const f of found) {
        const scene = next.scenes.find((s) => s.id === f.w.sceneId);
        const shot = scene && shotOf(next, scene, f.w.shotId);
        if (!shot?.visual || shot.visual.path !== f.w.path) continue;
        const visual: VisualAsset = { ...shot.visual, things: f.things, thingsBy: f.by, thingsVer: THINGS_VERSION };
        if (f.size) visual.size = f.size;
        next = patchShot(next, f.w.sceneId, f.w.shotId, { visual });
    }
    return next;
}

interface Answer {
    provider?: unknown;
    results?: unknown;
    missed?: unknown;
}

/** The picture's size in an answer, when it gives one. */
function pictureSize(o: { width?: unknown; height?: unknown }): [number, number] | undefined {
    return typeof o.width === "number" && typeof o.height === "number" && o.width > 0 && o.height > 0
        ? [o.width, o.height]
        : undefined;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/**
 * Finds the things in every picture that needs it; reports (done, total) after each batch and stops when `live`
 * says so. A failed batch stops the search; the shots answered before it keep their things.
 */
export async function findThingsInPictures(
    deps: LookDeps,
    progress: (done: number, total: number) => void = () => undefined,
    live: () => boolean = () => true,
): Promise<LookResult> {
    const start = deps.project();
    const out: LookResult = { looked: 0, fromPrompt: 0, missed: 0 };
    if (!start) return out;
    const list = wanted(start);
    const placed = list.filter((w) => w.prompt);
    if (placed.length > 0) {
        deps.edit(start.id, (p) =>
            writeThings(
                p,
                placed.map((w) => ({ w, things: w.prompt!, by: "prompt" })),
            ),
        );
        out.fromPrompt = placed.length;
    }
    const ask = list.filter((w) => !w.prompt);
    const vision = start.vision;
    const prefer = vision?.provider && vision.provider !== "auto" ? vision.provider : undefined;
    const model = vision?.model || undefined;
    let done = 0;
    for (let i = 0; i < ask.length; i += VISION_BATCH) {
        if (!live()) break;
        const batch = ask.slice(i, i + VISION_BATCH);
        let answer: Answer;
        try {
            answer = ((await deps.findThings(
                batch.map((w) => w.item),
                prefer,
                model,
            )) ?? {}) as Answer;
        } catch (e) {
            out.error = errorText(e);
            break;
        }
        const provider = typeof answer.provider === "string" ? answer.provider : "";
        if (provider) out.provider = provider;
        const byId = new Map(batch.map((w) => [w.item.id, w]));
        const found = (Array.isArray(answer.results) ? answer.results : []).flatMap((r) => {
            const o = r as { id?: unknown; things?: unknown; width?: unknown; height?: unknown };
            const w = typeof o?.id === "string" ? byId.get(o.id) : undefined;
            if (!w) return [];
            return [{ w, things: Array.isArray(o.things) ? o.things : [], by: provider, size: pictureSize(o) }];
        });
        if (found.length > 0) deps.edit(start.id, (p) => writeThings(p, found));
        out.looked += found.length;
        out.missed += Array.isArray(answer.missed) ? answer.missed.length : 0;
        done += batch.length;
        progress(done, ask.length);
    }
    return out;
}

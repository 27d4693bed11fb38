// The kinds of drawn clips, one row each: which items need a clip and the inputs it is drawn from
// (whose key says whether a stored record is current), where the record lives and how it is
// written, the files the native side keeps, the stored files the missing-file sweep checks, how a
// frame is painted, and what the render request reads from the current records. The job list, the
// runner, the sweep and the render request's drawn sources walk this table; none of them names a
// kind. Cards are the first row; drawn footage (charts, timelines...) the second; then whiteboard boards and
// the host.
import type { DrawnClip, Project, Scene, Shot, VisualAsset } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import { ATMOS_ROW, type AtmosOverlay } from "../atmos/atmosClip";
import { BOARD_ROW } from "../board/boardClip";
import type { Ctx2D } from "../canvas";
import { cardKey, cardSpec, previousPicture, spokenInShot, type CardContext, type CardSpec } from "../card/cardInputs";
import { cardFaces, drawCardFrame, prepareCardAssets, type CardAssets } from "../card/drawCardFrame";
import type { FaceRequest } from "../fonts/loadFaces";
import { hostRow, type HostOverlay } from "../host/hostClip";
import { MARKS_ROW } from "../marks/markClip";
import type { AvatarVoice } from "../host/hostVoice";
import {
    GRAPHIC_DRAWERS,
    planGraphic,
    screenSig,
    withFigurePictures,
    type FigurePictures,
    type GraphicPlan,
} from "./graphicClip";
import { shotMediaId } from "./streamClip";
import { drawHook, hookFaces, loadHookPictures, type HookPictures } from "../hooks/drawHook";
import { HOOK_CLIP_MS, hookInputs, hookKey, hookMediaId, hookPlace, type HookInputs } from "../hooks/hookInputs";
import { drawTreatment } from "../treatments/drawTreatment";
import { loadTreatment, loadTreatmentFonts, type TreatmentState } from "../treatments/loadTreatment";
import {
    treatmentInputs,
    treatmentKey,
    treatmentMediaId,
    treatmentPlaces,
    type TreatmentInputs,
} from "../treatments/treatmentInputs";
import { treatmentAsDrawn } from "../../readers/treatmentRules";
import {
    drawnWipesUsed,
    paintWipe,
    wipeFormat,
    wipeInputs,
    wipeKey,
    wipeKindOfKey,
    wipeMediaId,
    wipeRecords,
    type WipeInputs,
} from "../wipes/wipeClip";

/** An item that needs a clip: its scene and shot, its length and what else its inputs are made from. */
export interface ClipPlace {
    scene: Scene;
    shot?: Shot;
    durMs: number;
    context?: unknown;
    /** Scene and shot position, for the drawing order (shots of a scene before its scene-wide clips). */
    at: readonly [number, number];
}

/** One clip of the job list, marked drawn when its stored record is current. */
export interface ClipJob extends ClipPlace {
    kind: string;
    drawn: boolean;
}

/** A change of the open project that stores or clears a record: on a shot, on a scene, or on the project. */
export interface RecordWrite {
    sceneId?: string;
    shotId?: string;
    /** A map on the project the patch is merged into, for records kept there by key (a field given as undefined is removed). */
    into?: string;
    /** An entry (by id) of a list field of the shot or scene the patch is merged into, for records kept on entries. */
    entry?: { field: string; id: string };
    patch: Record<string, unknown>;
}

/**
 * The fields an entry write changes on its item as the project stands now: the list with the patch merged into the
 * entry (a field given as undefined is removed); none when the item or the entry is gone.
 */
export function entryPatch(project: Project, write: RecordWrite): Record<string, unknown> | undefined {
    if (!write.entry) return undefined;
    const scene = project.scenes.find((s) => s.id === write.sceneId);
    const item = scene?.shots?.length ? scene.shots.find((s) => s.id === write.shotId) : scene;
    const list = item?.[write.entry.field];
    if (!Array.isArray(list)) return undefined;
    const at = list.findIndex((e) => (e as { id?: unknown } | null)?.id === write.entry!.id);
    if (at < 0) return undefined;
    const next = { ...(list[at] as Record<string, unknown>) };
    for (const [k, v] of Object.entries(write.patch)) {
        if (v === undefined) delete next[k];
        else next[k] = v;
    }
    const out = list.slice();
    out[at] = next;
    return { [write.entry.field]: out };
}

/** A stored record as the missing-file sweep sees it: its files and the write that clears it. */
export interface StoredClip {
    /** The scene it belongs to; none for clips of the whole project. */
    sceneId?: string;
    paths: string[];
    clear: RecordWrite;
}

/** What painting needs from the page: the faces loaded, and pictures. */
export interface PaintDeps {
    loadFaces: (faces: readonly FaceRequest[]) => Promise<void>;
    /** A picture at about w × h; with atMs, the still of a video at that time. */
    loadPicture: (path: string, w: number, h: number, atMs?: number) => Promise<ImageBitmap>;
    /** The native reader of a host's voice (absent outside the desktop application). */
    avatarVoice?: AvatarVoice;
    /** A warning for the developer console. */
    warn?: (message: string) => void;
    /** An information line for the application's log. */
    logInfo?: (message: string) => void;
    /**
     * Makes the pictures a figures shot's substitute objects ask for (the paths and failure marks are stored on the
     * open project) and loads them as ink cut-outs: the shot as updated, and the pictures by object name. Absent
     * outside the desktop application, where the substitutes are left out.
     */
    figurePictures?: FigurePictures;
    /** Stores a clip's sound track (WAV bytes) under a media id, keeping the previous file; answers its path. */
    storeSound?: (projectId: string, mediaId: string, wav: ArrayBuffer, keep?: string) => Promise<string>;
    /** Frames per second of the clips being drawn. */
    fps?: number;
}

/** Size, length and frame format of a clip. */
export interface ClipFormat {
    width: number;
    height: number;
    clipMs: number;
    frames?: number;
    jpeg?: boolean;
    alpha?: boolean;
}

/** The drawn parts the render request reads; its other sources come from elsewhere. */
export interface DrawnSources {
    /** Whether a drawn clip is up to date for what it shows. */
    isCurrent?: (clip: DrawnClip, owner: Shot | Scene) => boolean;
    /** The current drawn clip of a wipe kind. */
    wipeClip?: (kind: string) => string | undefined;
    /** The drawn marks laid over a shot's picture (fractions of the frame; times from the shot's start). */
    marks?: (shot: Shot) => { path: string; x: number; y: number; w: number; startMs: number; untilMs: number }[];
    /** The atmosphere loop laid over a shot's picture. */
    atmosphere?: (shot: Shot) => AtmosOverlay | undefined;
    /** The current host clips laid over a window of the video (its times on the whole video). */
    hostOverlays?: (window: { startMs: number; endMs: number }) => HostOverlay[];
}

export interface ClipKindRow<Spec = unknown, Assets = unknown> {
    kind: string;
    /** The items of the project that need a clip of this kind. */
    places(project: Project): ClipPlace[];
    /** The inputs a clip is drawn from; their key is stored with the clip. */
    inputs(project: Project, place: ClipPlace): Spec;
    key(spec: Spec): string;
    /** The record a clip of this kind keeps on its item. */
    record(scene: Scene, shot: Shot | undefined): DrawnClip | undefined;
    /** The write that stores a new record on the item (or clears it when there is none). */
    write(scene: Scene, shot: Shot | undefined, record: DrawnClip | undefined): RecordWrite;
    /** The media id the clip is stored under. */
    mediaId(scene: Scene, shot: Shot | undefined): string;
    /** Paths the native side keeps while it stores the new clip. */
    keep(scene: Scene, shot: Shot | undefined): string[];
    /** Every stored record of this kind, for the missing-file sweep. */
    stored(project: Project): StoredClip[];
    /** Size, length and frame format, once the painter's assets are prepared. */
    format(spec: Spec, assets: Assets): ClipFormat;
    /** Loads what the painter needs (faces, pictures, scratch canvases). */
    prepare(deps: PaintDeps, spec: Spec): Promise<Assets>;
    /** Paints the whole frame at tMs since the clip start; the same arguments always give the same frame. */
    paint(ctx: Ctx2D, spec: Spec, tMs: number, assets: Assets): void;
    /** What the render request reads from the current records of this kind (and the project they belong to). */
    sources(current: readonly DrawnClip[], project: Project): DrawnSources;
    /** Warning when a clip of this kind could not be drawn; n is the scene number of the place. */
    warning(n: number, place: ClipPlace): string;
    /** A step after the clip is stored that completes its record (a sound track, what the render lays over it). */
    finish?(deps: PaintDeps, project: Project, place: ClipPlace, assets: Assets, record: DrawnClip): Promise<DrawnClip>;
    /** Whether a record whose key is current still lacks something the project asks for; absent: it lacks nothing. */
    lacks?(project: Project, record: DrawnClip): boolean;
}

/** The distinct paths that are set. */
export const uniquePaths = (paths: (string | undefined)[]): string[] => [
    ...new Set(paths.filter((p): p is string => !!p)),
];

/** The check that a clip is one of the given current records (same file, same key). */
export function currentAmong(records: readonly DrawnClip[]): (clip: DrawnClip) => boolean {
    const keys = new Map(records.map((r) => [r.path, r.key]));
    return (clip) => !!clip.path && keys.has(clip.path) && keys.get(clip.path) === clip.key;
}

/** The records a shot field holds across the project, each cleared by writing nothing into the field. */
export function shotRecords(project: Project, field: string): StoredClip[] {
    return project.scenes.flatMap((scene) =>
        (scene.shots ?? []).flatMap((shot) => {
            const record = shot[field] as DrawnClip | undefined;
            if (!record?.path) return [];
            return [
                {
                    sceneId: scene.id,
                    paths: [record.path],
                    clear: { sceneId: scene.id, shotId: shot.id, patch: { [field]: undefined } },
                },
            ];
        }),
    );
}

/** The card context of a shot: its spoken words and the picture behind a "footage" backdrop. */
export function cardContext(
    project: Project,
    sceneIndex: number,
    shotIndex: number,
    startMs: number,
    durMs: number,
): CardContext {
    const scene = project.scenes[sceneIndex]!;
    return {
        spoken: spokenInShot(scene.words ?? [], startMs, startMs + durMs),
        previousPicture: previousPicture(project.scenes, sceneIndex, shotIndex),
    };
}

const CARD: ClipKindRow<CardSpec, CardAssets> = {
    kind: "card",
    places: (project) =>
        project.scenes.flatMap((scene, sceneIndex) =>
            sceneSpans(project, scene, sceneIndex, 0)
                .filter((span) => span.shot.footage === "motion-graphic")
                .map(({ shot, shotIndex, startMs, durationMs }) => ({
                    scene,
                    shot,
                    durMs: durationMs,
                    context: cardContext(project, sceneIndex, shotIndex, startMs, durationMs),
                    at: [sceneIndex, shotIndex] as const,
                })),
        ),
    inputs: (project, place) => cardSpec(project, place.shot!, place.durMs, place.context as CardContext),
    key: cardKey,
    record: (_, shot) => shot?.cardClip,
    write: (scene, shot, record) => ({ sceneId: scene.id, shotId: shot?.id, patch: { cardClip: record } }),
    mediaId: (scene, shot) => shotMediaId(scene.id, shot?.id ?? ""),
    // The card is stored under the shot's own media id, where the shot's picture also lives:
    // both the old card and the shot's visual stay until the new clip replaces the record.
    keep: (_, shot) => uniquePaths([shot?.cardClip?.path, shot?.visual?.path]),
    stored: (project) => shotRecords(project, "cardClip"),
    format: (spec) => ({ width: spec.w, height: spec.h, clipMs: spec.clipMs }),
    prepare: async (deps, spec) => {
        await deps.loadFaces(cardFaces(spec));
        return prepareCardAssets(spec, deps.loadPicture);
    },
    paint: drawCardFrame,
    // A current card clip plays in place of the renderer's own card.
    sources: (current) => ({ isCurrent: currentAmong(current) }),
    warning: (n) => `Card for scene ${n} could not be drawn; ffmpeg will draw it.`,
};

interface GraphicInputs {
    project: Project;
    sceneId: string;
    shot: Shot;
    shotMs: number;
}

// The key of a drawn shot: the signature of the words it shows, and after "~" the signature of what it arrives with
// (timing, placement) for footage whose drawer signs that too.
const ARRIVE_MARK = "~";

/** The key a drawn shot's clip is current for. */
function graphicKey(project: Project, shot: Shot, shotMs: number): string {
    const drawer = GRAPHIC_DRAWERS.find((d) => d.footage === shot.footage);
    const arrive = drawer?.arriveSig?.(project, shot, shotMs);
    return arrive === undefined ? screenSig(shot) : `${screenSig(shot)}${ARRIVE_MARK}${arrive}`;
}

/** A drawn shot's visual as a clip record: its file, and the signatures it was drawn for. */
function graphicRecord(shot: Shot | undefined): DrawnClip | undefined {
    const visual = shot?.visual;
    if (!visual?.path || visual.source !== "graphic") return undefined;
    const words = typeof visual.screenSig === "string" ? visual.screenSig : "";
    const arrive = typeof visual.arriveSig === "string" ? `${ARRIVE_MARK}${visual.arriveSig}` : "";
    return { path: visual.path, key: words + arrive };
}

/** The visual that stores a drawn shot's clip, with the signatures of its key. */
function graphicVisual(record: DrawnClip): VisualAsset {
    const cut = record.key.indexOf(ARRIVE_MARK);
    const screen = cut < 0 ? record.key : record.key.slice(0, cut);
    const visual: VisualAsset = { kind: "video", source: "graphic", path: record.path, screenSig: screen };
    if (cut >= 0) visual.arriveSig = record.key.slice(cut + 1);
    return visual;
}

// Every shot of a footage the app draws (a chart, a timeline...) plays a clip stored as its visual,
// with the signature of the words it shows as key: a shot whose words change is drawn again.
const GRAPHIC: ClipKindRow<GraphicInputs, GraphicPlan> = {
    kind: "graphic",
    places: (project) =>
        project.scenes.flatMap((scene, sceneIndex) =>
            sceneSpans(project, scene, sceneIndex, 0)
                .filter((span) => GRAPHIC_DRAWERS.some((drawer) => drawer.footage === span.shot.footage))
                .map(({ shot, shotIndex, durationMs }) => ({
                    scene,
                    shot,
                    durMs: durationMs,
                    at: [sceneIndex, shotIndex] as const,
                })),
        ),
    inputs: (project, place) => ({ project, sceneId: place.scene.id, shot: place.shot!, shotMs: place.durMs }),
    key: (inputs) => graphicKey(inputs.project, inputs.shot, inputs.shotMs),
    record: (_, shot) => graphicRecord(shot),
    write: (scene, shot, record) => ({
        sceneId: scene.id,
        shotId: shot?.id,
        patch: { visual: record && graphicVisual(record) },
    }),
    mediaId: (scene, shot) => shotMediaId(scene.id, shot?.id ?? ""),
    keep: (_, shot) => uniquePaths([shot?.visual?.path]),
    stored: (project) =>
        project.scenes.flatMap((scene) =>
            (scene.shots ?? []).flatMap((shot) => {
                const record = graphicRecord(shot);
                if (!record) return [];
                const clear = { sceneId: scene.id, shotId: shot.id, patch: { visual: undefined } };
                return [{ sceneId: scene.id, paths: [record.path], clear }];
            }),
        ),
    // The drawer plans the clip (faces loaded, data checked) before the format is known. A figures shot first gets
    // its substitute pictures; the key then signs the shot with their paths, as it is stored.
    prepare: async (deps, inputs) => {
        const made = await withFigurePictures(deps, inputs.project, inputs.sceneId, inputs.shot);
        inputs.shot = made.shot;
        return planGraphic(deps, inputs.project, made.shot, inputs.shotMs, made.extra);
    },
    format: (_, plan) => ({ width: plan.width, height: plan.height, clipMs: plan.clipMs, jpeg: plan.jpeg }),
    paint: (ctx, _, tMs, plan) => plan.draw(ctx.canvas, tMs),
    // The visual plays as the shot's picture.
    sources: () => ({}),
    warning: (n) =>
        `The chart, map, timeline or stick figures of scene ${n} could not be drawn; its shot keeps the picture it had.`,
};

/** The wipe kind a doodle place stands for, carried on the scene of its first use with the kind's record. */
interface DoodleScene extends Scene {
    doodleKind: string;
    doodleClip?: DrawnClip;
}

// One transparent clip per drawn wipe kind for the whole video, kept on the project by kind; listed
// before every scene's clips.
const DOODLE: ClipKindRow<WipeInputs, null> = {
    kind: "doodle",
    places: (project) =>
        drawnWipesUsed(project, project.scenes).map((use, k) => ({
            scene: { ...use.scene, doodleKind: use.kind, doodleClip: wipeRecords(project)[use.kind] } as DoodleScene,
            durMs: 800,
            at: [-1, k] as const,
        })),
    inputs: (project, place) => wipeInputs(project, (place.scene as DoodleScene).doodleKind),
    key: wipeKey,
    record: (scene) => (scene as DoodleScene).doodleClip,
    write: (scene, _, record) => ({ into: "doodleClips", patch: { [(scene as DoodleScene).doodleKind]: record } }),
    mediaId: (scene) => wipeMediaId((scene as DoodleScene).doodleKind),
    keep: (scene) => uniquePaths([(scene as DoodleScene).doodleClip?.path]),
    stored: (project) =>
        Object.entries(wipeRecords(project)).map(([kind, record]) => ({
            paths: [record.path],
            clear: { into: "doodleClips", patch: { [kind]: undefined } },
        })),
    format: wipeFormat,
    prepare: async () => null,
    paint: (ctx, inputs, tMs) => paintWipe(ctx, inputs, tMs),
    // A cut with a drawn wipe lays the kind's current clip over the cut.
    sources: (current) => {
        const byKind = new Map(current.map((r) => [wipeKindOfKey(r.key), r.path]));
        return { wipeClip: (kind) => byKind.get(kind) };
    },
    warning: (_, place) =>
        `The ${(place.scene as DoodleScene).doodleKind} wipe could not be drawn; its cuts dissolve instead.`,
};

// The opening hook over the first shot of the video, stored under the shot's media id with "_hook".
const HOOK: ClipKindRow<HookInputs, HookPictures> = {
    kind: "hook",
    places: (project) => {
        const place = hookPlace(project);
        return place ? [{ ...place, durMs: HOOK_CLIP_MS, at: [0, 0] as const }] : [];
    },
    inputs: (project, place) => hookInputs(project, place.scene, place.shot!),
    key: hookKey,
    record: (_, shot) => shot?.hookClip,
    write: (scene, shot, record) => ({ sceneId: scene.id, shotId: shot?.id, patch: { hookClip: record } }),
    mediaId: (scene, shot) => hookMediaId(shotMediaId(scene.id, shot?.id ?? "")),
    keep: (_, shot) => uniquePaths([shot?.hookClip?.path]),
    stored: (project) => shotRecords(project, "hookClip"),
    format: (inputs) => ({ width: inputs.w, height: inputs.h, clipMs: inputs.clipMs }),
    prepare: async (deps, inputs) => {
        await deps.loadFaces(hookFaces(inputs));
        return loadHookPictures(inputs, deps.loadPicture);
    },
    paint: drawHook,
    // A current hook clip opens the video in place of the first picture.
    sources: (current) => ({ isCurrent: currentAmong(current) }),
    warning: () => "The opening hook could not be drawn; the video will open without it.",
};

// A photo treatment of a shot, kept as the shot's treatment clip under the shot id with "_photo".
// The clip is kept, so its pictures load strictly: a picture that fails fails the job, which stays
// pending for the next run, rather than storing a placeholder under a current key.
const TREATMENT: ClipKindRow<TreatmentInputs, TreatmentState> = {
    kind: "treatment",
    places: (project) =>
        treatmentPlaces(project).map(({ scene, shot, durMs, sceneIndex, shotIndex }) => ({
            scene,
            shot,
            durMs,
            at: [sceneIndex, shotIndex] as const,
        })),
    // A text that breaks the treatment's rules (the editor warns "It will be left off.") is left off the clip.
    inputs: (project, place) =>
        treatmentInputs(project, treatmentAsDrawn(project, place.scene, place.shot!), place.durMs),
    key: treatmentKey,
    record: (_, shot) => shot?.treatmentClip,
    write: (scene, shot, record) => ({ sceneId: scene.id, shotId: shot?.id, patch: { treatmentClip: record } }),
    mediaId: (_, shot) => treatmentMediaId(shot?.id ?? ""),
    keep: (_, shot) => uniquePaths([shot?.treatmentClip?.path]),
    stored: (project) => shotRecords(project, "treatmentClip"),
    format: (inputs) => ({ width: inputs.w, height: inputs.h, clipMs: inputs.clipMs, jpeg: true }),
    prepare: async (deps, inputs) => {
        await loadTreatmentFonts(inputs, deps.loadFaces);
        return loadTreatment(inputs, deps.loadPicture, true);
    },
    paint: drawTreatment,
    // A current treatment clip plays as the shot's picture.
    sources: (current) => ({ isCurrent: currentAmong(current) }),
    warning: (n) => `The photo treatment for scene ${n} could not be drawn; the plain picture will play.`,
};

// The scene's cartoon host, drawn into a transparent clip the length of the scene.
const HOST = hostRow();

export const CLIP_KINDS: readonly ClipKindRow[] = [
    CARD,
    GRAPHIC,
    DOODLE,
    HOOK,
    TREATMENT,
    BOARD_ROW,
    HOST,
    MARKS_ROW as ClipKindRow,
    ATMOS_ROW,
];

export function clipKind(kind: string, kinds: readonly ClipKindRow[] = CLIP_KINDS): ClipKindRow | undefined {
    return kinds.find((row) => row.kind === kind);
}

/** Whether a place's stored record is current: it names a file and its key matches the inputs. */
function isDrawn(row: ClipKindRow, project: Project, place: ClipPlace): boolean {
    const record = row.record(place.scene, place.shot);
    if (!record?.path || record.key !== row.key(row.inputs(project, place))) return false;
    return !row.lacks?.(project, record);
}

/** Every drawn clip the project needs, in drawing order, each marked drawn when its record is current. */
export function listDrawnClipJobs(
    project: Project,
    kinds: readonly ClipKindRow[] = CLIP_KINDS,
    sceneIndices?: ReadonlySet<number>,
): ClipJob[] {
    // Places of the whole video (at scene -1) are kept whichever scenes are asked for.
    const asked = (place: ClipPlace) => !sceneIndices || place.at[0] < 0 || sceneIndices.has(place.at[0]);
    const jobs = kinds.flatMap((row, rowIndex) =>
        row
            .places(project)
            .filter(asked)
            .map((place) => ({
                job: { ...place, kind: row.kind, drawn: isDrawn(row, project, place) },
                order: [...place.at, rowIndex],
            })),
    );
    jobs.sort((a, b) => {
        const i = a.order.findIndex((v, k) => v !== b.order[k]);
        return i < 0 ? 0 : a.order[i]! - b.order[i]!;
    });
    return jobs.map((j) => j.job);
}

/** Every stored record of the chosen scenes (all when none are given) and of the whole project. */
export function storedClips(
    project: Project,
    sceneIds?: ReadonlySet<string>,
    kinds: readonly ClipKindRow[] = CLIP_KINDS,
): StoredClip[] {
    return kinds
        .flatMap((row) => row.stored(project))
        .filter((s) => !sceneIds || s.sceneId === undefined || sceneIds.has(s.sceneId));
}

/**
 * What the render request reads of the project's drawn clips: the current records of every kind, of the scenes at
 * `sceneIndices` only when a request covers no more than those.
 */
export function drawnSources(
    project: Project,
    kinds: readonly ClipKindRow[] = CLIP_KINDS,
    sceneIndices?: readonly number[],
): DrawnSources {
    const jobs = listDrawnClipJobs(project, kinds, sceneIndices && new Set(sceneIndices));
    const parts = kinds.map((row) =>
        row.sources(
            jobs
                .filter((job) => job.kind === row.kind && job.drawn)
                .map((job) => row.record(job.scene, job.shot))
                .filter((r): r is DrawnClip => r !== undefined),
            project,
        ),
    );
    const checks = parts.flatMap((p) => (p.isCurrent ? [p.isCurrent] : []));
    return {
        ...Object.assign({}, ...parts),
        isCurrent: (clip, owner) => checks.some((check) => check(clip, owner)),
    };
}

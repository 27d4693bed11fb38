// Turns the project document into the render request of one video or of a range of its scenes: timed render
// scenes (the opening hook first) with their camera moves, transitions, light and punch, plus the narration, music,
// timeline layers, host clips, sound cues and drawing sounds cut to the range's time window. Pure: it reads the
// project and never changes it. The parts drawn by the interface (cards, hooks, boards, wipes, host clips, light
// and cue lists) reach it through `AssembleSources`; without them every drawn kind falls back to its picture.

import { penSoundLevel } from "../draw/board/boardClip";
import { CLIP_KINDS, drawnSources, type DrawnSources } from "../draw/clips/clipKinds";
import type { CameraMove, Clip, DrawnClip, Project, Scene, Shot, WordTiming } from "../project/document";
import { splitWords } from "../project/document";
import { captionWords, screenProject } from "../project/screenText";
import {
    projectTimeline,
    sceneLength,
    shotLimits,
    takeStartMs,
    timeShots,
    wordStarts,
    type TimelineItem,
} from "../project/timing";
import { activeTreatment, captionsHidden, cardKind } from "../tables/catalog";
import { lookFilters } from "../tables/looks";
import { fittedTransitionMs, isDrawnWipe, isOverlapTransition, plainTransitionMs } from "../tables/transitions";
import { firstShot, hookLeadInMs, isBoard, wordsStartingIn } from "../timeline/captionsAndCuts";
import { soundCues, type SoundCueRecord } from "../sound/cues";
import { lightEffects, type LightRecord } from "../sound/light";
import { SOUND_LIBRARY, type LibrarySound } from "../sound/library";
import { readLight } from "../project/settings";
import {
    wholeMs,
    type AtmosLayer,
    type AudioClipSpec,
    type BoardVideo,
    type CaptionSpec,
    type GraphicLayer,
    type KenBurnsSpec,
    type LightFx,
    type MarkLayer,
    type NarrationClip,
    type OverlaySpec,
    type PenClip,
    type RenderRequest,
    type RenderScene,
    type SfxCueSpec,
} from "./request";

/** A current board clip of a whiteboard scene. */
export interface BoardClip {
    path: string;
    /** Whether the clip carries a drawing sound. */
    sound?: string;
    overlays?: BoardVideo[];
}

/** A sound cue on the whole video's timeline. */
export interface SoundCue {
    file: string;
    /** "edit" cues are placed by their start; the others by the cut they belong to. */
    kind: "edit" | "hook" | "treatment" | "cut";
    startMs: number;
    cutMs: number;
    playMs: number;
    sourceInMs: number;
    /** Length of the sound file, when known. */
    soundMs?: number;
    fadeOutMs: number;
    gain: number;
    looped?: boolean;
    fadeInMs?: number;
}

/**
 * Everything drawn or planned elsewhere; each part defaults to "nothing drawn, nothing planned". The drawn parts
 * come from the table of drawn kinds.
 */
export interface AssembleSources extends DrawnSources {
    /** The current board clip of a scene. */
    boardClip?: (scene: Scene) => BoardClip | undefined;
    /** The current drawn clip of a wipe kind. */
    wipeClip?: (kind: string) => string | undefined;
    /** Light effects by cut key (the id of the shot after the cut). */
    lights?: ReadonlyMap<string, LightFx>;
    /** Sound cues of the whole video. */
    cues?: readonly SoundCue[];
    /** Drawn marks and the current atmosphere loop of a shot. */
    marks?: (shot: Shot) => MarkLayer[];
    atmosphere?: (shot: Shot) => AtmosLayer | undefined;
}

/**
 * The sources of a project's render requests as it stands now: the export, the CapCut draft and the preview. A
 * preview of some scenes passes their indices, and only their drawn clips are looked at; the sound cues always
 * come from the whole video, since a cut's sound depends on the sounds before it.
 */
export function assembleSources(project: Project, sceneIndices?: readonly number[]): AssembleSources {
    // Clips are drawn in the words shown on screen, so they are current by those words.
    const drawn = drawnSources(screenProject(project), CLIP_KINDS, sceneIndices);
    return { ...drawn, ...soundSources(project, SOUND_LIBRARY) };
}

/** The cue kind the window rules go by, from the cue's key. */
function cueKind(key: string): SoundCue["kind"] {
    if (key.startsWith("edit:")) return "edit";
    if (key.startsWith("hook:")) return "hook";
    if (key.startsWith("photo:")) return "treatment";
    return "cut";
}

/** The video's sound cues and light effects as the render request reads them. */
export function soundSources(
    project: Project,
    library: readonly LibrarySound[],
): { cues: SoundCue[]; lights: Map<string, LightFx> } {
    const records: SoundCueRecord[] = soundCues(project, library);
    const byId = new Map(library.map((s) => [s.id, s]));
    const cues: SoundCue[] = [];
    for (const r of records) {
        const sound = byId.get(r.sound);
        if (!sound) continue;
        const cue: SoundCue = {
            file: sound.file,
            kind: cueKind(r.key),
            startMs: r.startMs,
            cutMs: r.cutMs,
            playMs: r.playMs,
            sourceInMs: r.sourceInMs,
            soundMs: sound.durationMs,
            fadeOutMs: r.fadeOutMs,
            gain: r.gain,
        };
        if (r.looped) {
            cue.looped = true;
            cue.fadeInMs = r.fadeInMs ?? 0;
        }
        cues.push(cue);
    }
    const strength = readLight(project).strength;
    const lights = new Map<string, LightFx>(
        lightEffects(project, library, records).map((l: LightRecord) => [
            l.key,
            { kind: l.kind, strength, variant: l.variant, holdMs: l.holdMs },
        ]),
    );
    return { cues, lights };
}

export interface AssembleOptions {
    width: number;
    height: number;
    outPath?: string;
    fps?: number;
    sceneIndices?: readonly number[];
    sources?: AssembleSources;
}

export interface TimeWindow {
    startMs: number;
    endMs: number;
}

/** The frame size of an aspect ratio at a scale: each side rounded and made even by raising odd sides by one. */
export function frameSizeAt(aspectRatio: string, scale: number): { width: number; height: number } {
    const [w, h] = aspectRatio === "9:16" ? [1080, 1920] : [1920, 1080];
    const side = (v: number) => {
        const r = Math.round(v * scale);
        return r % 2 === 1 ? r + 1 : r;
    };
    return { width: side(w), height: side(h) };
}

/** The frame size and rate of the timeline's half-size preview renders. */
export function previewOptions(project: Pick<Project, "aspectRatio" | "fps">): {
    width: number;
    height: number;
    fps: number;
} {
    return { ...frameSizeAt(project.aspectRatio, 0.5), fps: Math.min(30, project.fps) };
}

/** The subtitles file beside a video: the file name's last extension replaced by ".srt". */
export function subtitlesPath(videoPath: string): string {
    const slash = Math.max(videoPath.lastIndexOf("/"), videoPath.lastIndexOf("\\"));
    const dot = videoPath.lastIndexOf(".");
    return (dot > slash + 1 ? videoPath.slice(0, dot) : videoPath) + ".srt";
}

/** A file name made from a title the way the native side makes it: unsafe characters become "_". */
export function safeRenderName(title: string): string {
    const safe = Array.from(title)
        .map((ch) => (/^[A-Za-z0-9 _-]$/.test(ch) ? ch : "_"))
        .join("")
        .trim();
    return safe || "video";
}

const blank = (v: unknown) => typeof v !== "string" || v.trim() === "";
const trimmed = (v: unknown) => (typeof v === "string" ? v.trim() : "");
const numberOr = (v: unknown, d: number) => (typeof v === "number" && Number.isFinite(v) ? v : d);
const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));

/** Text wrapped in the Unicode isolate marks of its reading direction. */
export function wrapDirection(text: string, direction: string | undefined): string {
    if (direction === "rtl") return `\u2067${text}\u2069`;
    if (direction === "ltr") return `\u2066${text}\u2069`;
    return text;
}

type Treatment = { kind?: string };

function treatmentOf(shot: Shot): Treatment | undefined {
    return activeTreatment(shot) as Treatment | undefined;
}

const PACING_CAMERA: Record<string, number> = { documentary: 0.75, calm: 0.8, standard: 1, punchy: 1.3 };

function cameraFactor(project: Project, lengthMs: number): number {
    const pacing = project.sourceMode === "ai-director" ? (PACING_CAMERA[project.director?.pacing] ?? 1) : 1;
    return (lengthMs > 4000 ? Math.min(lengthMs / 4000, 1.75) : 1) * pacing;
}

function spread(a: number, b: number, factor: number): [number, number] {
    const mid = (a + b) / 2;
    return [clamp(mid + (a - mid) * factor, 0, 1), clamp(mid + (b - mid) * factor, 0, 1)];
}

/** A pan fraction from a focus point of the picture at a zoom. */
export function panFraction(point: number, zoom: number): number {
    if (zoom <= 1) return 0.5;
    return clamp((point - 0.5 / zoom) / (1 - 1 / zoom), 0, 1);
}

interface MoveKey {
    ms?: number;
    word?: number;
    offsetMs?: number;
    zoom?: number;
    x?: number;
    y?: number;
}

/** The camera move sent for a shot: scaled by its length and the pacing, or keyed to the spoken words. */
export function cameraMove(
    project: Project,
    scene: Scene,
    move: CameraMove | undefined,
    shotStartMs: number,
    shotMs: number,
    sceneMs: number,
): KenBurnsSpec | undefined {
    if (!move || move.enabled === false) return undefined;
    const keys = Array.isArray(move.keys) ? (move.keys as MoveKey[]) : [];
    if (keys.length > 0) {
        const starts = wordStarts(scene, sceneMs);
        const out = keys.map((k) => {
            const at =
                typeof k.word === "number"
                    ? (starts[k.word] ?? 0) - shotStartMs + numberOr(k.offsetMs, 0)
                    : numberOr(k.ms, 0);
            const zoom = clamp(numberOr(k.zoom, 1), 1, 4);
            return {
                ms: clamp(Math.round(at), 0, Math.max(0, Math.round(shotMs))),
                zoom,
                x: panFraction(numberOr(k.x, 0.5), zoom),
                y: panFraction(numberOr(k.y, 0.5), zoom),
            };
        });
        out.sort((a, b) => a.ms - b.ms);
        return { startZoom: 1, endZoom: 1, startX: 0.5, startY: 0.5, endX: 0.5, endY: 0.5, keys: out };
    }
    let startZoom = numberOr(move.startZoom, 1);
    let endZoom = numberOr(move.endZoom, 1);
    let pans = [move.startX, move.endX, move.startY, move.endY].map((v) => numberOr(v, 0.5));
    const f = cameraFactor(project, shotMs);
    if (f !== 1) {
        if (endZoom >= startZoom)
            endZoom = clamp(startZoom + (endZoom - startZoom) * f, startZoom, Math.max(1.2, endZoom));
        else startZoom = clamp(endZoom + (startZoom - endZoom) * f, endZoom, Math.max(1.2, startZoom));
        const [sx, ex] = spread(pans[0]!, pans[1]!, f);
        const [sy, ey] = spread(pans[2]!, pans[3]!, f);
        pans = [sx, ex, sy, ey];
    }
    return { startZoom, endZoom, startX: pans[0]!, startY: pans[2]!, endX: pans[1]!, endY: pans[3]! };
}

interface Entry {
    scene: RenderScene;
    tornReveal: boolean;
}

function captionSpec(project: Project): CaptionSpec {
    const c = project.caption;
    return {
        enabled: c.enabled,
        font: c.font,
        size: wholeMs(c.size),
        color: c.color,
        outlineColor: c.outlineColor,
        outlineSize: wholeMs(c.outlineSize),
        position: c.position,
        wordsPerCaption: wholeMs(c.wordsPerCaption),
        highlightCurrentWord: c.highlightCurrentWord,
        highlightStyle: c.highlightStyle,
        highlightColor: c.highlight,
        highlightBgColor: c.highlightBg,
        animation: c.animation,
        direction: c.direction || "auto",
    };
}

function shiftWords(words: readonly WordTiming[], fromMs: number, lengthMs: number): WordTiming[] {
    return wordsStartingIn(words, fromMs, lengthMs).map((i) => {
        const w = words[i]!;
        return {
            word: w.word,
            startMs: wholeMs(w.startMs - fromMs),
            endMs: wholeMs(Math.min(w.endMs, fromMs + lengthMs) - fromMs),
        };
    });
}

/** The range of a request: its scenes, whether it opens with the hook, its lead-in and its time window. */
export function requestRange(project: Project, sceneIndices?: readonly number[]) {
    const hookLeadMs = hookLeadInMs(project);
    const timeline = projectTimeline(project.scenes, hookLeadMs);
    const picked = sceneIndices
        ? sceneIndices.filter((i) => Number.isInteger(i) && i >= 0 && i < timeline.items.length)
        : timeline.items.map((_, i) => i);
    const includesHook = project.scenes.length > 0 && (!sceneIndices || sceneIndices[0] === 0);
    const leadInMs = includesHook ? hookLeadMs : 0;
    const items = picked.map((i) => ({ number: i + 1, item: timeline.items[i]! }));
    let window: TimeWindow;
    if (!sceneIndices) window = { startMs: 0, endMs: timeline.totalMs };
    else if (items.length === 0) window = { startMs: 0, endMs: 0 };
    else
        window = {
            startMs: includesHook ? 0 : Math.min(...items.map((s) => s.item.startMs)),
            endMs: Math.max(...items.map((s) => s.item.endMs)),
        };
    return { items, includesHook, leadInMs, window };
}

type Picked = { number: number; item: TimelineItem };

function continuousNarration(project: Project, items: readonly Picked[], leadInMs: number): RenderRequest["narration"] {
    const vo = project.voiceover;
    if (!vo || blank(vo.path) || project.scriptSource !== "voiceover" || items.length === 0) return undefined;
    let previousEnd: number | undefined;
    const gains: { startMs: number; endMs: number; gain: number }[] = [];
    let t = 0;
    for (const { item } of items) {
        const take = item.scene.audio;
        if (!take || typeof take.sourceInMs !== "number" || !Number.isFinite(take.sourceInMs)) return undefined;
        if (item.durationMs !== take.durationMs) return undefined;
        if (previousEnd !== undefined && take.sourceInMs !== previousEnd) return undefined;
        previousEnd = take.sourceInMs + take.durationMs;
        const volume = numberOr(item.scene.audioVolume, 1);
        if (volume !== 1) gains.push({ startMs: wholeMs(t), endMs: wholeMs(t + item.durationMs), gain: volume });
        t += item.durationMs;
    }
    return {
        path: vo.path,
        sourceInMs: wholeMs(items[0]!.item.scene.audio!.sourceInMs!),
        startMs: wholeMs(leadInMs),
        volume: 1,
        gains,
    };
}

function hookScene(shot: Shot, sources: AssembleSources, leadInMs: number): RenderScene {
    const clip = shot.hookClip && sources.isCurrent?.(shot.hookClip, shot) ? shot.hookClip : undefined;
    const picture = shot.visual;
    const video = !clip && picture?.kind === "video";
    const out: RenderScene = {
        visualKind: clip || video ? "video" : "image",
        sourceInMs: video ? wholeMs(numberOr(shot.sourceInMs, 0)) : 0,
        holdLast: true,
        durationMs: wholeMs(leadInMs),
        words: [],
        origin: "Opening hook",
    };
    const path = clip?.path ?? picture?.path;
    if (!blank(path)) out.visualPath = path;
    return out;
}

function sceneEntries(project: Project, picked: Picked, sources: AssembleSources, gradeOn: boolean): Entry[] {
    const { scene, durationMs: L } = picked.item;
    const n = picked.number;
    const overGraphics = project.caption.overGraphics || undefined;
    const words = captionWords(project, scene);
    const light = (shotId: string) => sources.lights?.get(shotId);
    const board = isBoard(scene) ? sources.boardClip?.(scene) : undefined;
    const times = timeShots(scene, project.sourceMode, L, shotLimits(project)).filter((t) => t.timed);
    const transitionInto = (shot: Shot | undefined, lengthMs: number) =>
        shot?.transition
            ? { kind: shot.transition, durationMs: shot.transition === "none" ? 0 : plainTransitionMs(lengthMs) }
            : undefined;

    if (board) {
        const first = times[0]?.shot;
        const rs: RenderScene = {
            visualPath: board.path,
            visualKind: "video",
            sourceInMs: 0,
            holdLast: true,
            durationMs: wholeMs(L),
            words: overGraphics === "graphics" ? [] : shiftWords(words, 0, L),
            origin: `Scene ${n}`,
        };
        const tr = transitionInto(first, L);
        if (tr) rs.transition = tr;
        const li = first && light(first.id);
        if (li) rs.lightIn = li;
        if (gradeOn) rs.grade = true;
        if (board.overlays && board.overlays.length > 0) rs.overlays = board.overlays;
        return [{ scene: rs, tornReveal: false }];
    }

    return times.map(({ shot, startMs, durationMs }, m) => {
        const rs: RenderScene = {
            visualKind: "image",
            sourceInMs: 0,
            holdLast: false,
            durationMs: wholeMs(durationMs),
            words: captionsHidden(shot, overGraphics) ? [] : shiftWords(words, startMs, durationMs),
            origin: times.length > 1 ? `Scene ${n}, shot ${m + 1}` : `Scene ${n}`,
        };
        const tr = transitionInto(shot, durationMs);
        if (tr) rs.transition = tr;
        const li = light(shot.id);
        const card = shot.footage === "motion-graphic";
        const treatment = treatmentOf(shot);
        const current = (clip: DrawnClip | undefined) => (clip && sources.isCurrent?.(clip, shot) ? clip : undefined);
        const cardClip = card ? current(shot.cardClip) : undefined;
        const treatmentClip = treatment ? current(shot.treatmentClip) : undefined;
        if (cardClip) {
            Object.assign(rs, { visualPath: cardClip.path, visualKind: "video", holdLast: true });
            return { scene: rs, tornReveal: false };
        }
        if (treatmentClip) {
            Object.assign(rs, { visualPath: treatmentClip.path, visualKind: "video", holdLast: true });
            if (li) rs.lightIn = li;
            if (gradeOn) rs.grade = true;
            return { scene: rs, tornReveal: treatment!.kind === "torn-reveal" };
        }
        const picture = shot.visual;
        if (picture && !blank(picture.path)) rs.visualPath = picture.path;
        if (picture?.kind === "video") {
            rs.visualKind = "video";
            rs.sourceInMs = wholeMs(numberOr(shot.sourceInMs, 0));
        }
        const drawn = picture?.source === "graphic";
        rs.holdLast = drawn;
        const move = cameraMove(project, scene, shot.animation?.kenBurns, startMs, durationMs, L);
        if (move) rs.kenBurns = move;
        if (card) {
            // The renderer draws the card itself: the card's words (its picture prompt when it has none) on its
            // own background, else the project's.
            const words = trimmed(shot.graphicText) || trimmed(shot.visualPrompt);
            const text = wrapDirection(words, project.graphicsDirection as string | undefined);
            const bg = trimmed(shot.graphicBg) || project.cardBackground;
            rs.graphic = { template: cardKind(shot.graphicTemplate), text, backgroundColor: bg };
        }
        if (li) rs.lightIn = li;
        if (gradeOn && !drawn && !card) rs.grade = true;
        const marks = sources.marks?.(shot) ?? [];
        if (marks.length > 0) rs.marks = marks;
        const atmos = sources.atmosphere?.(shot);
        if (atmos) rs.atmosphere = atmos;
        return { scene: rs, tornReveal: false };
    });
}

function fitTransitions(entries: Entry[], project: Project, sources: AssembleSources): void {
    if (project.director?.transitionsEnabled === false) {
        for (const { scene } of entries) {
            delete scene.transition;
            delete scene.fadeOutMs;
        }
        return;
    }
    entries.forEach(({ scene }, i) => {
        if (i === 0 || scene.transition) return;
        const ms = plainTransitionMs(scene.durationMs);
        if (ms > 0) scene.transition = { kind: "fade", durationMs: ms };
    });
    entries.forEach(({ scene }, i) => {
        const next = entries[i + 1]?.scene.transition;
        if (next?.kind === "fade") scene.fadeOutMs = Math.min(next.durationMs, Math.floor(scene.durationMs / 3));
    });
    entries.forEach(({ scene }, i) => {
        const t = scene.transition;
        if (!t || !isOverlapTransition(t.kind)) return;
        if (i === 0) {
            scene.transition = { kind: "none", durationMs: 0 };
            return;
        }
        let kind = t.kind;
        let clip: string | undefined;
        if (isDrawnWipe(kind)) {
            clip = sources.wipeClip?.(kind);
            if (blank(clip)) {
                kind = "dissolve";
                clip = undefined;
            }
        }
        const ms = fittedTransitionMs(kind, entries[i - 1]!.scene.durationMs, scene.durationMs);
        if (ms <= 0) {
            scene.transition = { kind: "none", durationMs: 0 };
            return;
        }
        scene.transition = clip ? { kind, durationMs: ms, clip } : { kind, durationMs: ms };
        delete scene.lightIn;
    });
}

function cutToWindow(startMs: number, durationMs: number, sourceInMs: number, w: TimeWindow) {
    const start = Math.max(startMs, w.startMs);
    const end = Math.min(startMs + durationMs, w.endMs);
    if (!(end > start)) return undefined;
    return {
        startMs: wholeMs(start - w.startMs),
        durationMs: wholeMs(end - start),
        sourceInMs: wholeMs(sourceInMs + (start - startMs)),
    };
}

/** The layer clips of the timeline inside a window, as the render request carries them (times from the window's start). */
export function timelineLayers(project: Project, w: TimeWindow) {
    const overlays: OverlaySpec[] = [];
    const graphics: GraphicLayer[] = [];
    const audioClips: AudioClipSpec[] = [];
    const projectDirection = project.graphicsDirection as string | undefined;
    for (const track of project.tracks ?? []) {
        if (track.muted) continue;
        for (const clip of track.clips as Clip[]) {
            const cut = cutToWindow(clip.startMs, clip.durationMs, numberOr(clip.sourceInMs, 0), w);
            if (!cut) continue;
            const place = { x: clip.x, y: clip.y, scale: clip.scale, opacity: clip.opacity };
            if (track.kind === "overlay" && (clip.kind === "image" || clip.kind === "video")) {
                overlays.push({
                    path: clip.path ?? "",
                    kind: clip.kind,
                    ...cut,
                    ...place,
                    fadeMs: wholeMs(clip.fadeMs),
                });
            } else if (track.kind === "overlay" && (clip.kind === "text" || clip.kind === "shape")) {
                const g: GraphicLayer = {
                    kind: clip.kind,
                    startMs: cut.startMs,
                    durationMs: cut.durationMs,
                    preset: clip.animationPreset ?? "fade",
                    fadeMs: wholeMs(clip.fadeMs),
                    ...place,
                };
                if (clip.text !== undefined) {
                    const dir = typeof clip.direction === "string" ? clip.direction : projectDirection;
                    g.text = wrapDirection(clip.text, dir);
                }
                if (typeof clip.color === "string") g.color = clip.color;
                if (typeof clip.align === "string") g.align = clip.align;
                if (clip.shapeKind !== undefined) g.shapeKind = clip.shapeKind;
                if (typeof clip.shapeColor === "string") g.shapeColor = clip.shapeColor;
                if (clip.thickness !== undefined) g.thickness = wholeMs(clip.thickness);
                graphics.push(g);
            } else if (track.kind === "audio" && clip.kind === "audio" && !blank(clip.path)) {
                const source = clip.sourceMs;
                const repeat =
                    typeof source === "number" &&
                    Number.isFinite(source) &&
                    cut.durationMs > source - cut.sourceInMs + 50;
                audioClips.push({
                    path: clip.path!,
                    ...cut,
                    volume: clip.volume,
                    fadeMs: wholeMs(clip.fadeMs),
                    repeat,
                });
            }
        }
    }
    const byStart = (a: { startMs: number }, b: { startMs: number }) => a.startMs - b.startMs;
    return { overlays: overlays.sort(byStart), graphics: graphics.sort(byStart), audioClips: audioClips.sort(byStart) };
}

/** The sound cues heard inside the window, with times relative to its start. */
export function cuesInWindow(cues: readonly SoundCue[], w: TimeWindow): SfxCueSpec[] {
    const out: SfxCueSpec[] = [];
    const length = w.endMs - w.startMs;
    for (const c of cues) {
        const at = c.kind === "edit" ? c.startMs : c.cutMs;
        if (c.kind === "edit" ? c.startMs + c.playMs <= w.startMs : c.kind === "cut" ? at <= w.startMs : at < w.startMs)
            continue;
        if (at >= w.endMs) continue;
        const head = Math.max(0, w.startMs - c.startMs);
        let sourceInMs = c.sourceInMs + head;
        if (c.looped && c.soundMs && c.soundMs > 0) sourceInMs %= c.soundMs;
        else if (c.soundMs !== undefined && sourceInMs >= c.soundMs) continue;
        const durationMs = Math.min(c.playMs - head, length - Math.max(0, c.startMs - w.startMs));
        if (!(durationMs > 0)) continue;
        const cue: SfxCueSpec = {
            file: c.file,
            startMs: wholeMs(c.startMs - w.startMs),
            sourceInMs: wholeMs(sourceInMs),
            durationMs: wholeMs(durationMs),
            fadeOutMs: wholeMs(Math.min(c.fadeOutMs, durationMs)),
            gain: c.gain,
        };
        if (c.looped) {
            cue.looped = true;
            cue.fadeInMs = head > 0 ? 0 : wholeMs(numberOr(c.fadeInMs, 0));
        }
        if (cue.durationMs > 0) out.push(cue);
    }
    return out;
}

/** The render request of the whole video, or of the scenes at `sceneIndices`. */
export function assembleRequest(written: Project, options: AssembleOptions): RenderRequest {
    // The words on screen as shown: converted where the project shows them in another language.
    const project = screenProject(written);
    const sources = options.sources ?? {};
    const { items, includesHook, leadInMs, window } = requestRange(project, options.sceneIndices);
    const look = lookFilters(project.look, project.aspectRatio);
    const gradeOn = look?.grade !== undefined;

    const narration = continuousNarration(project, items, leadInMs);

    const entries: Entry[] = [];
    if (includesHook && leadInMs > 0) {
        entries.push({ scene: hookScene(firstShot(project.scenes[0])!, sources, leadInMs), tornReveal: false });
    }
    for (const picked of items) entries.push(...sceneEntries(project, picked, sources, gradeOn));

    fitTransitions(entries, project, sources);

    entries.forEach(({ scene }, i) => {
        if (i === 0) delete scene.lightIn;
        else if (scene.lightIn) entries[i - 1]!.scene.lightOut = scene.lightIn;
    });

    const punch = clamp(numberOr(project.cutPunch, 0), 0, 1) * 0.08;
    if (punch > 0) {
        entries.forEach(({ scene }, i) => {
            if (i > 0 && !isOverlapTransition(scene.transition?.kind)) scene.punch = punch;
        });
    }

    entries.forEach(({ scene, tornReveal }, i) => {
        if (!tornReveal || i === 0) return;
        scene.transition = { kind: "none", durationMs: 0 };
        delete scene.lightIn;
        delete scene.punch;
        const before = entries[i - 1]!.scene;
        delete before.fadeOutMs;
        delete before.lightOut;
    });

    const narrationClips: NarrationClip[] = [];
    const silentScenes: number[] = [];
    const penClips: PenClip[] = [];
    const penVolume = penSoundLevel(project);
    const penOn = penVolume > 0;
    let t = leadInMs;
    for (const { number, item } of items) {
        const audio = item.scene.audio;
        if (!narration) {
            if (audio && !blank(audio.path)) {
                narrationClips.push({
                    path: audio.path,
                    startMs: wholeMs(t),
                    sourceInMs: wholeMs(takeStartMs(project, audio)),
                    volume: numberOr(item.scene.audioVolume, 1),
                    origin: `Scene ${number}`,
                });
            } else silentScenes.push(number);
        }
        const board = penOn && item.scene.board?.on ? sources.boardClip?.(item.scene) : undefined;
        if (board && !blank(board.sound))
            penClips.push({ path: board.sound!, startMs: wholeMs(t), sourceInMs: 0, volume: penVolume });
        t += item.durationMs;
    }

    const music = project.music;
    const layers = timelineLayers(project, window);
    const hosts = sources.hostOverlays?.(window) ?? [];
    const cues = cuesInWindow(sources.cues ?? [], window);

    const request: RenderRequest = {
        fps: wholeMs(options.fps ?? project.fps),
        width: wholeMs(options.width),
        height: wholeMs(options.height),
        outPath: options.outPath ?? "",
        scenes: entries.map((e) => e.scene),
        caption: captionSpec(project),
        narrationClips,
        silentScenes: narrationClips.length > 0 ? silentScenes : [],
        overlays: [...hosts, ...layers.overlays],
        graphics: layers.graphics,
        audioClips: layers.audioClips,
        penClips,
        loudness: project.loudness !== false,
    };
    if (narration) request.narration = narration;
    if (music?.enabled && !blank(music.path) && music.volume > 0) {
        request.music = {
            path: music.path,
            volume: music.volume,
            duck: clamp(numberOr(music.duck, 0.75), 0, 1),
            startMs: wholeMs(leadInMs),
        };
    }
    if (cues.length > 0) request.sfx = { volume: numberOr(project.sfx?.volume, 0), cues };
    if (look) request.look = look;
    return request;
}

/**
 * The scenes of the subtitles file: captions are never dropped over graphics, and a voiced scene without word
 * timings gets its narration's words spread over its length by word length.
 */
export function subtitleScenes(project: Project, sources?: AssembleSources): RenderScene[] {
    const copy: Project = {
        ...project,
        caption: { ...project.caption, overGraphics: "show" },
        scenes: project.scenes.map((s) => (s.words && s.words.length > 0 ? s : withSpreadWords(s))),
    };
    const { width, height } = frameSizeAt(project.aspectRatio, 1);
    return assembleRequest(copy, { width, height, sources }).scenes;
}

function withSpreadWords(scene: Scene): Scene {
    if (!scene.audio || blank(scene.audio.path) || blank(scene.narration)) return scene;
    return { ...scene, words: spreadWords(scene.narration, sceneLength(scene)) };
}

/** Words of a narration spread over a length: each word's share is its length plus one over the whole. */
export function spreadWords(narration: string, lengthMs: number): WordTiming[] {
    const words = splitWords(narration);
    const total = words.reduce((a, w) => a + Array.from(w).length + 1, 0);
    let at = 0;
    return words.map((word) => {
        const start = at;
        at += ((Array.from(word).length + 1) / total) * lengthMs;
        return { word, startMs: Math.round(start), endMs: Math.round(at) };
    });
}

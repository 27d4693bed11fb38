// The project document: its record types, the creation defaults and the factories of new scenes, shots, tracks and
// clips. The whole document is saved as JSON by the native store, which never reads its fields.

import { newId } from "./ids";
import { DEFAULT_LLM } from "../tables/models";
import { defaultVoiceName } from "../tables/voices";
import { DEFAULT_STYLE } from "../tables/styles";
import { randomCameraMove, type CameraMove } from "../tables/camera";
import type { ShotAtmos } from "./atmos";

export type { CameraMove };

export const SCHEMA_VERSION = 1;

export interface WordTiming {
    word: string;
    startMs: number;
    endMs: number;
}

export interface VisualAsset {
    kind: string;
    source: string;
    path: string;
    attribution?: string;
    license?: string;
    sourceUrl?: string;
    [extra: string]: unknown;
}

export interface DrawnClip {
    path: string;
    key: string;
}

export interface ChartData {
    kind?: string;
    points?: { label?: string; value?: number; from?: number }[];
    [extra: string]: unknown;
}
export interface MapData {
    places?: string[];
    [extra: string]: unknown;
}
export interface TimelineData {
    title?: string;
    events?: { when?: string; label?: string }[];
    [extra: string]: unknown;
}
export interface FiguresData {
    tag?: string;
    labels?: { text?: string; points?: string; fromWord?: number }[];
    [extra: string]: unknown;
}

/** Picture fields shared by shots and by scenes without shots. */
export interface PictureFields {
    visual?: VisualAsset;
    cardClip?: DrawnClip;
    transition?: string;
    transitionBy?: string;
    cutWhy?: string;
    characterIds?: string[];
    sfx?: string;
    sfxSound?: string;
    lightFx?: string;
    hook?: Record<string, unknown>;
    hookClip?: DrawnClip;
    photoTreatment?: Record<string, unknown>;
    treatmentClip?: DrawnClip;
    wb?: Record<string, unknown>;
    marks?: unknown[];
    marksBy?: string;
    /** Written as one object; documents written before hold a one-element list (read with `readAtmos`). */
    atmos?: ShotAtmos | readonly unknown[];
    atmosBy?: string;
}

export interface Shot extends PictureFields {
    id: string;
    footage: string;
    visualPrompt: string;
    weight: number;
    fromWord?: number;
    cutShift?: { ms: number; why?: string };
    animation?: { kenBurns: CameraMove };
    graphicText?: string;
    graphicTemplate?: string;
    chart?: ChartData;
    map?: MapData;
    timeline?: TimelineData;
    figures?: FiguresData;
    [extra: string]: unknown;
}

export interface SceneAudio {
    path: string;
    durationMs: number;
    label?: string;
    sourceInMs?: number;
}

export interface Scene extends PictureFields {
    id: string;
    index: number;
    narration: string;
    visualPrompt: string;
    animation?: { kenBurns: CameraMove };
    audio?: SceneAudio;
    words?: WordTiming[];
    durationMs?: number;
    shots?: Shot[];
    board?: { on: boolean; [extra: string]: unknown };
    host?: { on: boolean; place?: string; beats?: unknown; by?: string };
    [extra: string]: unknown;
}

export type ClipKind = "video" | "image" | "audio" | "text" | "shape";

export interface Clip {
    id: string;
    kind: ClipKind;
    path?: string;
    label: string;
    startMs: number;
    durationMs: number;
    sourceInMs: number;
    sourceMs?: number;
    volume: number;
    fadeMs: number;
    x: number;
    y: number;
    scale: number;
    opacity: number;
    text?: string;
    shapeKind?: string;
    thickness?: number;
    animationPreset?: string;
    [extra: string]: unknown;
}

export type TrackKind = "overlay" | "audio";

export interface Track {
    id: string;
    kind: TrackKind;
    name: string;
    muted: boolean;
    locked: boolean;
    clips: Clip[];
}

export interface VoiceSettings {
    provider: string;
    model: string;
    name: string;
    rate: string;
    pitch: string;
    stability: number;
    similarity: number;
    style: number;
    speakerBoost: boolean;
    temperature: number;
    [extra: string]: unknown;
}

export interface CaptionSettings {
    enabled: boolean;
    font: string;
    size: number;
    color: string;
    outlineColor: string;
    outlineSize: number;
    position: string;
    wordsPerCaption: number;
    highlightCurrentWord: boolean;
    highlightStyle: string;
    highlight: string;
    highlightBg: string;
    animation: string;
    direction: string;
    overGraphics: string;
    [extra: string]: unknown;
}

export interface MusicSettings {
    enabled: boolean;
    path: string;
    name: string;
    volume: number;
    duck: number;
    [extra: string]: unknown;
}

export interface SfxSettings {
    enabled: boolean;
    volume: number;
    cuts: string;
    style: string;
    density?: string;
    [extra: string]: unknown;
}

export interface LightSettings {
    enabled: boolean;
    strength: number;
    cuts: string;
    style: string;
    [extra: string]: unknown;
}

export interface AutoSettings {
    enabled: boolean;
    imageProvider: string;
    imageModel: string;
    stockProvider: string;
    continueOnError: boolean;
    [extra: string]: unknown;
}

export interface DirectorSettings {
    pacing: string;
    palette: string[];
    directMotion: boolean;
    transitionsEnabled: boolean;
    directTransitions: boolean;
    maxShotsPerScene: number;
    openingHook: boolean;
    photoTreatments: boolean;
    storyContinuity: boolean;
    hookStyles?: string[];
    treatmentKinds?: string[];
    pictureHeadings?: boolean;
    chapterTitles?: boolean;
    timeJumps?: boolean;
    reHooks?: boolean;
    reHookEverySec?: number;
    nameTags?: boolean;
    [extra: string]: unknown;
}

export interface LookSettings {
    preset: string;
    strength: number;
    grain: string;
    vignette: string;
    letterbox: boolean;
}

export interface CustomStyleRef {
    id: string;
    label: string;
    prompt: string;
}

export interface HostSettings {
    characterId: string;
    place?: string;
    appears?: string;
    placeBy?: string;
}

export type CheckLevel = "good" | "look" | "warn";

/** One item of the YouTube check. */
export interface CheckItem {
    id: string;
    title: string;
    level: CheckLevel;
    summary: string;
    details: string[];
    fixes: string[];
    /** The host item's scene numbers. */
    scenes?: number[];
}

/** The last YouTube check, kept with the project. */
export interface CheckResult {
    at: number;
    durationMs: number;
    motionPct: number;
    voicePct: number;
    items: CheckItem[];
}

export type ProjectOrigin = "video" | "whiteboard" | "scenesync";
export type WhiteboardStage = "voice" | "plan" | "making" | "ready";

export interface Project {
    schemaVersion: number;
    id: string;
    title: string;
    createdAt: number;
    updatedAt: number;
    origin?: ProjectOrigin;
    whiteboardStage?: WhiteboardStage;
    template?: string;
    script: string;
    scriptSource?: "text" | "voiceover";
    voiceover?: { path: string; label: string; durationMs: number; transcript: string; words: WordTiming[] };
    chunkMode: "auto" | "manual";
    targetScenes: number;
    imageStyle: string;
    customStyle?: CustomStyleRef;
    styleLock?: { enabled: boolean; image?: string; seed?: number };
    consistency?: boolean;
    cast?: { id: string; name: string; description: string; images: string[] }[];
    aspectRatio: "16:9" | "9:16";
    sourceMode: "ai-image" | "stock-image" | "stock-video" | "ai-director";
    llm: { provider: string; model: string };
    transcription: string;
    transcriptionLanguage?: string;
    voice: VoiceSettings;
    scenes: Scene[];
    tracks: Track[];
    fps: number;
    caption: CaptionSettings;
    music: MusicSettings;
    sfx?: SfxSettings;
    lightFx?: LightSettings;
    loudness?: boolean;
    cutPunch?: number;
    auto: AutoSettings;
    director: DirectorSettings;
    look?: LookSettings;
    mapTheme?: string;
    graphicsType?: string;
    cardBackground: string;
    cardBackdrop?: string;
    screenText?: {
        mode: string;
        target?: string;
        madeFor?: string;
        strings?: Record<string, string>;
        captions?: Record<string, { sig: string; words: WordTiming[] }>;
    };
    host?: HostSettings;
    characters?: Record<string, unknown>[];
    whiteboard?: Record<string, unknown>;
    boardWorld?: string;
    vision?: { provider: string; model: string };
    renderedAt?: number;
    renderPath?: string;
    /** How readily atmospheres are laid over pictures: "off", "fewer", "normal" (the default) or "more". */
    atmosphere?: string;
    /** The drawn atmosphere loops by kind. */
    atmosClips?: Record<string, DrawnClip>;
    youtubeCheck?: CheckResult;
    [extra: string]: unknown;
}

export const VOICE_TUNING = {
    stability: 0.5,
    similarity: 0.75,
    style: 0,
    speakerBoost: true,
    temperature: 0.7,
} as const;

export function defaultVoice(): VoiceSettings {
    return { provider: "edge", model: "", name: defaultVoiceName(), rate: "+0%", pitch: "+0Hz", ...VOICE_TUNING };
}

export function defaultCaption(): CaptionSettings {
    return {
        enabled: true,
        font: "Arial Black",
        size: 80,
        color: "#FFFFFF",
        outlineColor: "#000000",
        outlineSize: 4,
        position: "bottom",
        wordsPerCaption: 4,
        highlightCurrentWord: true,
        highlightStyle: "text_color",
        highlight: "#FFE44D",
        highlightBg: "#FF0000",
        animation: "none",
        direction: "auto",
        overGraphics: "cards",
    };
}

export function defaultMusic(): MusicSettings {
    return { enabled: false, path: "", name: "", volume: 0.18, duck: 0.75 };
}

export function defaultSfx(): SfxSettings {
    return { enabled: true, volume: 0.35, cuts: "all", style: "auto" };
}

export function defaultLight(): LightSettings {
    return { enabled: true, strength: 0.7, cuts: "scenes", style: "auto" };
}

export function defaultAuto(): AutoSettings {
    return { enabled: false, imageProvider: "replicate", imageModel: "", stockProvider: "auto", continueOnError: true };
}

export const DEFAULT_PALETTE = ["ai-image", "stock-image", "stock-video"];

export function defaultDirector(): DirectorSettings {
    return {
        pacing: "standard",
        palette: [...DEFAULT_PALETTE],
        directMotion: true,
        transitionsEnabled: true,
        directTransitions: true,
        maxShotsPerScene: 4,
        openingHook: false,
        photoTreatments: false,
        storyContinuity: true,
    };
}

export function defaultLook(): LookSettings {
    return { preset: "none", strength: 1, grain: "off", vignette: "off", letterbox: false };
}

export interface Clock {
    now: () => number;
    random: () => number;
}

/** A new project document with the creation defaults. */
export function newProject(clock: Clock): Project {
    const t = Math.floor(clock.now());
    return {
        schemaVersion: SCHEMA_VERSION,
        id: newId("proj_", clock.random, clock.now),
        title: "",
        createdAt: t,
        updatedAt: t,
        script: "",
        chunkMode: "auto",
        targetScenes: 0,
        imageStyle: DEFAULT_STYLE,
        aspectRatio: "16:9",
        sourceMode: "ai-image",
        llm: { ...DEFAULT_LLM },
        transcription: "groq",
        voice: defaultVoice(),
        scenes: [],
        tracks: [],
        fps: 30,
        caption: defaultCaption(),
        music: defaultMusic(),
        sfx: defaultSfx(),
        lightFx: defaultLight(),
        auto: defaultAuto(),
        director: defaultDirector(),
        cardBackground: "#101018",
    };
}

/** A scene cut from the script: the narration doubles as the picture description; a random camera move. */
export function newScene(narration: string, visualPrompt: string, index: number, clock: Clock): Scene {
    return {
        id: newId("scene_", clock.random, clock.now),
        index,
        narration,
        visualPrompt,
        animation: { kenBurns: randomCameraMove(clock.random) },
    };
}

export interface NewShotOptions {
    footage: string;
    prompt: string;
    weight?: number;
    move?: CameraMove;
    transition?: string;
    cardKind?: string;
}

export function newShot(o: NewShotOptions, clock: Clock): Shot {
    const shot: Shot = {
        id: newId("shot_", clock.random, clock.now),
        footage: o.footage,
        visualPrompt: o.prompt,
        weight: Math.max(0.01, o.weight ?? 1),
        animation: { kenBurns: o.move ? { ...o.move } : randomCameraMove(clock.random) },
    };
    if (o.transition !== undefined) shot.transition = o.transition;
    if (o.footage === "motion-graphic") {
        shot.graphicText = o.prompt;
        shot.graphicTemplate = o.cardKind ?? "statement";
    }
    return shot;
}

export function newTrack(kind: TrackKind, existing: Track[], clock: Clock): Track {
    const n = existing.filter((t) => t.kind === kind).length + 1;
    return {
        id: newId("track_", clock.random, clock.now),
        kind,
        name: (kind === "overlay" ? "Overlay " : "Audio ") + n,
        muted: false,
        locked: false,
        clips: [],
    };
}

export interface NewClipOptions {
    kind: ClipKind;
    path?: string;
    startMs?: number;
    durationMs: number;
    sourceMs?: number;
}

function fileName(path: string): string {
    const parts = path.split(/[\\/]/);
    return parts[parts.length - 1] ?? path;
}

export function newClip(o: NewClipOptions, clock: Clock): Clip {
    const media = o.kind === "video" || o.kind === "image" || o.kind === "audio";
    const clip: Clip = {
        id: newId("clip_", clock.random, clock.now),
        kind: o.kind,
        label: media ? fileName(o.path ?? "") : o.kind === "text" ? "Text" : "Shape",
        startMs: Math.max(0, Math.round(o.startMs ?? 0)),
        durationMs: Math.max(1, Math.round(o.durationMs)),
        sourceInMs: 0,
        volume: o.kind === "audio" ? 0.8 : 1,
        fadeMs: o.kind === "video" || o.kind === "image" ? 0 : 400,
        x: 0.5,
        y: 0.5,
        scale: media ? 0.35 : o.kind === "text" ? 0.7 : 0.4,
        opacity: 1,
    };
    if (media) {
        clip.path = o.path ?? "";
        if (o.sourceMs !== undefined) clip.sourceMs = o.sourceMs;
    }
    if (o.kind === "text") {
        clip.text = "Your text";
        clip.animationPreset = "fade";
    }
    if (o.kind === "shape") {
        clip.shapeKind = "box";
        clip.thickness = 6;
        clip.animationPreset = "fade";
    }
    return clip;
}

/** Title from the script: its first non-empty line (or the whole trimmed script), at most 60 characters. */
export function titleFromScript(script: string): string {
    const trimmed = script.trim();
    const first = trimmed.split(/\r?\n/)[0]!.trim();
    const base = first || trimmed;
    if (!base) return "Untitled video";
    const chars = Array.from(base);
    if (chars.length <= 60) return base;
    return chars.slice(0, 60).join("").trim() + "…";
}

/** Narration length estimate: 400 ms a word (150 words a minute). */
export function estimateNarrationMs(text: string): number {
    return countWords(text) * 400;
}

export function splitWords(text: string): string[] {
    return text.split(/\s+/).filter((w) => w.length > 0);
}

export function countWords(text: string): number {
    return splitWords(text).length;
}

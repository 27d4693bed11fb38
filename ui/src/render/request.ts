// The render request as the native render job reads it: every time a whole, non-negative number of milliseconds.

export interface WordTiming {
    word: string;
    startMs: number;
    endMs: number;
}

export interface CaptionSpec {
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
    highlightColor: string;
    highlightBgColor: string;
    animation: string;
    direction: string;
}

export interface LightFx {
    kind: string;
    strength: number;
    variant: number;
    holdMs: number;
}

export interface TransitionSpec {
    kind: string;
    durationMs: number;
    clip?: string;
}

export interface CameraKey {
    ms: number;
    zoom: number;
    x: number;
    y: number;
}

export interface KenBurnsSpec {
    startZoom: number;
    endZoom: number;
    startX: number;
    startY: number;
    endX: number;
    endY: number;
    keys?: CameraKey[];
}

export interface BoardVideo {
    path: string;
    sourceInMs: number;
    startMs: number;
    endMs: number;
    x: number;
    y: number;
    w: number;
    h: number;
}

export interface MarkLayer {
    path: string;
    x: number;
    y: number;
    w: number;
    startMs: number;
    untilMs: number;
}

export interface AtmosLayer {
    path: string;
    loopMs: number;
    offsetMs: number;
    opacity: number;
    flip: boolean;
}

export interface RenderScene {
    visualPath?: string;
    visualKind: "image" | "video";
    sourceInMs: number;
    holdLast: boolean;
    durationMs: number;
    kenBurns?: KenBurnsSpec;
    graphic?: { template: string; text: string; backgroundColor?: string };
    words: WordTiming[];
    transition?: TransitionSpec;
    lightIn?: LightFx;
    lightOut?: LightFx;
    fadeOutMs?: number;
    punch?: number;
    grade?: true;
    overlays?: BoardVideo[];
    marks?: MarkLayer[];
    atmosphere?: AtmosLayer;
    origin: string;
}

export interface NarrationSpec {
    path: string;
    sourceInMs: number;
    startMs: number;
    volume: number;
    gains: { startMs: number; endMs: number; gain: number }[];
}

export interface NarrationClip {
    path: string;
    startMs: number;
    sourceInMs: number;
    volume: number;
    origin: string;
}

export interface MusicSpec {
    path: string;
    volume: number;
    duck: number;
    startMs: number;
}

export interface OverlaySpec {
    path: string;
    kind: "image" | "video";
    startMs: number;
    durationMs: number;
    sourceInMs: number;
    x: number;
    y: number;
    scale: number;
    opacity: number;
    fadeMs: number;
}

export interface GraphicLayer {
    kind: "text" | "shape";
    startMs: number;
    durationMs: number;
    preset: string;
    fadeMs: number;
    x: number;
    y: number;
    scale: number;
    opacity: number;
    text?: string;
    color?: string;
    align?: string;
    shapeKind?: string;
    shapeColor?: string;
    thickness?: number;
}

export interface AudioClipSpec {
    path: string;
    startMs: number;
    durationMs: number;
    sourceInMs: number;
    volume: number;
    fadeMs: number;
    repeat: boolean;
}

export interface SfxCueSpec {
    file: string;
    startMs: number;
    sourceInMs: number;
    durationMs: number;
    fadeOutMs: number;
    gain: number;
    looped?: true;
    fadeInMs?: number;
}

export interface PenClip {
    path: string;
    startMs: number;
    sourceInMs: number;
    volume: number;
}

export interface LookSpec {
    grade?: string;
    strength: number;
    finish?: string;
}

export interface RenderRequest {
    fps: number;
    width: number;
    height: number;
    outPath: string;
    scenes: RenderScene[];
    caption: CaptionSpec;
    narration?: NarrationSpec;
    narrationClips: NarrationClip[];
    silentScenes: number[];
    music?: MusicSpec;
    overlays: OverlaySpec[];
    graphics: GraphicLayer[];
    audioClips: AudioClipSpec[];
    sfx?: { volume: number; cues: SfxCueSpec[] };
    penClips: PenClip[];
    loudness: boolean;
    look?: LookSpec;
}

/** A time or count as the native reader takes it: rounded, never negative, 0 for anything not a number. */
export function wholeMs(v: number): number {
    return Number.isFinite(v) ? Math.max(0, Math.round(v)) : 0;
}

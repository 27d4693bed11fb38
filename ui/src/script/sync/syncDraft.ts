// The sync draft that the New sync wizard fills in memory, and its defaults.

import type { CameraMove, WordTiming } from "../../project/document";
import type { BeatAnalysis } from "../../timeline/beat";

export type SyncMode = "auto" | "exact" | "guided" | "beat";

/** One picture or clip of a sync. */
export interface SyncItem {
    id: string;
    kind: "image" | "video";
    /** The copy inside the project. */
    path: string;
    /** The file name it was added under. */
    label: string;
    /** A clip's length, when known. */
    sourceMs?: number;
    kenBurns: CameraMove;
}

/** One scene of guided mode. */
export interface GuideScene {
    id: string;
    startMs: number;
    endMs: number;
    text: string;
}

export interface BeatGrid {
    bpm: number;
    beats: number[];
    downbeat: number;
    barEnergy: number[];
}

export interface BeatSettings {
    /** Beats between cuts: 1, 2, 4, 8 or 16. */
    rate: number;
    followEnergy: boolean;
    fill: "fit" | "loop";
    startOnDownbeat: boolean;
    offsetMs: number;
    punch: number;
    flashDrops: boolean;
    /** A tempo the user set (halved, doubled or tapped). */
    bpm?: number;
}

export interface SyncDraft {
    id: string;
    name: string;
    mode: SyncMode;
    audio?: { path: string; label: string; durationMs: number };
    /** Silences of the audio as [startMs, endMs]. */
    silences: [number, number][];
    transcript: string;
    words: WordTiming[];
    guide: GuideScene[];
    sceneCount: "auto" | number;
    items: SyncItem[];
    orderEdited: boolean;
    cueFile?: { label: string; text: string };
    /** The start of every picture after the first, in ms. */
    cuts: number[];
    pacing: number;
    aspectRatio: "16:9" | "9:16";
    motion: boolean;
    fades: boolean;
    captions: boolean;
    snap: boolean;
    beat?: BeatAnalysis;
    beatGrid?: BeatGrid;
    beatSettings: BeatSettings;
}

export const MIN_PICTURE_MS = 300;
export const FLASH_MS = 500;
export const SNAP_MS = 300;
export const GUIDE_EDGE_MS = 1500;

export function defaultBeatSettings(): BeatSettings {
    return {
        rate: 4,
        followEnergy: false,
        fill: "fit",
        startOnDownbeat: true,
        offsetMs: 0,
        punch: 0.5,
        flashDrops: true,
    };
}

/** An id of a sync's own items: the prefix and eight base-36 characters from the generator. */
export function syncId(prefix: string, random: () => number): string {
    let out = "";
    while (out.length < 8) out += Math.floor(random() * 36).toString(36);
    return prefix + out;
}

export function newDraft(id: string): SyncDraft {
    return {
        id,
        name: "",
        mode: "auto",
        silences: [],
        transcript: "",
        words: [],
        guide: [],
        sceneCount: "auto",
        items: [],
        orderEdited: false,
        cuts: [],
        pacing: 0.7,
        aspectRatio: "16:9",
        motion: true,
        fades: true,
        captions: true,
        snap: false,
        beatSettings: defaultBeatSettings(),
    };
}

// A sync draft built into an ordinary project (origin "scenesync"): one scene per slot with its audio slice,
// caption words and picture.

import {
    defaultDirector,
    defaultSfx,
    type CameraMove,
    type Clock,
    type Project,
    type Scene,
    type WordTiming,
} from "../../project/document";
import { newId } from "../../project/ids";
import { randomCameraMove } from "../../tables/camera";
import { beatDrops } from "../../timeline/beat";
import type { SliceAnswer } from "../recording";
import type { SyncDraft } from "./syncDraft";
import { syncSlots, timingValid, type Slot } from "./syncTiming";
import { parseTimingFile } from "./timingFile";

export const NOT_LINED_UP = "The pictures and the audio don't line up yet.";

export interface SliceRequest {
    projectId: string;
    sourcePath: string;
    cuts: { sceneId: string; startMs: number; endMs: number }[];
}

export interface BuildDeps {
    slice: (req: SliceRequest) => Promise<SliceAnswer[]>;
    clock: Clock;
    /** A new project with the app's defaults. */
    base: () => Project;
}

/** Words of a text spread over a span by each word's share of characters (its length plus one). */
function spread(text: string, startMs: number, endMs: number): WordTiming[] {
    const words = text.split(/\s+/).filter(Boolean);
    const total = words.reduce((a, w) => a + Array.from(w).length + 1, 0);
    let at = startMs;
    return words.map((word) => {
        const from = at;
        at += ((Array.from(word).length + 1) / total) * (endMs - startMs);
        return { word, startMs: Math.round(from), endMs: Math.round(at) };
    });
}

/** The caption words of a sync: its transcript's, else (Exact Match with subtitles) the subtitles' spread over each cue. */
export function syncCaptionWords(draft: Pick<SyncDraft, "words" | "mode" | "cueFile">): WordTiming[] {
    if (draft.words.length > 0) return draft.words;
    if (draft.mode !== "exact" || !draft.cueFile) return [];
    const parsed = parseTimingFile(draft.cueFile.text);
    if (parsed.format !== "subtitles") return [];
    return parsed.cues.flatMap((cue, i) => {
        const end = cue.endMs ?? parsed.cues[i + 1]?.startMs ?? cue.startMs + 2000;
        return spread(cue.text ?? "", cue.startMs, Math.max(end, cue.startMs));
    });
}

/** The words said inside a slot, trimmed, relative to its start, their ends kept inside it. */
function slotWords(words: readonly WordTiming[], slot: Slot): WordTiming[] {
    return words
        .filter((w) => w.startMs >= slot.startMs && w.startMs < slot.endMs && w.word.trim() !== "")
        .map((w) => ({
            word: w.word.trim(),
            startMs: w.startMs - slot.startMs,
            endMs: Math.min(w.endMs, slot.endMs) - slot.startMs,
        }));
}

const still = (move: CameraMove): CameraMove => ({ ...move, enabled: false });

/**
 * Builds the project of a draft: slices the audio at its slots and makes one scene per slot. `waiting` builds the
 * guided scenes before every picture is there ("Create now, add pictures later").
 */
export async function buildSyncProject(draft: SyncDraft, deps: BuildDeps, waiting = false): Promise<Project> {
    const audio = draft.audio;
    if (!audio || (!waiting && !timingValid(draft))) throw new Error(NOT_LINED_UP);
    const slots: Slot[] = waiting
        ? draft.guide.map((g, i) => ({ startMs: g.startMs, endMs: g.endMs, item: i }))
        : syncSlots(draft.cuts, audio.durationMs, draft.items.length);
    const ids = slots.map(() => newId("scene_", deps.clock.random, deps.clock.now));
    const answer = await deps.slice({
        projectId: draft.id,
        sourcePath: audio.path,
        cuts: slots.map((s, i) => ({ sceneId: ids[i]!, startMs: s.startMs, endMs: s.endMs })),
    });
    const words = syncCaptionWords(draft);
    const scenes: Scene[] = slots.map((slot, i) => {
        const cut = answer.find((a) => a.sceneId === ids[i]);
        if (!cut || !cut.path) throw new Error(`The audio for picture ${i + 1} could not be cut.`);
        const said = slotWords(words, slot);
        const item = waiting && slot.item >= draft.items.length ? undefined : draft.items[slot.item];
        const move = item ? item.kenBurns : randomCameraMove(deps.clock.random);
        const scene: Scene = {
            id: ids[i]!,
            index: i,
            narration: said.map((w) => w.word).join(" "),
            visualPrompt: "",
            animation: { kenBurns: !draft.motion || item?.kind === "video" ? still(move) : { ...move } },
            audio: { path: cut.path, durationMs: cut.durationMs, sourceInMs: slot.startMs },
            words: said,
        };
        if (item) scene.visual = { kind: item.kind, source: "upload", path: item.path };
        return scene;
    });
    return projectOf(draft, scenes, words, deps);
}

function projectOf(draft: SyncDraft, scenes: Scene[], words: WordTiming[], deps: BuildDeps): Project {
    const audio = draft.audio!;
    const base = deps.base();
    const now = Math.floor(deps.clock.now());
    const title = draft.name.trim() || audio.label.replace(/\.[^.]+$/, "").trim() || "Untitled sync";
    const p: Project = {
        ...base,
        id: draft.id,
        origin: "scenesync",
        title,
        createdAt: now,
        updatedAt: now,
        scriptSource: "voiceover",
        voiceover: {
            path: audio.path,
            label: audio.label,
            durationMs: audio.durationMs,
            transcript: draft.transcript,
            words: [...words],
        },
        caption: { ...base.caption, enabled: draft.captions && words.length > 0 },
        targetScenes: scenes.length,
        imageStyle: "cinematic",
        aspectRatio: draft.aspectRatio,
        scenes,
        director: { ...defaultDirector(), transitionsEnabled: draft.fades },
    };
    if (draft.mode === "beat" && draft.beatGrid) {
        const s = draft.beatSettings;
        p.sfx = { ...defaultSfx(), enabled: false };
        p.cutPunch = s.punch;
        p.lightFx = { enabled: s.flashDrops, cuts: "all", style: "flash", strength: 0.8 };
        const cuts = scenes.slice(1).map((sc) => sc.audio!.sourceInMs!);
        const drops = new Set(s.flashDrops ? beatDrops(draft.beatGrid, cuts) : []);
        for (const sc of scenes.slice(1)) sc.lightFx = drops.has(sc.audio!.sourceInMs!) ? "flash" : "none";
    }
    return p;
}

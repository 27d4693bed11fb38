// Everything the timeline's lanes show that is computed from the project rather than stored in it: scene blocks
// with their shots, narration blocks, caption cues, the cuts and their transition titles, the sound cues and light
// effects on cuts. Recomputed whenever the project changes.

import type { Project, Scene } from "../project/document";
import type { ProjectTimeline } from "../project/timing";
import {
    captionCues,
    cutList,
    hookLeadInMs,
    placedShots,
    sceneTimeline,
    type CaptionCue,
    type Cut,
    type PlacedShot,
} from "./captionsAndCuts";
import { transitionOf } from "../tables/transitions";
import { timelineEndMs } from "./view";
import { soundCues, type SoundCueRecord } from "../sound/cues";
import { lightEffects, type LightRecord } from "../sound/light";
import { LIGHT_KINDS, SOUND_LIBRARY, type LibrarySound } from "../sound/library";

export interface SceneBlock {
    index: number;
    scene: Scene;
    startMs: number;
    durationMs: number;
    shots: PlacedShot[];
}

/** The sound cues and light effects of the video (the built-in library unless another is given). */
export interface EffectLanes {
    sounds: SoundCueRecord[];
    lights: LightRecord[];
}

/** Every lane but the sound and light ones, with the placed shots those are computed from. */
export interface PictureLanes {
    timeline: ProjectTimeline;
    leadInMs: number;
    /** The video's end, and the end of everything including layer clips past it. */
    videoMs: number;
    endMs: number;
    scenes: SceneBlock[];
    captions: CaptionCue[];
    cuts: Cut[];
    shots: PlacedShot[];
}

export type DerivedLanes = PictureLanes & EffectLanes;

export function derivePictureLanes(project: Project): PictureLanes {
    const timeline = sceneTimeline(project);
    const shots = placedShots(project, timeline);
    const scenes: SceneBlock[] = timeline.items.map((item, index) => ({
        index,
        scene: item.scene,
        startMs: item.startMs,
        durationMs: item.durationMs,
        shots: [],
    }));
    for (const s of shots) scenes[s.sceneIndex]!.shots.push(s);
    return {
        timeline,
        leadInMs: hookLeadInMs(project),
        videoMs: timeline.totalMs,
        endMs: timelineEndMs(timeline.totalMs, project.tracks),
        scenes,
        captions: project.caption?.enabled === false ? [] : captionCues(project, shots),
        cuts: cutList(project, shots),
        shots,
    };
}

/** The sound and light lanes of the project whose other lanes are `lanes`. */
export function deriveEffectLanes(
    project: Project,
    lanes: PictureLanes,
    library: readonly LibrarySound[] = SOUND_LIBRARY,
): EffectLanes {
    const sounds = soundCues(project, library, lanes.shots, lanes.timeline, lanes.cuts);
    return { sounds, lights: lightEffects(project, library, sounds, lanes.cuts) };
}

/** Minutes, seconds and tenths: "1:05.3". */
export function clockTenths(ms: number): string {
    const tenths = Math.max(0, Math.floor(ms / 100));
    const m = Math.floor(tenths / 600);
    const s = Math.floor((tenths % 600) / 10);
    return `${m}:${String(s).padStart(2, "0")}.${tenths % 10}`;
}

/** The name of a transition on the transitions lane: its label in the transitions table (the inspector's name). */
/** A sound cue's name on the Sound FX lane: the sound's label, and "(your pick)" when the shot named it. */
export function soundLabel(
    cue: Pick<SoundCueRecord, "sound" | "picked">,
    library: readonly LibrarySound[] = SOUND_LIBRARY,
): string {
    const label = library.find((s) => s.id === cue.sound)?.label ?? cue.sound;
    return cue.picked ? `${label} (your pick)` : label;
}

/** A light effect's name on the Light FX lane. */
export function lightLabel(kind: string): string {
    return LIGHT_KINDS.find((k) => k.value === kind)?.label ?? kind;
}

export function cutLabel(kind: string): string {
    return transitionOf(kind)?.label ?? kind;
}

/** The tooltip of a cut's block on the transitions lane. */
export function cutTitle(cut: Pick<Cut, "kind" | "cutMs" | "auto">): string {
    return `${cutLabel(cut.kind)} at ${clockTenths(cut.cutMs)}${cut.auto ? " (auto)" : ""} · click to change`;
}

/** The header of a selected cut: "Into scene {n}" at a scene change, else where in its scene it falls. */
export function cutHeading(cut: Pick<Cut, "sceneChange" | "sceneIndex" | "shotIndex">): string {
    if (cut.sceneChange) return `Into scene ${cut.sceneIndex + 1}`;
    return `Scene ${cut.sceneIndex + 1} · cut ${cut.shotIndex} → ${cut.shotIndex + 1}`;
}

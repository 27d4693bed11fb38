// What a scene's host clip is drawn from, and the key that says whether a stored clip is current.
import type { Project, Scene, WordTiming } from "../../project/document";
import { hostBeatTimes } from "../../project/hostBeatTimes";
import { sceneLength, takeStartMs } from "../../project/timing";
import { findCharacter, type HostCharacter } from "../../tables/characters";
import { projectFps } from "../clips/streamClip";
import { hostBox, hostPlace, hostSeed, type HostBox, type HostPlace } from "./hostBox";

export interface HostInputs {
    /** Id of the character drawn. */
    character: string;
    place: HostPlace;
    box: HostBox;
    durMs: number;
    fps: number;
    /** Pose and mood keys, t in seconds since the scene start. */
    poses: { t: number; pose: string }[];
    moods: { t: number; mood: string }[];
    audio?: { path: string; sourceInMs: number; durationMs: number };
    words: WordTiming[];
    seed: number;
    /** The character's looks (the key names it by id). */
    look: HostCharacter;
    /** One-based position of the scene, for the log. */
    sceneNumber: number;
}

interface Beat {
    word: number;
    pose: string;
    mood: string;
}

function sceneBeats(scene: Scene): Beat[] {
    const beats = scene.host?.beats;
    if (!Array.isArray(beats)) return [];
    return beats.filter(
        (b): b is Beat =>
            !!b &&
            typeof b === "object" &&
            Number.isInteger((b as Beat).word) &&
            typeof (b as Beat).pose === "string" &&
            typeof (b as Beat).mood === "string",
    );
}

const text = (v: unknown): string | undefined => (typeof v === "string" && v !== "" ? v : undefined);

/** The inputs of a scene's host clip. */
export function hostClipInputs(project: Project, scene: Scene): HostInputs {
    const character =
        text((scene.host as Record<string, unknown> | undefined)?.characterId) ??
        text(project.host?.characterId) ??
        "anchor";
    const place = hostPlace(scene.host?.place ?? project.host?.place);
    const durMs = sceneLength(scene);
    const beats = sceneBeats(scene);
    const times = hostBeatTimes(scene, beats, durMs);
    const audio = scene.audio && text(scene.audio.path) ? scene.audio : undefined;
    return {
        character,
        place,
        box: hostBox(place, project.aspectRatio, project.caption),
        durMs,
        fps: projectFps(project.fps),
        poses: beats.map((b, i) => ({ t: times[i]!, pose: b.pose })),
        moods: beats.map((b, i) => ({ t: times[i]!, mood: b.mood })),
        audio: audio && {
            path: audio.path,
            sourceInMs: takeStartMs(project, audio),
            durationMs: Number(audio.durationMs) || 0,
        },
        words: scene.words ?? [],
        seed: hostSeed(scene.id),
        look: findCharacter(character, project.characters ?? []),
        sceneNumber: project.scenes.findIndex((s) => s.id === scene.id) + 1,
    };
}

/** The key of a host clip: everything its frames depend on, version 7. */
export function hostKey(inputs: HostInputs): string {
    return JSON.stringify({
        v: 7,
        c: inputs.character,
        p: inputs.place,
        b: [inputs.box.w, inputs.box.h],
        d: inputs.durMs,
        f: inputs.fps,
        po: inputs.poses,
        mo: inputs.moods,
        a: inputs.audio ?? null,
        w: inputs.words.map((w) => [w.startMs, w.endMs]),
        s: inputs.seed,
    });
}

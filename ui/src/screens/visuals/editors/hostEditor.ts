// The talking host editor's model: a scene's host as it stands (the project's character and place unless the scene
// sets its own, the planned beats or the automatic ones), what each change writes (always marked as the user's),
// the character list, and the project-wide switches.

import type { Project, Scene } from "../../../project/document";
import { sceneShots } from "../../../project/timing";
import { hostBeats, hostSentences, type HostBeat, type Mood, type Pose, type SceneHost } from "../../../plan/hostPlan";
import { DATA_FOOTAGE } from "../../../tables/catalog";
import { cleanCharacter, HOST_PRESETS, sameCharacter, type HostCharacter } from "../../../tables/characters";
import { HOST_LIBRARY } from "../../../tables/hostLibrary";
import { MOOD_LABELS, POSE_LABELS } from "../../characters/charactersModel";

export { MOOD_LABELS, POSE_LABELS };

export const HOST_PLACES: readonly [string, string][] = [
    ["left", "Left"],
    ["right", "Right"],
    ["center", "Centre"],
    ["corner", "Corner"],
];

export const FACES_PICTURE = "It always faces the picture, so it points the right way from either side.";

/** The library's groups, in the order the list shows them. */
export const LIBRARY_GROUPS = ["history", "jobs", "everyday", "story"] as const;

type StoredHost = SceneHost & { characterId?: string };

export interface HostView {
    on: boolean;
    characterId: string;
    place: string;
    /** One per sentence: its text, pose and mood. */
    beats: { text: string; word: number; pose: Pose; mood: Mood }[];
    /** The beats are the automatic ones (none were planned or set). */
    automatic: boolean;
}

const narrated = (s: Scene) => s.narration.trim() !== "";

/** The beats the host would take in the scene by the automatic rules. */
export function automaticBeats(project: Pick<Project, "scenes" | "sourceMode">, scene: Scene): HostBeat[] {
    const told = project.scenes.filter(narrated);
    return hostBeats(scene, {
        opensVideo: told[0]?.id === scene.id,
        closesVideo: told[told.length - 1]?.id === scene.id,
        dataShot: sceneShots(scene, project.sourceMode).some((s) => DATA_FOOTAGE.includes(s.footage)),
        cycle: { next: 0 },
    });
}

function storedBeats(host: StoredHost | undefined): HostBeat[] | undefined {
    if (!Array.isArray(host?.beats) || host.beats.length === 0) return undefined;
    return host.beats;
}

/** The scene's host as the editor shows it. */
export function hostView(project: Project, scene: Scene): HostView {
    const host = scene.host as StoredHost | undefined;
    const stored = storedBeats(host);
    const beats = stored ?? automaticBeats(project, scene);
    const sentences = hostSentences(scene);
    return {
        on: host?.on === true,
        characterId: host?.characterId || project.host?.characterId || HOST_PRESETS[0]!.id,
        place: host?.place || project.host?.place || "right",
        beats: sentences.map((s) => {
            const b = beats.find((x) => x.word === s.first);
            return { text: s.text, word: s.first, pose: b?.pose ?? "idle", mood: b?.mood ?? "neutral" };
        }),
        automatic: stored === undefined,
    };
}

/** The scene's host with the changes, set by the user; a place or character equal to the project's is not kept. */
export function editHost(
    project: Project,
    scene: Scene,
    change: { on?: boolean; place?: string; characterId?: string; beats?: HostBeat[] },
): Partial<Scene> {
    const old = (scene.host ?? { on: false }) as StoredHost;
    const next: StoredHost = { ...old, ...change, by: "user" };
    if (next.place === (project.host?.place ?? "right")) delete next.place;
    if (next.characterId === project.host?.characterId) delete next.characterId;
    return { host: next };
}

/** The beats with one sentence's pose or mood changed (the others as shown). */
export function withBeat(view: HostView, word: number, change: { pose?: Pose; mood?: Mood }): HostBeat[] {
    return view.beats.map((b) => ({
        word: b.word,
        pose: b.word === word ? (change.pose ?? b.pose) : b.pose,
        mood: b.word === word ? (change.mood ?? b.mood) : b.mood,
    }));
}

/** "Use this host on every scene": the scene's character and place become the project's; no scene keeps its own. */
export function hostOnEveryScene(project: Project, scene: Scene): Pick<Project, "host" | "scenes"> {
    const view = hostView(project, scene);
    const host = { ...(project.host ?? {}), characterId: view.characterId, place: view.place };
    const scenes = project.scenes.map((s) => {
        if (!s.host) return s;
        const { characterId: _c, place: _p, ...rest } = s.host as StoredHost;
        return { ...s, host: { ...rest, by: s.id === scene.id ? "user" : rest.by } };
    });
    return { host, scenes };
}

/** "Switch on everywhere" / "Switch off everywhere": every narrated scene's host, set by the user. */
export function switchEverywhere(project: Project, on: boolean): Scene[] {
    return project.scenes.map((s) => (narrated(s) ? { ...s, host: { ...(s.host ?? {}), on, by: "user" } } : s));
}

// ---- characters ------------------------------------------------------------------------------------------------

export interface CharacterGroup {
    label: string;
    characters: readonly HostCharacter[];
}

/** The character list: the user's own, the ready-made ones, then the library by group. */
export function characterGroups(own: readonly HostCharacter[]): CharacterGroup[] {
    const groups: CharacterGroup[] = [];
    if (own.length > 0) groups.push({ label: "Your characters", characters: own });
    groups.push({ label: "Ready-made", characters: HOST_PRESETS });
    groups.push({
        label: `More characters (${HOST_LIBRARY.length}): ${LIBRARY_GROUPS.join(", ")}`,
        characters: LIBRARY_GROUPS.flatMap((g) => HOST_LIBRARY.filter((c) => c.group === g)),
    });
    return groups;
}

/** The project's characters with a copy of an own character added (its look kept with the video). */
export function withCharacterCopy(
    project: Pick<Project, "characters">,
    own: readonly HostCharacter[],
    id: string,
): Project["characters"] {
    const list = project.characters ?? [];
    const mine = own.find((c) => c.id === id);
    if (!mine || list.some((c) => (c as { id?: unknown }).id === id)) return list;
    return [...list, { ...mine }];
}

/** The sentence for an own character changed on the Hosts screen since this video copied it, or nothing. */
export function changedOnHostsScreen(
    project: Pick<Project, "characters">,
    own: readonly HostCharacter[],
    id: string,
): string | undefined {
    const mine = own.find((c) => c.id === id);
    const raw = (project.characters ?? []).find((c) => (c as { id?: unknown }).id === id);
    const copy = raw && cleanCharacter(raw, id);
    if (!mine || !copy || sameCharacter(mine, copy)) return undefined;
    return `${mine.name} was changed on the Hosts screen. This video still has the old look.`;
}

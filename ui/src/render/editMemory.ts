// The edit memory: the editing choices of the user's last exported videos (newest first, one entry per project), kept
// in local storage so that the next video can be cut differently and compared with the last one.

import type { Project, Shot } from "../project/document";
import { sceneShots } from "../project/timing";

export interface EditMemoryEntry {
    projectId: string;
    at: number;
    family?: string;
    /** How many cuts of each transition kind the video had (hard cuts left out). */
    transitions: Record<string, number>;
    /** The colour look as JSON text. */
    look?: string;
    /** The opening hook's style. */
    hook?: string;
    /** The music's name, else its path, when music is on. */
    music?: string;
    marks: string;
    style: string;
}

const MEMORY_SIZE = 12;

const text = (v: unknown): string | undefined => (typeof v === "string" && v.trim() !== "" ? v : undefined);

function firstShot(project: Project): Shot | undefined {
    const scene = project.scenes[0];
    return scene ? sceneShots(scene, project.sourceMode)[0] : undefined;
}

/** The opening hook's style when the video opens with one. */
function hookStyle(project: Project): string | undefined {
    const hook = firstShot(project)?.hook;
    if (!hook || hook.off === true) return undefined;
    return text(hook.style);
}

function musicOf(project: Project): string | undefined {
    const m = project.music;
    if (!m?.enabled) return undefined;
    return text(m.name) ?? text(m.path);
}

/** The entry an export of the project leaves in the memory. */
export function editMemoryEntry(project: Project, at: number): EditMemoryEntry {
    const transitions: Record<string, number> = {};
    for (const scene of project.scenes) {
        for (const shot of sceneShots(scene, project.sourceMode)) {
            const kind = text(shot.transition);
            if (kind && kind !== "none") transitions[kind] = (transitions[kind] ?? 0) + 1;
        }
    }
    const entry: EditMemoryEntry = {
        projectId: project.id,
        at,
        transitions,
        marks: text(project.marks) ?? "normal",
        style: project.imageStyle,
    };
    const family = text(project.editFamily);
    if (family) entry.family = family;
    if (project.look !== undefined) entry.look = JSON.stringify(project.look);
    const hook = hookStyle(project);
    if (hook) entry.hook = hook;
    const music = musicOf(project);
    if (music) entry.music = music;
    return entry;
}

/** Where the memory is kept: the stored entries read, and the whole list written back. */
export interface EditMemoryStore {
    read(): Record<string, unknown>[];
    write(entries: EditMemoryEntry[]): void;
}

function memory(store: EditMemoryStore): EditMemoryEntry[] {
    return store.read() as unknown as EditMemoryEntry[];
}

/** Records a finished export, in place of the project's earlier entry; a storage that cannot be written is ignored. */
export function rememberEdit(store: EditMemoryStore, project: Project, at: number): void {
    const rest = memory(store).filter((e) => e.projectId !== project.id);
    store.write([editMemoryEntry(project, at), ...rest].slice(0, MEMORY_SIZE));
}

/** The remembered exports of the user's other projects, newest first. */
export function recentEdits(store: EditMemoryStore, project: Pick<Project, "id">): EditMemoryEntry[] {
    return memory(store).filter((e) => e.projectId !== project.id);
}

/** The choices this project repeats from the last exported video of another project. */
export function sameAsLastVideo(store: EditMemoryStore, project: Project): string[] {
    const last = recentEdits(store, project)[0];
    if (!last) return [];
    const now = editMemoryEntry(project, 0);
    const same = (a: unknown, b: unknown) => typeof a === "string" && a === b;
    const out: string[] = [];
    if (same(now.look, last.look)) out.push("colour look");
    if (same(now.hook, last.hook)) out.push("opening hook style");
    if (same(now.music, last.music)) out.push("music");
    if (same(now.family, last.family)) out.push("cut style");
    return out;
}

/**
 * What the YouTube check compares the project with: the choices it repeats from the last export of another project,
 * or undefined when no other project was exported yet.
 */
export function repeatsOfLastVideo(store: EditMemoryStore, project: Project): string[] | undefined {
    return recentEdits(store, project).length > 0 ? sameAsLastVideo(store, project) : undefined;
}

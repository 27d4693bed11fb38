// What every slice of the application store is built with: the store's own state access, the outside services
// handed to the store, the autosave, and what the store knows of the projects on disk.

import type { Clock, Project, Scene } from "../../project/document";
import type { AppState, LogLevel, StoreDeps } from "../appStore";
import type { Autosave } from "../autosave";
import type { Prefs } from "../storage";

/** What the store knows of the library on disk; the library and the project slices share it. */
export interface DiskLedger {
    /** Fingerprints of what is on disk, by project id (set on opening and after each save). */
    onDisk: Map<string, string>;
    /** Projects known to exist on disk (listed, opened or saved). */
    stored: Set<string>;
    /** Counts list refreshes and deletions, so that a refresh answered after a newer one or a deletion is dropped. */
    listGeneration: number;
}

export interface SliceContext {
    set(partial: Partial<AppState>): void;
    get(): AppState;
    deps: StoreDeps;
    prefs: Prefs;
    clock: Clock;
    log(level: LogLevel, line: string): void;
    autosave: Autosave;
    disk: DiskLedger;
    /** Applies a change to the open project; does nothing when none is open or the change gives none. */
    edit(fn: (p: Project) => Project | undefined): void;
    /**
     * Applies a change the screens make by themselves, not the user (a choice no longer offered gives way to the
     * first that is, a stage is reached): it is written with the next edit, never on its own, so that a project
     * that is only looked at keeps its file.
     */
    settle(fn: (p: Project) => Project | undefined): void;
}

/** Merges fields into a copy; a field given as undefined is removed. */
export function merge<T extends object>(base: T, fields: Partial<T>): T {
    const out = { ...base } as Record<string, unknown>;
    for (const [k, v] of Object.entries(fields)) {
        if (v === undefined) delete out[k];
        else out[k] = v;
    }
    return out as T;
}

export function renumber(scenes: Scene[]): Scene[] {
    return scenes.map((s, i) => (s.index === i ? s : { ...s, index: i }));
}

export function errorText(e: unknown): string {
    return e instanceof Error ? e.message : String(e);
}

// The application store: navigation, the open project and the project list, and every action that creates,
// opens, edits, saves, closes and deletes projects. Built on zustand's vanilla store so that it runs without a DOM.
// Each area is a slice of its own in slices/<area>.ts, with its state and actions; this file joins them into the
// one store and starts the autosave that watches it.

import { createStore, type StoreApi } from "zustand/vanilla";
import type { Clock, Project } from "../project/document";
import type { Opened } from "../project/migrate";
import { Autosave, fingerprint } from "./autosave";
import { systemClock } from "./clock";
import type { StorageLike } from "./storage";
import { Prefs } from "./storage";
import type { DiskLedger, SliceContext } from "./slices/context";
import { createAutoRunSlice, type AutoRunSlice } from "./slices/autoRun";
import { createLibrarySlice, type LibrarySlice } from "./slices/library";
import { createNavigationSlice, type NavigationSlice } from "./slices/navigation";
import { createPreferencesSlice, type PreferencesSlice } from "./slices/preferences";
import { createProjectsSlice, saveDocument, type ProjectsSlice } from "./slices/projects";
import { createScenesSlice, type ScenesSlice } from "./slices/scenes";
import { createSyncSlice, type SyncSlice } from "./slices/sync";
import { createTracksSlice, type TracksSlice } from "./slices/tracks";
import { createVisualsSlice, type VisualsSlice } from "./slices/visuals";

export { STAGES, type Stage, type View } from "./slices/navigation";
export type { LibraryInfo } from "./slices/library";
export type { NewProjectOptions } from "./slices/projects";

export interface GeneratedScene {
    narration: string;
    visualPrompt: string;
}

export type LogLevel = "info" | "warn" | "error";

export interface StoreDeps {
    /** The native command call of the transport module. */
    invoke: <T>(name: string, args?: Record<string, unknown>) => Promise<T>;
    /**
     * Loads and opens (migrates and normalises) a stored project away from the page, which then never holds its
     * stored text; without it the store opens what `project_load` answers.
     */
    openStored?: (id: string) => Promise<Opened>;
    /** Whether the page runs inside the application window (outside it nothing is saved or listed). */
    inWindow: () => boolean;
    storage?: StorageLike | null;
    log?: (level: LogLevel, line: string) => void;
    /** Shows a warning box (title, message). */
    warn?: (title: string, message: string) => void;
    /** Sets or clears the `dark` class on the page's root element. */
    setDarkClass?: (dark: boolean) => void;
    /** Cuts a script into scenes with the chunk mode and target. */
    splitScript?: (
        script: string,
        mode: "auto" | "manual",
        target: number,
    ) => GeneratedScene[] | Promise<GeneratedScene[]>;
    clock?: Clock;
    timers?: { set: (fn: () => void, ms: number) => unknown; clear: (handle: unknown) => void };
}

/** The store's state and actions: one slice per area. */
export type AppState = NavigationSlice &
    PreferencesSlice &
    LibrarySlice &
    ProjectsSlice &
    ScenesSlice &
    TracksSlice &
    AutoRunSlice &
    SyncSlice &
    VisualsSlice;

export interface AppStore extends StoreApi<AppState> {
    autosave: Autosave;
    prefs: Prefs;
    /** Stops watching the store for autosave. */
    stopAutosave(): void;
}

export function createAppStore(deps: StoreDeps): AppStore {
    const prefs = new Prefs(deps.storage);
    const clock = deps.clock ?? systemClock;
    const log = deps.log ?? (() => undefined);
    const timers = deps.timers ?? {
        set: (fn: () => void, ms: number) => setTimeout(fn, ms),
        clear: (h: unknown) => clearTimeout(h as ReturnType<typeof setTimeout>),
    };
    const disk: DiskLedger = { onDisk: new Map(), stored: new Set(), listGeneration: 0 };

    // The autosave reads and saves through the store, which is made next; it calls back only after that.
    const autosave = new Autosave({
        current: () => store.getState().project,
        save: (doc) => saveDocument(context, doc),
        savedFingerprint: (id) => disk.onDisk.get(id),
        logError: (line) => log("error", line),
        reportFailures: (count, message) =>
            store.setState({ saveFailures: count, saveError: count >= 2 ? (message ?? undefined) : undefined }),
        now: () => clock.now(),
        setTimer: timers.set,
        clearTimer: timers.clear,
    });

    let context!: SliceContext;
    const store = createStore<AppState>()((set, get) => {
        context = {
            set,
            get,
            deps,
            prefs,
            clock,
            log,
            autosave,
            disk,
            edit: (fn: (p: Project) => Project | undefined) => {
                const p = get().project;
                if (!p) return;
                const next = fn(p);
                if (next && next !== p) set({ project: next });
            },
            settle: (fn: (p: Project) => Project | undefined) => {
                const p = get().project;
                if (!p) return;
                const next = fn(p);
                if (!next || next === p) return;
                // With nothing unsaved, the file stands for the settled copy too: no save follows from this change.
                const clean = disk.onDisk.get(p.id) === fingerprint(p);
                set({ project: next });
                if (clean) disk.onDisk.set(next.id, fingerprint(next));
            },
        };
        return {
            ...createNavigationSlice(context),
            ...createPreferencesSlice(context),
            ...createLibrarySlice(context),
            ...createProjectsSlice(context),
            ...createScenesSlice(context),
            ...createTracksSlice(context),
            ...createAutoRunSlice(context),
            ...createSyncSlice(context),
            ...createVisualsSlice(context),
        };
    });

    const unsubscribe = store.subscribe((state, prev) => {
        if (state.project && state.project !== prev.project) autosave.noteChange();
    });

    return Object.assign(store, { autosave, prefs, stopAutosave: unsubscribe });
}

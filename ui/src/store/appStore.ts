// The application store: navigation, the open project and the project list, and every action that creates,
// opens, edits, saves, closes and deletes projects. Built on zustand's vanilla store so that it runs without a DOM.

import { createStore, type StoreApi } from "zustand/vanilla";
import {
    newProject as makeProject,
    newScene,
    newTrack,
    titleFromScript,
    type CameraMove,
    type Clip,
    type Clock,
    type Project,
    type Scene,
    type Shot,
    type Track,
    type TrackKind,
} from "../project/document";
import {
    NewerProjectError,
    NEWER_PROJECT_TITLE,
    openDocument,
    defaultTranscription,
    isRecord,
} from "../project/migrate";
import { reanchorShots } from "../project/anchors";
import { computeSummary, listedSummary, type ProjectSummary } from "../project/summary";
import { randomCameraMove } from "../tables/camera";
import { applyTemplate } from "../project/template";
import { readOwnCharacters } from "./ownLists";
import { systemClock } from "./clock";
import { Autosave, fingerprint, type SaveOutcome } from "./autosave";
import { fitClip, nearestFreeStart } from "../timeline/trackPlacement";
import { KEYS, Prefs, type StorageLike, type Theme } from "./storage";

export type View =
    | "dashboard"
    | "projects"
    | "wizard"
    | "project"
    | "settings"
    | "scenesync"
    | "scenesync-wizard"
    | "whiteboard"
    | "whiteboard-wizard"
    | "whiteboard-project"
    | "characters";

export type Stage = "script" | "scenes" | "voice" | "plan" | "visuals" | "timeline";

export const STAGES: Stage[] = ["script", "scenes", "voice", "plan", "visuals", "timeline"];
export const WHITEBOARD_STAGES: Stage[] = ["voice", "plan", "visuals", "timeline"];
export const WIZARD_VIEWS: View[] = ["wizard", "scenesync-wizard", "whiteboard-wizard"];

export interface LibraryInfo {
    root: string;
    [extra: string]: unknown;
}

export interface GeneratedScene {
    narration: string;
    visualPrompt: string;
}

export type LogLevel = "info" | "warn" | "error";

export interface StoreDeps {
    /** The native command call of the transport module. */
    invoke: <T>(name: string, args?: Record<string, unknown>) => Promise<T>;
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

export interface NewProjectOptions {
    template?: string;
    from?: "dashboard" | "projects";
    origin?: Project["origin"];
    view?: View;
}

export interface AppState {
    view: View;
    stage: Stage;
    project: Project | undefined;
    summaries: ProjectSummary[];
    libraryInfo: LibraryInfo | undefined;
    loadingLibrary: boolean;
    libraryError: string | undefined;
    pendingVisuals: boolean;
    pendingAuto: boolean;
    theme: Theme;
    creatingProject: boolean;
    onboardingOpen: boolean;
    wizardReturnTo: View;
    /** Consecutive autosave failures and the last message, shown to the user after repeated failures. */
    saveFailures: number;
    saveError: string | undefined;

    setView(view: View): void;
    setStage(stage: Stage): void;
    clearPendingVisuals(): void;
    clearPendingAuto(): void;
    openOnboarding(): void;
    finishOnboarding(): void;
    setTheme(theme: Theme): void;
    toggleTheme(): void;
    refreshLibrary(): Promise<void>;
    setLibraryRoot(path: string, moveExisting: boolean): Promise<void>;
    newProject(options?: NewProjectOptions): Promise<void>;
    startWizardProject(): Promise<boolean>;
    cancelWizard(): void;
    openProject(id: string): Promise<void>;
    deleteProject(id: string): Promise<void>;
    closeProject(): Promise<void>;
    adoptBuiltProject(doc: Project): Promise<void>;
    save(): Promise<SaveOutcome>;
    generateScenes(): Promise<void>;
    setVoiceoverScenes(scenes: Scene[], recording: NonNullable<Project["voiceover"]>): void;
    rechunk(mode: "auto" | "manual", target: number): Promise<void>;
    patchProject(fields: Partial<Project>): void;
    setScenes(scenes: Scene[]): void;
    setScenesFromGenerated(scenes: GeneratedScene[], title: string): void;
    updateScene(id: string, fields: Partial<Scene>): void;
    updateShot(sceneId: string, shotId: string, fields: Partial<Shot>): void;
    updateShots(list: { sceneId: string; shotId: string; patch: Partial<Shot> }[]): void;
    addScene(afterId?: string): void;
    removeScene(id: string): void;
    moveScene(id: string, step: number): void;
    reorderScene(id: string, position: number): void;
    randomizeMotion(sceneId: string): void;
    randomizeAllMotion(): void;
    applyMotionToAll(move: CameraMove): void;
    setSceneMotion(sceneId: string, move: CameraMove): void;
    addTrack(kind: TrackKind, name?: string): string | undefined;
    removeTrack(id: string): void;
    patchTrack(id: string, fields: Partial<Track>): void;
    moveTrack(id: string, step: number): void;
    addClip(trackId: string, clip: Clip): void;
    updateClip(trackId: string, clipId: string, fields: Partial<Clip>): void;
    removeClip(trackId: string, clipId: string): void;
    moveClipToTrack(fromId: string, toId: string, clipId: string, startMs: number): void;
}

export const RECHUNK_REFUSED =
    "This project's scenes are cut from your recording — change the cut on the Script stage so the audio is re-cut with it.";

/** Keys of the wizard defaults record (besides `v`). */
export const WIZARD_DEFAULT_KEYS = [
    "imageStyle",
    "customStyle",
    "aspectRatio",
    "sourceMode",
    "chunkMode",
    "director",
    "auto",
    "voice",
    "music",
    "sfx",
    "lightFx",
    "caption",
    "cardBackground",
    "cardBackdrop",
    "mapTheme",
    "llm",
    "transcription",
    "transcriptionLanguage",
    "screenText",
    "template",
    "graphicsType",
    "look",
] as const;

const PICTURE_FIELDS = new Set([
    "visual",
    "cardClip",
    "transition",
    "transitionBy",
    "cutWhy",
    "characterIds",
    "sfx",
    "sfxSound",
    "lightFx",
    "hook",
    "hookClip",
    "photoTreatment",
    "treatmentClip",
    "wb",
    "marks",
    "marksBy",
    "atmos",
    "atmosBy",
]);

/** Merges fields into a copy; a field given as undefined is removed. */
function merge<T extends object>(base: T, fields: Partial<T>): T {
    const out = { ...base } as Record<string, unknown>;
    for (const [k, v] of Object.entries(fields)) {
        if (v === undefined) delete out[k];
        else out[k] = v;
    }
    return out as T;
}

function renumber(scenes: Scene[]): Scene[] {
    return scenes.map((s, i) => (s.index === i ? s : { ...s, index: i }));
}

function userMove(move: CameraMove): CameraMove {
    const { aim: _aim, keyframes: _keyframes, ...rest } = move;
    return { ...rest, by: "user" };
}

function listViewOf(p: Project | undefined): View {
    if (p?.origin === "scenesync") return "scenesync";
    if (p?.origin === "whiteboard") return "whiteboard";
    return "projects";
}

function sortSummaries(list: ProjectSummary[]): ProjectSummary[] {
    return [...list].sort((a, b) => b.updatedAt - a.updatedAt);
}

function errorText(e: unknown): string {
    return e instanceof Error ? e.message : String(e);
}

/** The wizard defaults of a project, as stored under `lumarro:wizard-defaults`. */
export function wizardDefaultsOf(p: Project): Record<string, unknown> {
    const out: Record<string, unknown> = { v: 1 };
    for (const k of WIZARD_DEFAULT_KEYS) {
        const v = p[k];
        if (v === undefined) continue;
        out[k] = structuredClone(v);
    }
    if (p.screenText) {
        const st: Record<string, unknown> = { mode: p.screenText.mode };
        if (p.screenText.target) st.target = p.screenText.target;
        out.screenText = st;
    }
    return out;
}

/** Overlays saved wizard defaults (only a record with `v` 1) on a new project. */
export function applyWizardDefaults(p: Project, saved: unknown): Project {
    if (!isRecord(saved) || saved.v !== 1) return p;
    const out: Record<string, unknown> = { ...p };
    for (const k of WIZARD_DEFAULT_KEYS) {
        if (saved[k] === undefined) continue;
        let v = structuredClone(saved[k]);
        if (k === "director" && isRecord(v)) {
            delete v.whiteboardScenes;
            v = { ...p.director, ...v };
        }
        out[k] = v;
    }
    if (saved.transcription === undefined && isRecord(saved.llm))
        out.transcription = defaultTranscription(saved.llm.provider);
    return out as Project;
}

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
    /** Fingerprints of what is on disk, by project id (set on opening and after each save). */
    const onDisk = new Map<string, string>();
    /** Projects known to exist on disk (listed, opened or saved). */
    const stored = new Set<string>();
    // The save routine lives inside the store (it reads and sets state); the autosave reaches it through this.
    const saveRef: { current: (doc: Project) => Promise<SaveOutcome> } = { current: async () => "skipped" };
    /** Counts list refreshes and deletions, so that a refresh answered after a newer one or a deletion is dropped. */
    let listGeneration = 0;
    let refreshing = 0;

    const store = createStore<AppState>()((set, get) => {
        const theme = prefs.theme();
        deps.setDarkClass?.(theme === "dark");

        /** Applies a change to the open project; does nothing when none is open. */
        const edit = (fn: (p: Project) => Project | undefined) => {
            const p = get().project;
            if (!p) return;
            const next = fn(p);
            if (next && next !== p) set({ project: next });
        };

        const editScenes = (fn: (scenes: Scene[]) => Scene[]) =>
            edit((p) => {
                const scenes = fn(p.scenes);
                return scenes === p.scenes ? p : { ...p, scenes: renumber(scenes) };
            });

        const editTrack = (id: string, fn: (t: Track) => Track) =>
            edit((p) => ({ ...p, tracks: p.tracks.map((t) => (t.id === id ? fn(t) : t)) }));

        /**
         * Before another project takes the open one's place, edits typed since the last save started (while a flush
         * or a load was awaited) are saved; a wizard's project is never written this way.
         */
        const leaveOpen = (nextId: string) => {
            const before = get().project;
            if (before && before.id !== nextId && !WIZARD_VIEWS.includes(get().view)) void autosave.flush(before);
        };

        const pendingFlag = (p: Project): Partial<AppState> =>
            p.auto?.enabled ? { pendingAuto: true } : { pendingVisuals: true };

        const newScenes = (gen: GeneratedScene[]) => gen.map((g, i) => newScene(g.narration, g.visualPrompt, i, clock));

        /** Writes a document; outside the window, inside a wizard or for a blank never-saved project it skips. */
        const saveDocument = async (doc: Project): Promise<SaveOutcome> => {
            if (!deps.inWindow()) return "skipped";
            const { view } = get();
            if (WIZARD_VIEWS.includes(view) && get().project?.id === doc.id) return "skipped";
            // A blank project that was never written stays unwritten; one that exists keeps saving even when the
            // user cleared its script, so that clearing is not silently lost.
            const blank = !doc.script.trim() && doc.origin !== "scenesync";
            if (blank && doc.scenes.length === 0 && !stored.has(doc.id)) return "skipped";
            const saved: Project = { ...doc, schemaVersion: 1, updatedAt: Math.floor(clock.now()) };
            const summary = computeSummary(saved);
            await deps.invoke("project_save", { id: saved.id, project: saved, summary });
            const isNew = !get().summaries.some((s) => s.id === saved.id);
            stored.add(saved.id);
            onDisk.set(saved.id, fingerprint(saved));
            // Only what the save itself changed goes into the open project: edits made meanwhile stay.
            const open = get().project;
            if (open && open.id === saved.id) {
                set({ project: { ...open, updatedAt: saved.updatedAt, schemaVersion: saved.schemaVersion } });
            }
            if (isNew) await get().refreshLibrary();
            else set({ summaries: sortSummaries(get().summaries.map((s) => (s.id === summary.id ? summary : s))) });
            return "saved";
        };
        saveRef.current = saveDocument;

        return {
            view: "dashboard",
            stage: "script",
            project: undefined,
            summaries: [],
            libraryInfo: undefined,
            loadingLibrary: false,
            libraryError: undefined,
            pendingVisuals: false,
            pendingAuto: false,
            theme,
            creatingProject: false,
            onboardingOpen: !prefs.onboardingDone(),
            wizardReturnTo: "projects",
            saveFailures: 0,
            saveError: undefined,

            setView: (view) => set({ view }),
            setStage: (stage) => set({ stage }),
            clearPendingVisuals: () => set({ pendingVisuals: false }),
            clearPendingAuto: () => set({ pendingAuto: false }),
            openOnboarding: () => set({ onboardingOpen: true }),
            finishOnboarding: () => {
                prefs.set(KEYS.onboarding, "1");
                set({ onboardingOpen: false });
            },
            setTheme: (t) => {
                deps.setDarkClass?.(t === "dark");
                prefs.set(KEYS.theme, t);
                set({ theme: t });
            },
            toggleTheme: () => get().setTheme(get().theme === "dark" ? "light" : "dark"),

            refreshLibrary: async () => {
                if (!deps.inWindow()) {
                    set({ summaries: [], libraryInfo: undefined });
                    return;
                }
                const generation = ++listGeneration;
                refreshing++;
                set({ loadingLibrary: true, libraryError: undefined });
                try {
                    const [list, info] = await Promise.all([
                        deps.invoke<ProjectSummary[]>("project_list"),
                        deps.invoke<LibraryInfo>("library_info"),
                    ]);
                    // A newer refresh or a deletion came after this list was read: it would bring back old entries.
                    if (generation !== listGeneration) return;
                    const summaries = Array.isArray(list)
                        ? list
                              .filter((s): s is ProjectSummary => isRecord(s) && typeof s.id === "string")
                              .map((s) => listedSummary(s as unknown as Record<string, unknown> & { id: string }))
                        : [];
                    for (const s of summaries) stored.add(s.id);
                    set({ summaries: sortSummaries(summaries), libraryInfo: info });
                } catch (e) {
                    if (generation === listGeneration) set({ libraryError: errorText(e) });
                } finally {
                    if (--refreshing === 0) set({ loadingLibrary: false });
                }
            },

            setLibraryRoot: async (path, moveExisting) => {
                const info = await deps.invoke<LibraryInfo>("library_set_root", { path, moveExisting });
                set({ libraryInfo: info });
                await get().refreshLibrary();
            },

            newProject: async (options = {}) => {
                if (get().creatingProject) return;
                set({ creatingProject: true });
                try {
                    await autosave.flush();
                    let p = applyWizardDefaults(makeProject(clock), prefs.getJson(KEYS.wizardDefaults));
                    if (!p.imageStyle) p.imageStyle = "cinematic";
                    if (options.origin) p.origin = options.origin;
                    const own = readOwnCharacters(prefs);
                    if (options.template) p = applyTemplate(p, options.template, own);
                    const hostId = prefs.channelHost();
                    const host = own.find((c) => c.id === hostId);
                    if (host) {
                        p.host = { ...p.host, place: p.host?.place ?? "left", characterId: host.id };
                        p.characters = [...(p.characters ?? []).filter((c) => c.id !== host.id), { ...host }];
                    }
                    if (!p.cardBackground) p.cardBackground = "#101018";
                    leaveOpen(p.id);
                    set({
                        project: p,
                        view: options.view ?? "wizard",
                        stage: "script",
                        wizardReturnTo:
                            options.from === "dashboard" || get().view === "dashboard" ? "dashboard" : "projects",
                        pendingAuto: false,
                        pendingVisuals: false,
                    });
                } finally {
                    set({ creatingProject: false });
                }
            },

            startWizardProject: async () => {
                const p = get().project;
                if (!p || get().creatingProject) return false;
                prefs.setJson(KEYS.wizardDefaults, wizardDefaultsOf(p));
                return true;
            },

            cancelWizard: () => set({ project: undefined, view: get().wizardReturnTo }),

            openProject: async (id) => {
                await autosave.flush();
                const raw = await deps.invoke<unknown>("project_load", { id });
                let opened;
                try {
                    opened = openDocument(raw, id);
                } catch (e) {
                    if (e instanceof NewerProjectError) {
                        log("warn", `project ${id}: ${e.message}`);
                        deps.warn?.(NEWER_PROJECT_TITLE, e.message);
                        return;
                    }
                    throw e;
                }
                const p = opened.project;
                log("info", opened.logLine);
                stored.add(p.id);
                onDisk.set(p.id, fingerprint(p));
                let view: View = "project";
                let stage: Stage;
                if (p.origin === "whiteboard") {
                    view = "whiteboard-project";
                    const wb = p.whiteboardStage ?? "ready";
                    stage =
                        wb === "ready"
                            ? "timeline"
                            : wb === "making" || wb === "plan"
                              ? "visuals"
                              : p.scenes.length > 0 && p.scenes.every((s) => s.audio)
                                ? "plan"
                                : "voice";
                } else if (p.origin === "scenesync") stage = "timeline";
                else stage = p.scenes.length === 0 ? "script" : "scenes";
                leaveOpen(p.id);
                set({ project: p, view, stage, pendingAuto: false, pendingVisuals: false });
            },

            deleteProject: async (id) => {
                // No save of this project may run after its folder is gone (it would bring the folder back).
                await autosave.drop(id);
                try {
                    await deps.invoke("project_delete", { id });
                } catch (e) {
                    // The project is still there (perhaps only in part): its saves resume, and the open copy is
                    // written again since what is left on disk is no longer known.
                    onDisk.delete(id);
                    await autosave.keep(id);
                    throw e;
                }
                stored.delete(id);
                onDisk.delete(id);
                listGeneration++;
                const open = get().project;
                set({ summaries: get().summaries.filter((s) => s.id !== id) });
                if (open?.id === id) set({ project: undefined, view: listViewOf(open) });
            },

            closeProject: async () => {
                const p = get().project;
                set({ project: undefined, view: listViewOf(p) });
                // The closed copy is saved after the view has changed, so a last edit is never lost.
                if (p) await autosave.flush(p);
            },

            adoptBuiltProject: async (doc) => {
                await autosave.flush();
                leaveOpen(doc.id);
                set({ project: doc, view: "project", stage: "timeline" });
                await autosave.flush(doc);
                await get().refreshLibrary();
            },

            save: async (): Promise<SaveOutcome> => {
                const p = get().project;
                if (!p) return "skipped";
                return autosave.exclusive(p.id, () => saveDocument(get().project?.id === p.id ? get().project! : p));
            },

            generateScenes: async () => {
                const p = get().project;
                if (!p || !deps.splitScript) return;
                const gen = await deps.splitScript(p.script, p.chunkMode, p.targetScenes);
                if (gen.length === 0) return;
                const cur = get().project;
                if (!cur || cur.id !== p.id) return;
                const next: Project = { ...cur, scenes: newScenes(gen) };
                if (!next.title.trim()) next.title = titleFromScript(next.script);
                set({ project: next, view: "project", stage: "scenes", ...pendingFlag(next) });
            },

            setVoiceoverScenes: (scenes, recording) => {
                const p = get().project;
                if (!p || scenes.length === 0) return;
                const next: Project = {
                    ...p,
                    script: recording.transcript,
                    scriptSource: "voiceover",
                    voiceover: recording,
                    scenes: renumber(scenes),
                };
                if (!next.title.trim()) next.title = titleFromScript(recording.transcript);
                set({ project: next, view: "project", stage: "scenes", ...pendingFlag(next) });
            },

            rechunk: async (mode, target) => {
                const p = get().project;
                if (!p) return;
                if (p.scriptSource === "voiceover") throw new Error(RECHUNK_REFUSED);
                const gen = deps.splitScript ? await deps.splitScript(p.script, mode, target) : [];
                edit((cur) =>
                    cur.id !== p.id
                        ? undefined
                        : {
                              ...cur,
                              chunkMode: mode,
                              targetScenes: target,
                              scenes: gen.map((g, i) => newScene(g.narration, g.narration, i, clock)),
                          },
                );
            },

            patchProject: (fields) => edit((p) => merge(p, fields)),

            setScenes: (scenes) =>
                edit((p) => ({
                    ...p,
                    scenes: renumber(
                        scenes.map((s) =>
                            s.animation?.kenBurns
                                ? s
                                : { ...s, animation: { kenBurns: randomCameraMove(clock.random) } },
                        ),
                    ),
                })),

            setScenesFromGenerated: (gen, title) =>
                edit((p) => ({ ...p, scenes: newScenes(gen), ...(title.trim() ? { title } : {}) })),

            updateScene: (id, fields) =>
                editScenes((scenes) =>
                    scenes.map((s) => {
                        if (s.id !== id) return s;
                        const next = merge(s, fields);
                        if (
                            fields.narration !== undefined &&
                            fields.narration !== s.narration &&
                            fields.shots === undefined &&
                            s.shots &&
                            s.shots.length > 0
                        ) {
                            next.shots = reanchorShots(s.shots, s.narration, fields.narration);
                        }
                        return next;
                    }),
                ),

            updateShot: (sceneId, shotId, fields) => get().updateShots([{ sceneId, shotId, patch: fields }]),

            updateShots: (list) =>
                editScenes((scenes) =>
                    scenes.map((s) => {
                        const mine = list.filter((u) => u.sceneId === s.id);
                        if (mine.length === 0) return s;
                        let next = s;
                        for (const { shotId, patch } of mine) {
                            if (next.shots && next.shots.length > 0) {
                                next = {
                                    ...next,
                                    shots: next.shots.map((sh) => (sh.id === shotId ? merge(sh, patch) : sh)),
                                };
                            } else {
                                const own: Record<string, unknown> = {};
                                for (const [k, v] of Object.entries(patch)) {
                                    if (k === "visualPrompt" || k === "animation") {
                                        if (v !== undefined) own[k] = v;
                                    } else if (PICTURE_FIELDS.has(k)) own[k] = v;
                                }
                                next = merge(next, own as Partial<Scene>);
                            }
                        }
                        return next;
                    }),
                ),

            addScene: (afterId) =>
                editScenes((scenes) => {
                    const at = afterId === undefined ? -1 : scenes.findIndex((s) => s.id === afterId);
                    const scene = newScene("", "", 0, clock);
                    const out = [...scenes];
                    out.splice(at < 0 ? out.length : at + 1, 0, scene);
                    return out;
                }),

            removeScene: (id) => editScenes((scenes) => scenes.filter((s) => s.id !== id)),

            moveScene: (id, step) =>
                editScenes((scenes) => {
                    const i = scenes.findIndex((s) => s.id === id);
                    const j = i + step;
                    if (i < 0 || j < 0 || j >= scenes.length || step === 0) return scenes;
                    const out = [...scenes];
                    [out[i], out[j]] = [out[j]!, out[i]!];
                    return out;
                }),

            reorderScene: (id, position) =>
                editScenes((scenes) => {
                    const i = scenes.findIndex((s) => s.id === id);
                    if (i < 0) return scenes;
                    const out = [...scenes];
                    const [scene] = out.splice(i, 1);
                    const to = Math.max(0, Math.min(out.length, Math.round(position)));
                    out.splice(to, 0, scene!);
                    return out;
                }),

            randomizeMotion: (sceneId) =>
                editScenes((scenes) =>
                    scenes.map((s) => (s.id === sceneId ? randomizeScene(s, clock.random, s.animation?.kenBurns) : s)),
                ),

            randomizeAllMotion: () =>
                editScenes((scenes) => {
                    let previous: CameraMove | undefined;
                    return scenes.map((s) => {
                        const next = randomizeScene(s, clock.random, previous);
                        previous = next.animation?.kenBurns;
                        return next;
                    });
                }),

            applyMotionToAll: (move) => editScenes((scenes) => scenes.map((s) => withMove(s, move))),

            setSceneMotion: (sceneId, move) =>
                editScenes((scenes) => scenes.map((s) => (s.id === sceneId ? withMove(s, move) : s))),

            addTrack: (kind, name) => {
                const p = get().project;
                if (!p) return undefined;
                const track = newTrack(kind, p.tracks, clock);
                if (name && name.trim()) track.name = name;
                set({ project: { ...p, tracks: [...p.tracks, track] } });
                return track.id;
            },

            removeTrack: (id) => edit((p) => ({ ...p, tracks: p.tracks.filter((t) => t.id !== id) })),

            patchTrack: (id, fields) => editTrack(id, (t) => merge(t, fields)),

            moveTrack: (id, step) =>
                edit((p) => {
                    const i = p.tracks.findIndex((t) => t.id === id);
                    const j = i + step;
                    if (i < 0 || j < 0 || j >= p.tracks.length || step === 0) return p;
                    const tracks = [...p.tracks];
                    [tracks[i], tracks[j]] = [tracks[j]!, tracks[i]!];
                    return { ...p, tracks };
                }),

            addClip: (trackId, clip) =>
                editTrack(trackId, (t) => {
                    const startMs = nearestFreeStart(t.clips, clip.durationMs, clip.startMs);
                    return { ...t, clips: [...t.clips, { ...clip, startMs }].sort((a, b) => a.startMs - b.startMs) };
                }),

            updateClip: (trackId, clipId, fields) =>
                editTrack(trackId, (t) => {
                    const clip = t.clips.find((c) => c.id === clipId);
                    if (!clip) return t;
                    const fitted = fitClip(t.clips, merge(clip, fields));
                    return {
                        ...t,
                        clips: t.clips.map((c) => (c.id === clipId ? fitted : c)).sort((a, b) => a.startMs - b.startMs),
                    };
                }),

            removeClip: (trackId, clipId) =>
                editTrack(trackId, (t) => ({ ...t, clips: t.clips.filter((c) => c.id !== clipId) })),

            moveClipToTrack: (fromId, toId, clipId, startMs) =>
                edit((p) => {
                    const from = p.tracks.find((t) => t.id === fromId);
                    const to = p.tracks.find((t) => t.id === toId);
                    const clip = from?.clips.find((c) => c.id === clipId);
                    if (!from || !to || !clip || from.kind !== to.kind) return p;
                    const others = to.clips.filter((c) => c.id !== clipId);
                    const moved = { ...clip, startMs: nearestFreeStart(others, clip.durationMs, startMs) };
                    return {
                        ...p,
                        tracks: p.tracks.map((t) => {
                            if (t.id === toId)
                                return { ...t, clips: [...others, moved].sort((a, b) => a.startMs - b.startMs) };
                            if (t.id === fromId) return { ...t, clips: t.clips.filter((c) => c.id !== clipId) };
                            return t;
                        }),
                    };
                }),
        };
    });

    const autosave = new Autosave({
        current: () => store.getState().project,
        save: (doc) => saveRef.current(doc),
        savedFingerprint: (id) => onDisk.get(id),
        logError: (line) => log("error", line),
        reportFailures: (count, message) =>
            store.setState({ saveFailures: count, saveError: count >= 2 ? (message ?? undefined) : undefined }),
        now: () => clock.now(),
        setTimer: timers.set,
        clearTimer: timers.clear,
    });

    const unsubscribe = store.subscribe((state, prev) => {
        if (state.project && state.project !== prev.project) autosave.noteChange();
    });

    return Object.assign(store, { autosave, prefs, stopAutosave: unsubscribe });

    function randomizeScene(s: Scene, random: () => number, exclude: CameraMove | undefined): Scene {
        const move = randomCameraMove(random, exclude);
        const next: Scene = { ...s, animation: { kenBurns: move } };
        if (s.shots && s.shots.length > 0) {
            next.shots = s.shots.map((sh, i) =>
                i === 0
                    ? { ...sh, animation: { kenBurns: { ...move } } }
                    : { ...sh, animation: { kenBurns: randomCameraMove(random, sh.animation?.kenBurns) } },
            );
        }
        return next;
    }

    function withMove(s: Scene, move: CameraMove): Scene {
        const kb = userMove(move);
        const next: Scene = { ...s, animation: { kenBurns: { ...kb } } };
        if (s.shots) next.shots = s.shots.map((sh) => ({ ...sh, animation: { kenBurns: { ...kb } } }));
        return next;
    }
}

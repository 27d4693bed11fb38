// The projects: creating one (with the saved wizard defaults and the channel host), opening, saving, closing,
// adopting a built one and deleting, and the state of the autosave that the screens show.

import { newProject as makeProject, type Project } from "../../project/document";
import {
    NewerProjectError,
    NEWER_PROJECT_TITLE,
    openDocument,
    defaultTranscription,
    isRecord,
    type Opened,
} from "../../project/migrate";
import { computeSummary } from "../../project/summary";
import { applyTemplate } from "../../project/template";
import { fingerprint, type SaveOutcome } from "../autosave";
import { readOwnCharacters } from "../ownLists";
import { KEYS } from "../storage";
import type { StoreDeps } from "../appStore";
import type { SliceContext } from "./context";
import { sortSummaries } from "./library";
import { listViewOf, WIZARD_VIEWS, type Stage, type View } from "./navigation";

export interface NewProjectOptions {
    template?: string;
    from?: "dashboard" | "projects";
    origin?: Project["origin"];
    view?: View;
}

export interface ProjectsSlice {
    project: Project | undefined;
    creatingProject: boolean;
    wizardReturnTo: View;
    /** Consecutive autosave failures and the last message, shown to the user after repeated failures. */
    saveFailures: number;
    saveError: string | undefined;
    /** What opening the open project reset or cut (its unreadable fields), shown until dismissed. */
    openNotes: string[];

    newProject(options?: NewProjectOptions): Promise<void>;
    startWizardProject(): Promise<boolean>;
    cancelWizard(): void;
    openProject(id: string): Promise<void>;
    deleteProject(id: string): Promise<void>;
    closeProject(): Promise<void>;
    adoptBuiltProject(doc: Project): Promise<void>;
    save(): Promise<SaveOutcome>;
    dismissOpenNotes(): void;
}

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

/** Writes a document; outside the window, inside a wizard or for a blank never-saved project it skips. */
export async function saveDocument({ set, get, deps, clock, disk }: SliceContext, doc: Project): Promise<SaveOutcome> {
    if (!deps.inWindow()) return "skipped";
    const { view } = get();
    if (WIZARD_VIEWS.includes(view) && get().project?.id === doc.id) return "skipped";
    // A blank project that was never written stays unwritten; one that exists keeps saving even when the
    // user cleared its script, so that clearing is not silently lost.
    const blank = !doc.script.trim() && doc.origin !== "scenesync";
    if (blank && doc.scenes.length === 0 && !disk.stored.has(doc.id)) return "skipped";
    const saved: Project = { ...doc, schemaVersion: 1, updatedAt: Math.floor(clock.now()) };
    const summary = computeSummary(saved);
    await deps.invoke("project_save", { id: saved.id, project: saved, summary });
    const isNew = !get().summaries.some((s) => s.id === saved.id);
    disk.stored.add(saved.id);
    disk.onDisk.set(saved.id, fingerprint(saved));
    // Only what the save itself changed goes into the open project: edits made meanwhile stay.
    const open = get().project;
    if (open && open.id === saved.id) {
        set({ project: { ...open, updatedAt: saved.updatedAt, schemaVersion: saved.schemaVersion } });
    }
    if (isNew) await get().refreshLibrary();
    else set({ summaries: sortSummaries(get().summaries.map((s) => (s.id === summary.id ? summary : s))) });
    return "saved";
}

/** The stage a project opens at. */
function openingStage(p: Project): { view: View; stage: Stage } {
    if (p.origin === "whiteboard") {
        const wb = p.whiteboardStage ?? "ready";
        const stage: Stage =
            wb === "ready"
                ? "timeline"
                : wb === "making" || wb === "plan"
                  ? "visuals"
                  : p.scenes.length > 0 && p.scenes.every((s) => s.audio)
                    ? "plan"
                    : "voice";
        return { view: "whiteboard-project", stage };
    }
    if (p.origin === "scenesync") return { view: "project", stage: "timeline" };
    return { view: "project", stage: p.scenes.length === 0 ? "script" : "scenes" };
}

/** Loads and opens a stored project: away from the page where the store can, else from what `project_load` answers. */
export async function openStoredProject(deps: StoreDeps, id: string): Promise<Opened> {
    if (deps.openStored) return deps.openStored(id);
    return openDocument(await deps.invoke<unknown>("project_load", { id }), id);
}

export function createProjectsSlice(ctx: SliceContext): ProjectsSlice {
    const { set, get, deps, prefs, clock, log, autosave, disk } = ctx;

    /**
     * Before another project takes the open one's place, edits typed since the last save started (while a flush
     * or a load was awaited) are saved; a wizard's project is never written this way.
     */
    const leaveOpen = (nextId: string) => {
        const before = get().project;
        if (before && before.id !== nextId && !WIZARD_VIEWS.includes(get().view)) void autosave.flush(before);
    };

    return {
        project: undefined,
        creatingProject: false,
        wizardReturnTo: "projects",
        saveFailures: 0,
        saveError: undefined,
        openNotes: [],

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
                    openNotes: [],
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
            let opened;
            try {
                opened = await openStoredProject(deps, id);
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
            for (const note of opened.notes) log("warn", `project ${p.id}: ${note}`);
            disk.stored.add(p.id);
            disk.onDisk.set(p.id, fingerprint(p));
            const { view, stage } = openingStage(p);
            leaveOpen(p.id);
            set({ project: p, view, stage, pendingAuto: false, pendingVisuals: false, openNotes: opened.notes });
        },

        deleteProject: async (id) => {
            // No save of this project may run after its folder is gone (it would bring the folder back).
            await autosave.drop(id);
            try {
                await deps.invoke("project_delete", { id });
            } catch (e) {
                // The project is still there (perhaps only in part): its saves resume, and the open copy is
                // written again since what is left on disk is no longer known.
                disk.onDisk.delete(id);
                await autosave.keep(id);
                throw e;
            }
            disk.stored.delete(id);
            disk.onDisk.delete(id);
            disk.listGeneration++;
            const open = get().project;
            set({ summaries: get().summaries.filter((s) => s.id !== id) });
            if (open?.id === id) set({ project: undefined, view: listViewOf(open), openNotes: [] });
        },

        closeProject: async () => {
            const p = get().project;
            set({ project: undefined, view: listViewOf(p), openNotes: [] });
            // The closed copy is saved after the view has changed, so a last edit is never lost.
            if (p) await autosave.flush(p);
        },

        adoptBuiltProject: async (doc) => {
            await autosave.flush();
            leaveOpen(doc.id);
            set({ project: doc, view: "project", stage: "timeline", openNotes: [] });
            await autosave.flush(doc);
            await get().refreshLibrary();
        },

        save: async (): Promise<SaveOutcome> => {
            const p = get().project;
            if (!p) return "skipped";
            return autosave.exclusive(p.id, async () => {
                const doc = get().project?.id === p.id ? get().project! : p;
                // Not edited since it was read or last written: the file already holds it, and keeps its bytes.
                if (disk.onDisk.get(doc.id) === fingerprint(doc)) return "saved";
                return saveDocument(ctx, doc);
            });
        },

        dismissOpenNotes: () => set({ openNotes: [] }),
    };
}

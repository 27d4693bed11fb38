import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppStore, type AppStore, type StoreDeps } from "./appStore";
import { RECHUNK_REFUSED } from "./slices/scenes";
import { newProject, type Project } from "../project/document";
import type { StorageLike } from "./storage";
import { systemClock } from "./clock";

interface Deferred {
    resolve: () => void;
    reject: (e: Error) => void;
}

/** A stand-in for the native project store: documents on "disk", a call log, and saves that can be held or fail. */
function fakeNative() {
    const disk = new Map<string, { project: Project; summary: { id: string; updatedAt: number } }>();
    const calls: string[] = [];
    const held: Deferred[] = [];
    const state = { hold: false, fail: 0, failDelete: false };
    const invoke = async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
        calls.push(name);
        switch (name) {
            case "project_save": {
                if (state.hold) await new Promise<void>((resolve, reject) => held.push({ resolve, reject }));
                if (state.fail > 0) {
                    state.fail--;
                    throw new Error("disk full");
                }
                const copy = JSON.parse(JSON.stringify(args)) as {
                    id: string;
                    project: Project;
                    summary: { id: string; updatedAt: number };
                };
                disk.set(copy.id, { project: copy.project, summary: copy.summary });
                return null as T;
            }
            case "project_load": {
                const f = disk.get(args.id as string);
                if (!f) throw new Error("project not found");
                return JSON.parse(JSON.stringify(f.project)) as T;
            }
            case "project_list":
                return [...disk.values()].map((f) => f.summary) as T;
            case "library_info":
                return { root: "/lib" } as T;
            case "project_delete":
                if (state.failDelete) throw new Error("failed to delete project: Device or resource busy");
                disk.delete(args.id as string);
                return null as T;
            default:
                throw new Error("unknown command " + name);
        }
    };
    return { disk, calls, held, state, invoke };
}

function memoryStorage(init: Record<string, string> = {}): StorageLike & { data: Map<string, string> } {
    const data = new Map(Object.entries(init));
    return {
        data,
        getItem: (k) => data.get(k) ?? null,
        setItem: (k, v) => void data.set(k, v),
        removeItem: (k) => void data.delete(k),
    };
}

const throwingStorage: StorageLike = {
    getItem: () => {
        throw new Error("denied");
    },
    setItem: () => {
        throw new Error("denied");
    },
    removeItem: () => {
        throw new Error("denied");
    },
};

let native: ReturnType<typeof fakeNative>;
let logs: string[];
let store: AppStore;

function make(extra: Partial<StoreDeps> = {}): AppStore {
    return createAppStore({
        invoke: native.invoke,
        inWindow: () => true,
        storage: memoryStorage(),
        log: (level, line) => logs.push(`${level}: ${line}`),
        splitScript: (script) =>
            script
                .split(/\n+/)
                .filter(Boolean)
                .map((t) => ({ narration: t, visualPrompt: t })),
        ...extra,
    });
}

function storedProject(id: string, extra: Partial<Project> = {}): Project {
    const p = { ...newProject(systemClock), id, title: "Stored", script: "Once upon a time.", ...extra };
    native.disk.set(id, { project: p, summary: { id, updatedAt: p.updatedAt } });
    return p;
}

/** An image clip on a track, with only its place and length chosen. */
const clip = (id: string, startMs: number, durationMs: number) => ({
    id,
    kind: "image" as const,
    label: id,
    startMs,
    durationMs,
    sourceInMs: 0,
    volume: 1,
    fadeMs: 0,
    x: 0.5,
    y: 0.5,
    scale: 0.35,
    opacity: 1,
});

/** Opens a stored project, edits it and lets its autosave start and hang in the native call. */
async function openWithHeldSave(id: string, title: string): Promise<void> {
    storedProject(id);
    await store.getState().openProject(id);
    store.getState().patchProject({ title });
    native.state.hold = true;
    await vi.advanceTimersByTimeAsync(1200);
}

const saves = () => native.calls.filter((c) => c === "project_save").length;
const flushPromises = async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
};

beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1_800_000_000_000);
    native = fakeNative();
    logs = [];
    store = make();
});

afterEach(() => {
    store.stopAutosave();
    vi.useRealTimers();
});

describe("autosave timing", () => {
    it("saves 1.2 s after a single edit", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ title: "New title" });
        await vi.advanceTimersByTimeAsync(1199);
        expect(saves()).toBe(0);
        await vi.advanceTimersByTimeAsync(1);
        expect(saves()).toBe(1);
        expect(native.disk.get("proj_a")!.project.title).toBe("New title");
    });

    it("saves 5 s after the first of edits made every second, not later", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        for (let i = 0; i < 8; i++) {
            store.getState().patchProject({ title: "t" + i });
            await vi.advanceTimersByTimeAsync(1000);
            if (i === 4) expect(saves()).toBe(1);
            if (i < 4) expect(saves()).toBe(0);
        }
    });

    it("saves nothing when an edit restores the saved state, and nothing after opening alone", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ title: "Changed" });
        store.getState().patchProject({ title: "Stored" });
        await vi.advanceTimersByTimeAsync(6000);
        await store.getState().closeProject();
        expect(saves()).toBe(0);
    });

    it("saves nothing inside the wizard, then writes and refreshes the library after it", async () => {
        await store.getState().newProject({ from: "dashboard" });
        expect(store.getState().view).toBe("wizard");
        store.getState().patchProject({ script: "First line.\nSecond line." });
        await vi.advanceTimersByTimeAsync(6000);
        expect(saves()).toBe(0);
        expect(await store.getState().startWizardProject()).toBe(true);
        await store.getState().generateScenes();
        expect(store.getState()).toMatchObject({ view: "project", stage: "scenes", pendingVisuals: true });
        expect(store.getState().project!.title).toBe("First line.");
        await vi.advanceTimersByTimeAsync(1200);
        expect(saves()).toBe(1);
        expect(native.calls).toContain("project_list");
        expect(store.getState().summaries.map((s) => s.id)).toEqual([store.getState().project!.id]);
    });

    it("never saves outside the application window", async () => {
        store.stopAutosave();
        store = make({ inWindow: () => false });
        await store.getState().newProject();
        store.getState().setView("project");
        store.getState().patchProject({ script: "Words." });
        expect(await store.getState().save()).toBe("skipped");
        expect(saves()).toBe(0);
    });
});

describe("saving keeps edits (fault: saved copy replaced the open project)", () => {
    it("keeps edits made while a save runs and saves them next", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ title: "First" });
        native.state.hold = true;
        await vi.advanceTimersByTimeAsync(1200);
        expect(native.held).toHaveLength(1);
        store.getState().patchProject({ script: "Edited during the save." });
        native.state.hold = false;
        native.held.shift()!.resolve();
        await flushPromises();
        const p = store.getState().project!;
        expect(p.script).toBe("Edited during the save.");
        expect(p.updatedAt).toBe(Date.now());
        await vi.advanceTimersByTimeAsync(1200);
        expect(native.disk.get("proj_a")!.project.script).toBe("Edited during the save.");
        expect(native.disk.get("proj_a")!.project.title).toBe("First");
    });

    it("runs an explicit save after the autosave under way, never beside it or after a deletion began", async () => {
        await openWithHeldSave("proj_a", "one");
        store.getState().patchProject({ title: "two" });
        const explicit = store.getState().save();
        await flushPromises();
        expect(saves()).toBe(1);
        native.state.hold = false;
        native.held.shift()!.resolve();
        await expect(explicit).resolves.toBe("saved");
        expect(saves()).toBe(2);
        expect(native.disk.get("proj_a")!.project.title).toBe("two");

        native.state.hold = true;
        store.getState().patchProject({ title: "three" });
        await vi.advanceTimersByTimeAsync(1200);
        const deleting = store.getState().deleteProject("proj_a");
        native.state.hold = false;
        native.held.shift()!.resolve();
        const late = store.getState().save();
        await deleting;
        await late;
        await vi.advanceTimersByTimeAsync(10000);
        expect(native.disk.has("proj_a")).toBe(false);
    });

    it("does not run two saves at once", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        native.state.hold = true;
        store.getState().patchProject({ title: "one" });
        await vi.advanceTimersByTimeAsync(1200);
        store.getState().patchProject({ title: "two" });
        await vi.advanceTimersByTimeAsync(1200);
        store.getState().patchProject({ title: "three" });
        await vi.advanceTimersByTimeAsync(1200);
        expect(native.held).toHaveLength(1);
        native.state.hold = false;
        native.held.shift()!.resolve();
        await vi.advanceTimersByTimeAsync(0);
        expect(saves()).toBe(2);
        expect(native.disk.get("proj_a")!.project.title).toBe("three");
    });
});

describe("switching and deleting flush first (fault: pending edits dropped)", () => {
    it("closing saves the last edit at once", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ title: "Last words" });
        await store.getState().closeProject();
        expect(store.getState()).toMatchObject({ project: undefined, view: "projects" });
        expect(native.disk.get("proj_a")!.project.title).toBe("Last words");
        await vi.advanceTimersByTimeAsync(6000);
        expect(saves()).toBe(1);
    });

    it("opening another project saves the pending edit before loading", async () => {
        storedProject("proj_a");
        storedProject("proj_b", { origin: "scenesync" });
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ title: "Kept" });
        await store.getState().openProject("proj_b");
        expect(native.calls.indexOf("project_save")).toBeLessThan(native.calls.lastIndexOf("project_load"));
        expect(native.disk.get("proj_a")!.project.title).toBe("Kept");
        expect(store.getState()).toMatchObject({ view: "project", stage: "timeline" });
    });

    it("keeps edits typed while another project is being opened or started", async () => {
        for (const leave of ["open", "new", "adopt"] as const) {
            native = fakeNative();
            store.stopAutosave();
            store = make();
            storedProject("proj_a");
            storedProject("proj_b");
            await store.getState().openProject("proj_a");
            store.getState().patchProject({ title: "Before leaving" });
            native.state.hold = true;
            const leaving =
                leave === "open"
                    ? store.getState().openProject("proj_b")
                    : leave === "new"
                      ? store.getState().newProject()
                      : store
                            .getState()
                            .adoptBuiltProject({ ...newProject(systemClock), id: "proj_c", script: "Built." });
            await flushPromises();
            expect(native.held).toHaveLength(1);
            store.getState().patchProject({ title: "Typed while leaving" });
            native.state.hold = false;
            native.held.shift()!.resolve();
            await leaving;
            await vi.advanceTimersByTimeAsync(10000);
            expect(native.disk.get("proj_a")!.project.title, leave).toBe("Typed while leaving");
        }
    });

    it("deleting waits for a save in flight and no save brings the project back", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ title: "x" });
        native.state.hold = true;
        await vi.advanceTimersByTimeAsync(1200);
        store.getState().patchProject({ title: "y" });
        const deleting = store.getState().deleteProject("proj_a");
        await flushPromises();
        expect(native.calls).not.toContain("project_delete");
        native.state.hold = false;
        native.held.shift()!.resolve();
        await deleting;
        await vi.advanceTimersByTimeAsync(10000);
        expect(native.disk.has("proj_a")).toBe(false);
        expect(native.calls.lastIndexOf("project_save")).toBeLessThan(native.calls.indexOf("project_delete"));
        expect(store.getState()).toMatchObject({ project: undefined, view: "projects" });
    });

    it("keeps saving a project whose deletion failed", async () => {
        storedProject("proj_a");
        await store.getState().refreshLibrary();
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ title: "Typed before deleting" });
        native.state.failDelete = true;
        await expect(store.getState().deleteProject("proj_a")).rejects.toThrow(
            "failed to delete project: Device or resource busy",
        );
        expect(store.getState().project!.title).toBe("Typed before deleting");
        expect(store.getState().summaries.map((s) => s.id)).toEqual(["proj_a"]);
        expect(native.disk.get("proj_a")!.project.title).toBe("Typed before deleting");
        store.getState().patchProject({ title: "Typed after" });
        await vi.advanceTimersByTimeAsync(1200);
        expect(native.disk.get("proj_a")!.project.title).toBe("Typed after");
    });
});

describe("project list", () => {
    it("an answer older than a deletion or a newer refresh does not bring back what they changed", async () => {
        storedProject("proj_a");
        storedProject("proj_b");
        const held: (() => void)[] = [];
        let holdList = false;
        store.stopAutosave();
        store = make({
            invoke: async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
                const answer = await native.invoke<T>(name, args);
                if (name === "project_list" && holdList) await new Promise<void>((resolve) => held.push(resolve));
                return answer;
            },
        });
        await store.getState().refreshLibrary();
        holdList = true;
        const stale = store.getState().refreshLibrary();
        await flushPromises();
        await store.getState().deleteProject("proj_a");
        held.shift()!();
        await stale;
        expect(store.getState().summaries.map((s) => s.id)).toEqual(["proj_b"]);

        const older = store.getState().refreshLibrary();
        await flushPromises();
        storedProject("proj_c");
        holdList = false;
        await store.getState().refreshLibrary();
        held.shift()!();
        await older;
        expect(
            store
                .getState()
                .summaries.map((s) => s.id)
                .sort(),
        ).toEqual(["proj_b", "proj_c"]);
        expect(store.getState().loadingLibrary).toBe(false);
    });
});

describe("failed saves are retried (fault: marked saved before success)", () => {
    it("logs, retries with back-off and shows repeated failures", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        native.state.fail = 2;
        store.getState().patchProject({ title: "Important" });
        await vi.advanceTimersByTimeAsync(1200);
        expect(logs).toContain("error: autosave failed: disk full");
        expect(store.getState().saveFailures).toBe(1);
        expect(store.getState().saveError).toBeUndefined();
        await vi.advanceTimersByTimeAsync(2000);
        expect(store.getState().saveFailures).toBe(2);
        expect(store.getState().saveError).toBe("disk full");
        await vi.advanceTimersByTimeAsync(3999);
        expect(native.disk.get("proj_a")!.project.title).toBe("Stored");
        await vi.advanceTimersByTimeAsync(1);
        expect(native.disk.get("proj_a")!.project.title).toBe("Important");
        expect(store.getState()).toMatchObject({ saveFailures: 0, saveError: undefined });
    });

    it("keeps retrying a closed project whose save failed after another project saved", async () => {
        storedProject("proj_a");
        storedProject("proj_b");
        await store.getState().openProject("proj_a");
        native.state.fail = 2;
        store.getState().patchProject({ title: "Typed in A" });
        await vi.advanceTimersByTimeAsync(1200);
        await store.getState().closeProject();
        expect(native.disk.get("proj_a")!.project.title).toBe("Stored");
        await store.getState().openProject("proj_b");
        store.getState().patchProject({ title: "Typed in B" });
        await vi.advanceTimersByTimeAsync(1200);
        expect(native.disk.get("proj_b")!.project.title).toBe("Typed in B");
        await vi.advanceTimersByTimeAsync(60000);
        expect(native.disk.get("proj_a")!.project.title).toBe("Typed in A");
    });
});

describe("blank scripts (fault: existing projects stopped saving)", () => {
    it("keeps saving an existing project whose script was cleared", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().patchProject({ script: "" });
        await vi.advanceTimersByTimeAsync(1200);
        expect(native.disk.get("proj_a")!.project.script).toBe("");
    });

    it("never writes a new blank project, and opening and closing a blank one changes nothing", async () => {
        await store.getState().newProject();
        store.getState().setView("project");
        store.getState().patchProject({ title: "No script yet" });
        await vi.advanceTimersByTimeAsync(6000);
        await store.getState().closeProject();
        expect(saves()).toBe(0);
        storedProject("proj_blank", { script: "" });
        await store.getState().openProject("proj_blank");
        await store.getState().closeProject();
        expect(saves()).toBe(0);
    });
});

describe("a project only looked at keeps its file (fault: rewritten without an edit)", () => {
    it("writes nothing for a screen's own settling or an explicit save of an unedited project", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().settleProject({ auto: { ...store.getState().project!.auto, imageModel: "first-listed" } });
        await vi.advanceTimersByTimeAsync(6000);
        expect(await store.getState().save()).toBe("saved");
        await store.getState().closeProject();
        expect(saves()).toBe(0);
    });

    it("writes what settled with the next edit", async () => {
        storedProject("proj_a");
        await store.getState().openProject("proj_a");
        store.getState().settleProject({ auto: { ...store.getState().project!.auto, imageModel: "first-listed" } });
        store.getState().patchProject({ title: "Edited" });
        await vi.advanceTimersByTimeAsync(1200);
        expect(saves()).toBe(1);
        expect(native.disk.get("proj_a")!.project).toMatchObject({
            title: "Edited",
            auto: { imageModel: "first-listed" },
        });
    });

    it("shows what opening reset, logs it, and writes the reset document only after an edit", async () => {
        storedProject("proj_d", {
            voice: "v" as never,
            scenes: [{ id: "s", index: 0, narration: "x", words: "w" }] as never,
        });
        await store.getState().openProject("proj_d");
        expect(store.getState().openNotes).toEqual(["Scene 1: words.", "Project: voice."]);
        expect(logs).toContain("warn: project proj_d: Scene 1: words.");
        await vi.advanceTimersByTimeAsync(6000);
        expect(saves()).toBe(0);
        expect(native.disk.get("proj_d")!.project.voice).toBe("v");
        store.getState().patchProject({ title: "Edited" });
        await vi.advanceTimersByTimeAsync(1200);
        expect(native.disk.get("proj_d")!.project.voice.provider).toBe("edge");
        store.getState().dismissOpenNotes();
        expect(store.getState().openNotes).toEqual([]);
    });
});

describe("opening", () => {
    it("refuses a project from a newer version with a warning and stays closed", async () => {
        const warn = vi.fn();
        store.stopAutosave();
        store = make({ warn });
        native.disk.set("proj_new", {
            project: { ...newProject(systemClock), id: "proj_new", schemaVersion: 2 } as Project,
            summary: { id: "proj_new", updatedAt: 1 },
        });
        await store.getState().openProject("proj_new");
        expect(store.getState().project).toBeUndefined();
        expect(warn).toHaveBeenCalledWith(
            "Update Lumarro to open this project",
            expect.stringContaining("project format 2"),
        );
        expect(logs[0]).toMatch(/^warn: project proj_new: This project was saved by a newer version/);
        expect(saves()).toBe(0);
    });

    it.each([
        [{ origin: "whiteboard", whiteboardStage: "ready", whiteboard: {} }, "whiteboard-project", "timeline"],
        [{ origin: "whiteboard", whiteboardStage: "plan", whiteboard: {} }, "whiteboard-project", "visuals"],
        [
            {
                origin: "whiteboard",
                whiteboardStage: "voice",
                whiteboard: {},
                scenes: [{ id: "s", index: 0, narration: "", visualPrompt: "", audio: { path: "a", durationMs: 1 } }],
            },
            "whiteboard-project",
            "plan",
        ],
        [{ origin: "whiteboard", whiteboardStage: "voice", whiteboard: {} }, "whiteboard-project", "voice"],
        [{}, "project", "script"],
        [{ scenes: [{ id: "s", index: 0, narration: "", visualPrompt: "" }] }, "project", "scenes"],
    ])("opens %j in view %s at stage %s", async (extra, view, stage) => {
        storedProject("proj_k", extra as Partial<Project>);
        await store.getState().openProject("proj_k");
        expect(store.getState()).toMatchObject({ view, stage });
        expect(logs.some((l) => l.startsWith("info: opened project proj_k"))).toBe(true);
    });
});

describe("local storage", () => {
    it("survives a storage that throws on every access", async () => {
        store.stopAutosave();
        store = make({ storage: throwingStorage });
        const s = store.getState();
        expect(s.theme).toBe("light");
        expect(s.onboardingOpen).toBe(false);
        expect(store.prefs.hiddenLanes()).toEqual([]);
        expect(store.prefs.editMemory()).toEqual([]);
        s.toggleTheme();
        s.finishOnboarding();
        await s.newProject();
        expect(store.getState().theme).toBe("dark");
        expect(store.getState().project).toBeDefined();
    });

    it("ignores corrupt values", () => {
        store.stopAutosave();
        store = make({
            storage: memoryStorage({
                "lumarro:theme": "DARK",
                "lumarro:onboarding": "yes",
                "lumarro:hiddenLanes": "{not json",
                "lumarro:inspectorClosed": '{"a":1}',
                "lumarro:timelineHeight": "120",
                "lumarro:scriptPanelTab": "other",
                "lumarro:projectsLayout": "tiles",
            }),
        });
        expect(store.getState().theme).toBe("light");
        expect(store.getState().onboardingOpen).toBe(true);
        expect(store.prefs.hiddenLanes()).toEqual([]);
        expect(store.prefs.inspectorClosed()).toEqual([]);
        expect(store.prefs.timelineHeight()).toBeUndefined();
        expect(store.prefs.scriptPanelTab()).toBe("visuals");
        expect(store.prefs.projectsLayout()).toBe("grid");
    });

    it("applies saved wizard defaults only when their version is 1", async () => {
        const defaults = {
            imageStyle: "ghibli",
            aspectRatio: "9:16",
            llm: { provider: "openai", model: "gpt-4o-mini" },
            director: { pacing: "calm", whiteboardScenes: "all" },
        };
        store.stopAutosave();
        store = make({ storage: memoryStorage({ "lumarro:wizard-defaults": JSON.stringify({ v: 2, ...defaults }) }) });
        await store.getState().newProject();
        expect(store.getState().project).toMatchObject({
            imageStyle: "cinematic",
            aspectRatio: "16:9",
            transcription: "groq",
        });
        store.stopAutosave();
        store = make({ storage: memoryStorage({ "lumarro:wizard-defaults": JSON.stringify({ v: 1, ...defaults }) }) });
        await store.getState().newProject();
        const p = store.getState().project!;
        expect(p).toMatchObject({ imageStyle: "ghibli", aspectRatio: "9:16", transcription: "openai" });
        expect(p.director.pacing).toBe("calm");
        expect(p.director.maxShotsPerScene).toBe(4);
        expect("whiteboardScenes" in p.director).toBe(false);
    });

    it("gives a new project the channel host", async () => {
        const own = {
            id: "own:abc",
            name: "Me",
            face: "human",
            hat: "fedora",
            outfit: "suit",
            skin: "#aabbcc",
            color: "#000000",
            accent: "#ffffff",
        };
        store.stopAutosave();
        store = make({
            storage: memoryStorage({
                "lumarro.characters": JSON.stringify([own, { id: "x", face: "human" }]),
                "lumarro.channelHost": "own:abc",
            }),
        });
        await store.getState().newProject({ template: "news-explainer" });
        const p = store.getState().project!;
        expect(p.host).toMatchObject({ characterId: "own:abc", place: "corner" });
        expect(p.characters).toEqual([expect.objectContaining({ id: "own:abc", name: "Me" })]);
    });
});

describe("editing actions", () => {
    async function withScenes(n: number) {
        await store.getState().newProject();
        store.getState().setView("project");
        store.getState().setScenesFromGenerated(
            Array.from({ length: n }, (_, i) => ({ narration: "n" + i, visualPrompt: "p" + i })),
            "",
        );
        return () => store.getState().project!.scenes.map((s) => s.narration);
    }

    it("moves and reorders scenes with renumbering", async () => {
        const order = await withScenes(3);
        const id = (i: number) => store.getState().project!.scenes[i]!.id;
        const before = store.getState().project;
        store.getState().moveScene(id(0), -1);
        expect(order()).toEqual(["n0", "n1", "n2"]);
        expect(store.getState().project).toBe(before);
        store.getState().reorderScene(id(0), 99);
        expect(order()).toEqual(["n1", "n2", "n0"]);
        store.getState().addScene(id(0));
        expect(order()).toEqual(["n1", "", "n2", "n0"]);
        expect(store.getState().project!.scenes.map((s) => s.index)).toEqual([0, 1, 2, 3]);
    });

    it("re-anchors shots when the narration changes", async () => {
        await withScenes(1);
        const scene = store.getState().project!.scenes[0]!;
        store.getState().updateScene(scene.id, {
            narration: "alpha beta gamma delta epsilon",
            shots: [
                { id: "a", footage: "ai-image", visualPrompt: "", weight: 1, fromWord: 0 },
                { id: "b", footage: "ai-image", visualPrompt: "", weight: 1, fromWord: 3 },
            ],
        });
        store.getState().updateScene(scene.id, { narration: "so alpha beta gamma delta epsilon" });
        expect(store.getState().project!.scenes[0]!.shots!.map((s) => s.fromWord)).toEqual([0, 4]);
    });

    it("sends shot fields of a scene without shots to the scene", async () => {
        await withScenes(1);
        const id = store.getState().project!.scenes[0]!.id;
        store.getState().updateShot(id, id + "__solo", {
            visual: { kind: "image", source: "upload", path: "a.png" },
            visualPrompt: "sea",
        });
        expect(store.getState().project!.scenes[0]).toMatchObject({ visualPrompt: "sea", visual: { path: "a.png" } });
        store.getState().updateShot(id, id + "__solo", { visual: undefined, visualPrompt: undefined });
        expect(store.getState().project!.scenes[0]!.visual).toBeUndefined();
        expect(store.getState().project!.scenes[0]!.visualPrompt).toBe("sea");
    });

    it("refuses to re-cut scenes that come from a recording", async () => {
        await withScenes(2);
        store.getState().patchProject({ scriptSource: "voiceover" });
        const before = store.getState().project!.scenes;
        await expect(store.getState().rechunk("manual", 4)).rejects.toThrow(RECHUNK_REFUSED);
        expect(store.getState().project!.scenes).toBe(before);
    });

    it("places an added clip in the nearest gap that fits", async () => {
        await withScenes(1);
        const track = store.getState().addTrack("overlay")!;
        store.getState().addClip(track, clip("a", 0, 1000));
        store.getState().addClip(track, clip("b", 1100, 1900));
        store.getState().addClip(track, clip("c", 500, 1000));
        const clips = () => store.getState().project!.tracks[0]!.clips.map((c) => [c.id, c.startMs, c.durationMs]);
        expect(clips()).toEqual([
            ["a", 0, 1000],
            ["b", 1100, 1900],
            ["c", 3000, 1000],
        ]);
        store.getState().updateClip(track, "c", { startMs: 2500 });
        expect(clips()).toContainEqual(["c", 3000, 1000]);
        store.getState().updateClip(track, "a", { durationMs: 5000 });
        expect(clips()).toContainEqual(["a", 0, 1100]);
        expect(store.getState().project!.tracks[0]!.name).toBe("Overlay 1");
    });

    it("keeps a trimmed or dragged clip at least 200 ms long and at a real time", async () => {
        await withScenes(1);
        const track = store.getState().addTrack("overlay")!;
        store.getState().addClip(track, clip("a", 0, 1000));
        store.getState().addClip(track, clip("b", 4000, 1000));
        const a = () => store.getState().project!.tracks[0]!.clips.find((c) => c.id === "a")!;
        for (const durationMs of [0, -300, Number.NaN]) {
            store.getState().updateClip(track, "a", { durationMs });
            expect(a().durationMs, String(durationMs)).toBe(200);
        }
        store.getState().updateClip(track, "a", { startMs: Number.NaN, durationMs: 1000 });
        expect([a().startMs, a().durationMs]).toEqual([0, 1000]);
    });

    it("stores a chosen camera move as the user's on the scene and its shots", async () => {
        await withScenes(1);
        const id = store.getState().project!.scenes[0]!.id;
        store.getState().updateScene(id, { shots: [{ id: "s", footage: "ai-image", visualPrompt: "", weight: 1 }] });
        store
            .getState()
            .setSceneMotion(id, { enabled: true, startZoom: 1, endZoom: 1.07, aim: { x: 1 }, keyframes: [] });
        const s = store.getState().project!.scenes[0]!;
        expect(s.animation!.kenBurns).toEqual({ enabled: true, startZoom: 1, endZoom: 1.07, by: "user" });
        expect(s.shots![0]!.animation!.kenBurns.by).toBe("user");
    });
});

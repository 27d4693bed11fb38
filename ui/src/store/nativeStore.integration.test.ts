// The application store against the real native project store. Every native call runs the command-line tool
// `build/lumarro-cmd NAME 'JSON'` in a private home folder, so creating, saving, listing, loading and deleting
// projects go through the files the application itself writes. The store keeps its own autosave debounce on real
// timers; the tests wait for it with a bounded poll.

import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createAppStore, type AppStore, type GeneratedScene, type StoreDeps } from "./appStore";
import { newProject, type Project, type Scene, type Shot } from "../project/document";
import { NEWER_PROJECT_TITLE } from "../project/migrate";
import { computeSummary } from "../project/summary";
import { projectTimeline, shotLimits, timeShots } from "../project/timing";
import type { StorageLike } from "./storage";
import { systemClock } from "./clock";

// Node's own modules, reached without Node's type package: the interface is type-checked for the browser.
interface ExecFailure extends Error {
    code?: number | string | null;
}
interface NodeModules {
    execFile(
        file: string,
        args: string[],
        options: { env: Record<string, string | undefined>; encoding: "utf8"; maxBuffer: number },
        done: (error: ExecFailure | null, stdout: string, stderr: string) => void,
    ): void;
    existsSync(path: string): boolean;
    mkdtempSync(prefix: string): string;
    readFileSync(path: string, encoding: "utf8"): string;
    rmSync(path: string, options: { recursive: true; force: true }): void;
    tmpdir(): string;
}
const nodeProcess = (
    globalThis as unknown as {
        process: { env: Record<string, string | undefined>; getBuiltinModule(id: string): unknown };
    }
).process;
const node = {
    ...(nodeProcess.getBuiltinModule("node:child_process") as Pick<NodeModules, "execFile">),
    ...(nodeProcess.getBuiltinModule("node:fs") as Pick<
        NodeModules,
        "existsSync" | "mkdtempSync" | "readFileSync" | "rmSync"
    >),
    ...(nodeProcess.getBuiltinModule("node:os") as Pick<NodeModules, "tmpdir">),
} as NodeModules;

// Each native call starts the command-line tool afresh; a test making a few dozen calls on a busy machine needs
// well over the default limit.
const NATIVE_CALLS_TIMEOUT = 90_000;

const REPO_ROOT = decodeURIComponent(new URL("../../../", import.meta.url).pathname);
const CMD = `${REPO_ROOT}build/lumarro-cmd`;

/** The tool's error sentence: its standard error without the lines that report emitted events. */
function errorSentence(stderr: string): string {
    return stderr
        .split("\n")
        .filter((l) => l.trim() && !l.startsWith("event "))
        .join("\n")
        .trim();
}

/** A native store in its own home folder, with a log of the commands called and saves that can be held back. */
function nativeStore(home: string) {
    const env = {
        ...nodeProcess.env,
        HOME: home,
        XDG_DATA_HOME: `${home}/data`,
        XDG_STATE_HOME: `${home}/state`,
        XDG_CONFIG_HOME: `${home}/config`,
        XDG_CACHE_HOME: `${home}/cache`,
    };
    const calls: string[] = [];
    const held: (() => void)[] = [];
    const state = { holdSaves: false };

    const run = (name: string, args: Record<string, unknown>) =>
        new Promise<unknown>((resolve, reject) => {
            node.execFile(
                CMD,
                [name, JSON.stringify(args)],
                { env, encoding: "utf8", maxBuffer: 64 << 20 },
                (error, stdout, stderr) => {
                    if (!error) {
                        try {
                            resolve(JSON.parse(stdout));
                        } catch {
                            reject(new Error(`lumarro-cmd ${name} printed an answer that is not JSON: ${stdout}`));
                        }
                    } else if (error.code === 1) {
                        reject(new Error(errorSentence(stderr)));
                    } else {
                        reject(
                            new Error(`lumarro-cmd ${name} failed (${String(error.code)}): ${stderr || error.message}`),
                        );
                    }
                },
            );
        });

    const invoke = async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
        if (name === "project_save" && state.holdSaves) await new Promise<void>((r) => held.push(r));
        calls.push(name);
        return (await run(name, args)) as T;
    };
    return { invoke, calls, held, state };
}

function memoryStorage(): StorageLike {
    const data = new Map<string, string>();
    return {
        getItem: (k) => data.get(k) ?? null,
        setItem: (k, v) => void data.set(k, v),
        removeItem: (k) => void data.delete(k),
    };
}

/** One scene per non-empty line of the script. */
const splitLines = (script: string): GeneratedScene[] =>
    script
        .split("\n")
        .map((l) => l.trim())
        .filter(Boolean)
        .map((l) => ({ narration: l, visualPrompt: l }));

/** Real timers whose handles are remembered, so that none outlives its test. */
function trackedTimers() {
    const live = new Set<ReturnType<typeof setTimeout>>();
    return {
        set: (fn: () => void, ms: number) => {
            const h = setTimeout(() => {
                live.delete(h);
                fn();
            }, ms);
            live.add(h);
            return h;
        },
        clear: (h: unknown) => {
            clearTimeout(h as ReturnType<typeof setTimeout>);
            live.delete(h as ReturnType<typeof setTimeout>);
        },
        clearAll: () => {
            for (const h of live) clearTimeout(h);
            live.clear();
        },
    };
}

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

async function until(what: string, ok: () => boolean, limitMs = 6000): Promise<void> {
    const end = Date.now() + limitMs;
    while (!ok()) {
        if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
        await sleep(20);
    }
}

let home: string;
let native: ReturnType<typeof nativeStore>;
let timers: ReturnType<typeof trackedTimers>;
let store: AppStore;
let logs: string[];
let warnings: [string, string][];
let projectsRoot: string;

const s = () => store.getState();
const saves = () => native.calls.filter((c) => c === "project_save").length;
const folderOf = (id: string) => `${projectsRoot}/${id}`;
const fileOf = (id: string) => `${folderOf(id)}/project.json`;
const onDisk = (id: string) => JSON.parse(node.readFileSync(fileOf(id), "utf8")) as Record<string, unknown>;

/** Waits for the store's own autosave timer to fire and for the saves it started to end. */
async function autosaveSettles(): Promise<void> {
    await until("the autosave timer", () => !store.autosave.pending);
    await store.autosave.idle();
}

/** Writes a document and its summary straight through the native command, as another version of the app would. */
async function storeDirectly(doc: Record<string, unknown>, summary: object): Promise<void> {
    await native.invoke("project_save", { id: doc.id, project: doc, summary });
}

/** Every scene's place on the timeline and every shot's place inside its scene. */
function timingOf(p: Project) {
    const limits = shotLimits(p);
    const timeline = projectTimeline(p.scenes);
    return {
        totalMs: timeline.totalMs,
        scenes: timeline.items.map((item) => ({
            id: item.scene.id,
            startMs: item.startMs,
            durationMs: item.durationMs,
            shots: timeShots(item.scene, p.sourceMode, item.durationMs, limits).map((t) => [
                t.shot.id,
                t.startMs,
                t.durationMs,
                t.timed,
            ]),
        })),
    };
}

beforeAll(() => {
    if (!node.existsSync(CMD)) {
        throw new Error(
            `${CMD} is missing: build the native side first (bash scripts/build), then run the interface tests`,
        );
    }
});

beforeEach(async () => {
    home = node.mkdtempSync(`${node.tmpdir()}/lumarro-store-`);
    native = nativeStore(home);
    timers = trackedTimers();
    logs = [];
    warnings = [];
    store = createAppStore({
        invoke: native.invoke as StoreDeps["invoke"],
        inWindow: () => true,
        storage: memoryStorage(),
        log: (level, line) => logs.push(`${level}: ${line}`),
        warn: (title, message) => warnings.push([title, message]),
        splitScript: splitLines,
        timers,
    });
    projectsRoot = (await native.invoke<{ root: string }>("library_info")).root;
    native.calls.length = 0;
});

afterEach(async () => {
    store.stopAutosave();
    native.state.holdSaves = false;
    for (const release of native.held.splice(0)) release();
    timers.clearAll();
    await store.autosave.idle();
    node.rmSync(home, { recursive: true, force: true });
});

const SCRIPT = [
    "The river starts as snow high in the mountains and runs north for a thousand miles.",
    "Towns grew wherever the water slowed down.",
    "Today the river carries ships instead of logs.",
].join("\n");

describe("a project through the native store", () => {
    it(
        "is created from a script, edited, autosaved, listed, closed and opened again with its edits and timing",
        async () => {
            await s().newProject({ from: "dashboard" });
            expect(s().view).toBe("wizard");
            s().patchProject({ script: SCRIPT });
            expect(await s().startWizardProject()).toBe(true);
            await s().generateScenes();
            const id = s().project!.id;
            expect(s()).toMatchObject({ view: "project", stage: "scenes" });
            expect(s().project!.title).toBe("The river starts as snow high in the mountains and runs nort…");
            // Nothing was written inside the wizard, and nothing is written before the debounce runs out.
            expect(node.existsSync(folderOf(id))).toBe(false);

            await autosaveSettles();
            expect(saves()).toBe(1);
            expect(onDisk(id)).toMatchObject({ id, schemaVersion: 1, script: SCRIPT });
            // A new project's first save refreshes the list from the native store.
            expect(s().summaries).toEqual([
                expect.objectContaining({
                    id,
                    sceneCount: 3,
                    shotCount: 3,
                    voicedCount: 0,
                    narrationMs: (16 + 7 + 8) * 400,
                }),
            ]);

            // The user renames the video, records the first scene (with word timings) and splits it into two pictures
            // cut at its sixth word, and sets the second scene's length by hand.
            const [first, second, third] = s().project!.scenes as [Scene, Scene, Scene];
            const words = first.narration
                .split(" ")
                .map((w, i) => ({ word: w, startMs: i * 325, endMs: i * 325 + 300 }));
            const shots: Shot[] = [
                { id: "shot_snow", footage: "ai-image", visualPrompt: "Snow on the peaks", weight: 1, fromWord: 0 },
                { id: "shot_river", footage: "ai-image", visualPrompt: "A long river", weight: 1, fromWord: 5 },
            ];
            s().patchProject({ title: "Rivers of the north" });
            s().updateScene(first.id, { audio: { path: "audio/first.mp3", durationMs: 5200 }, words, shots });
            s().updateScene(second.id, { durationMs: 4500 });
            expect(saves()).toBe(1);
            await autosaveSettles();
            expect(saves()).toBe(2);

            const listed = (await native.invoke<Record<string, unknown>[]>("project_list")).find((x) => x.id === id);
            expect(listed).toEqual(computeSummary(s().project!));
            expect(listed).toMatchObject({
                title: "Rivers of the north",
                sceneCount: 3,
                shotCount: 4,
                voicedCount: 1,
                narrationMs: 5200 + 15 * 400,
            });
            expect(s().summaries).toEqual([listed]);

            // A last edit just before closing is not lost: closing saves it.
            s().updateScene(third.id, { narration: "Today the river carries container ships." });
            const expected = s().project!;
            const timing = timingOf(expected);
            expect(timing.scenes.map((x) => [x.startMs, x.durationMs])).toEqual([
                [0, 5200],
                [5200, 4500],
                [9700, 3000],
            ]);
            // The second picture starts just before its word is spoken (the sixth word starts at 1625 ms).
            expect(timing.scenes[0]!.shots).toEqual([
                ["shot_snow", 0, 1475, true],
                ["shot_river", 1475, 3725, true],
            ]);
            await s().closeProject();
            expect(s()).toMatchObject({ project: undefined, view: "projects" });

            await s().openProject(id);
            const opened = s().project!;
            expect(s()).toMatchObject({ view: "project", stage: "scenes" });
            expect(opened.title).toBe("Rivers of the north");
            expect(opened.scenes).toEqual(expected.scenes);
            expect(timingOf(opened)).toEqual(timing);
            expect(logs).toContain(`info: opened project ${id} (ai, 3 scenes, format 1)`);

            // Opening and closing without an edit writes nothing.
            const writes = saves();
            await s().closeProject();
            expect(saves()).toBe(writes);
        },
        NATIVE_CALLS_TIMEOUT,
    );

    it(
        "opens documents of older formats upgraded, and saves them in the current format only once edited",
        async () => {
            const old = (id: string, schemaVersion: unknown) => {
                const doc: Record<string, unknown> = {
                    id,
                    title: "An old one",
                    script: "Long ago.",
                    createdAt: 1_600_000_000_000,
                    updatedAt: 1_600_000_000_000,
                    voice: { provider: "edge", name: "en-US-AndrewMultilingualNeural", rate: "+0%", pitch: "+0Hz" },
                    director: { pacing: "calm", palette: [], whiteboardScenes: "all" },
                    chunkMode: "by-hand",
                    scenes: [
                        {
                            id: "scene_old",
                            index: 4,
                            narration: "Long ago.",
                            visualPrompt: "An old town",
                            board: { on: true },
                        },
                    ],
                };
                if (schemaVersion !== undefined) doc.schemaVersion = schemaVersion;
                return doc;
            };
            const versions: [string, unknown][] = [
                ["proj_none", undefined],
                ["proj_zero", 0],
                ["proj_half", 1.5],
                ["proj_minus", -1],
                ["proj_text", "1"],
            ];
            for (const [id, v] of versions)
                await storeDirectly(old(id, v), { id, title: "An old one", updatedAt: 1_600_000_000_000 });
            await s().refreshLibrary();
            expect(
                s()
                    .summaries.map((x) => x.id)
                    .sort(),
            ).toEqual(versions.map(([id]) => id).sort());

            for (const [id, v] of versions) {
                const before = node.readFileSync(fileOf(id), "utf8");
                await s().openProject(id);
                const p = s().project!;
                expect(logs).toContain(`info: opened project ${id} (whiteboard, 1 scenes, format 0 upgraded to 1)`);
                expect(p).toMatchObject({
                    schemaVersion: 1,
                    origin: "whiteboard",
                    whiteboardStage: "ready",
                    tracks: [],
                    chunkMode: "auto",
                    transcription: "groq",
                    voice: { stability: 0.5, similarity: 0.75, style: 0, speakerBoost: true, temperature: 0.7 },
                    auto: { enabled: false, continueOnError: true },
                });
                expect(p.director).toMatchObject({
                    pacing: "calm",
                    palette: ["ai-image", "stock-image", "stock-video"],
                    maxShotsPerScene: 4,
                });
                expect(p.director).not.toHaveProperty("whiteboardScenes");
                expect(p.scenes[0]).toMatchObject({ index: 0, board: { on: true } });
                expect(s()).toMatchObject({ view: "whiteboard-project", stage: "timeline" });
                await s().closeProject();
                // Opening alone changes nothing on disk: the file keeps its old format until the user edits.
                expect(node.readFileSync(fileOf(id), "utf8")).toBe(before);
                expect(onDisk(id).schemaVersion).toEqual(v);
            }
            expect(saves()).toBe(versions.length);

            await s().openProject("proj_text");
            s().patchProject({ title: "An old one, revisited" });
            await autosaveSettles();
            expect(onDisk("proj_text")).toMatchObject({
                schemaVersion: 1,
                title: "An old one, revisited",
                origin: "whiteboard",
                tracks: [],
                director: { pacing: "calm" },
            });
            expect(onDisk("proj_text").director).not.toHaveProperty("whiteboardScenes");
            await s().closeProject();
            await s().openProject("proj_text");
            expect(logs).toContain("info: opened project proj_text (whiteboard, 1 scenes, format 1)");
            expect(s().summaries.find((x) => x.id === "proj_text")).toMatchObject({
                title: "An old one, revisited",
                origin: "whiteboard",
            });
        },
        NATIVE_CALLS_TIMEOUT,
    );

    it(
        "refuses a document from a newer version with a warning, keeps the open project and leaves the file alone",
        async () => {
            const mine = { ...newProject(systemClock), id: "proj_mine", title: "Mine", script: "My words." };
            await storeDirectly(mine, computeSummary(mine));
            const newer = {
                ...newProject(systemClock),
                id: "proj_newer",
                title: "From the future",
                script: "Later words.",
                schemaVersion: 2,
                hologram: { on: true },
            };
            await storeDirectly(newer, computeSummary(newer));
            const newerFile = node.readFileSync(fileOf("proj_newer"), "utf8");

            await s().openProject("proj_mine");
            s().patchProject({ title: "Mine, edited" });
            await s().openProject("proj_newer");

            expect(warnings).toEqual([
                [
                    NEWER_PROJECT_TITLE,
                    "This project was saved by a newer version of Lumarro (project format 2; this app reads up to 1). " +
                        "Update the app to open it. Opening it here could lose what the newer version added.",
                ],
            ]);
            expect(logs).toContain(`warn: project proj_newer: ${warnings[0]![1]}`);
            expect(s().project!.id).toBe("proj_mine");
            expect(s().view).toBe("project");
            // The pending edit of the open project was saved before the other one was read.
            expect(onDisk("proj_mine").title).toBe("Mine, edited");

            s().patchProject({ title: "Mine, edited again" });
            await autosaveSettles();
            await s().closeProject();
            expect(onDisk("proj_mine").title).toBe("Mine, edited again");
            expect(node.readFileSync(fileOf("proj_newer"), "utf8")).toBe(newerFile);
            expect(native.calls.filter((c) => c === "project_save")).toHaveLength(2 + 2);
        },
        NATIVE_CALLS_TIMEOUT,
    );

    it(
        "deletes a project while its save is under way, and no later save brings its folder back",
        async () => {
            const doc = { ...newProject(systemClock), id: "proj_gone", title: "Doomed", script: "Short life." };
            await storeDirectly(doc, computeSummary(doc));
            await s().refreshLibrary();
            await s().openProject("proj_gone");

            native.state.holdSaves = true;
            s().patchProject({ title: "Doomed, edited" });
            await until("the autosave to start a save", () => native.held.length === 1);
            // Another edit arrives while the save waits; its timer is running when the user deletes the project.
            s().patchProject({ title: "Doomed, edited twice" });
            const closedCopy = s().project!;
            const deleting = s().deleteProject("proj_gone");
            await sleep(50);
            expect(native.calls).not.toContain("project_delete");
            native.state.holdSaves = false;
            native.held.shift()!();
            await deleting;

            expect(node.existsSync(folderOf("proj_gone"))).toBe(false);
            expect(s()).toMatchObject({ project: undefined, view: "projects", summaries: [] });
            expect(await native.invoke("project_list")).toEqual([]);

            // Neither the edit's timer nor a save asked for the old copy writes the project again.
            await sleep(1500);
            await store.autosave.flush(closedCopy);
            await store.autosave.request(closedCopy);
            await store.autosave.idle();
            expect(node.existsSync(folderOf("proj_gone"))).toBe(false);
            expect(native.calls.lastIndexOf("project_save")).toBeLessThan(native.calls.indexOf("project_delete"));
        },
        NATIVE_CALLS_TIMEOUT,
    );

    it(
        "deletes a project from the list right after closing it, while the closing save still runs",
        async () => {
            const doc = { ...newProject(systemClock), id: "proj_closed", title: "Closed", script: "Some words." };
            await storeDirectly(doc, computeSummary(doc));
            await s().openProject("proj_closed");
            s().patchProject({ title: "Closed, edited" });
            native.state.holdSaves = true;
            const closing = s().closeProject();
            await until("the closing save to start", () => native.held.length === 1);
            const deleting = s().deleteProject("proj_closed");
            native.state.holdSaves = false;
            native.held.shift()!();
            await Promise.all([closing, deleting]);
            await store.autosave.idle();
            expect(node.existsSync(folderOf("proj_closed"))).toBe(false);
            expect(await native.invoke("project_list")).toEqual([]);
            expect(s().summaries).toEqual([]);
        },
        NATIVE_CALLS_TIMEOUT,
    );
});

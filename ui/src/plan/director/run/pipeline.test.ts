import { afterEach, describe, expect, it, vi } from "vitest";
import { newProject, newScene, type Project, type Shot, type VisualAsset } from "../../../project/document";
import { finishingPasses, runFinishingPasses, type FinishingPass } from "./finishing";
import { createPipeline, type RunCommands, type RunHost } from "./pipeline";
import { bannerLine, bannerTitle, failureLines, initialRunState, type AutoRunState } from "./runState";
import { ClipNotMade } from "../../../draw/clips/streamClip";
import type { CustomStyle } from "../../../tables/customStyles";
import { patiently } from "../../../patience.fixture";

type Req = Record<string, unknown>;

let seq = 0;
const clock = { now: () => 1700000000000, random: () => ((seq = (seq * 7 + 3) % 101), seq / 101) };

function shot(id: string, footage: string, prompt: string): Shot {
    return { id, footage, visualPrompt: prompt, weight: 1 };
}

/** A project of `n` narrated scenes, each with the given shots. */
function project(n: number, shots: (i: number) => Shot[] = () => []): Project {
    const p = newProject(clock);
    p.id = "proj_a";
    p.sourceMode = "ai-director";
    p.auto.continueOnError = true;
    p.director.storyContinuity = false;
    p.scenes = Array.from({ length: n }, (_, i) => {
        const s = newScene(`Scene ${i + 1} tells of ships and storms at sea.`, "", i, clock);
        s.id = `s${i + 1}`;
        const own = shots(i);
        if (own.length) s.shots = own;
        return s;
    });
    return p;
}

interface Harness {
    host: RunHost;
    state: () => AutoRunState;
    doc: () => Project | undefined;
    open(p: Project | undefined): void;
    calls: { name: string; arg: unknown }[];
    peak: Record<string, number>;
}

function harness(p: Project): Harness {
    let doc: Project | undefined = p;
    let state = initialRunState();
    const h: Harness = {
        host: {
            project: () => doc,
            edit: (id, fn) => {
                if (doc?.id === id) doc = fn(doc);
            },
            state: () => state,
            setState: (patch) => (state = { ...state, ...patch }),
            inWindow: () => true,
            log: () => undefined,
        },
        state: () => state,
        doc: () => doc,
        open: (q) => (doc = q),
        calls: [],
        peak: {},
    };
    return h;
}

const tick = () => new Promise((r) => setTimeout(r, 0));

/** Commands that answer at once, counting how many of each kind run together. */
function fakeCommands(h: Harness, over: Partial<RunCommands> = {}): RunCommands {
    const running: Record<string, number> = {};
    const counted =
        <A, R>(name: string, fn: (a: A) => R | Promise<R>) =>
        async (a: A): Promise<R> => {
            h.calls.push({ name, arg: a });
            running[name] = (running[name] ?? 0) + 1;
            h.peak[name] = Math.max(h.peak[name] ?? 0, running[name]!);
            try {
                await tick();
                return await fn(a);
            } finally {
                running[name]!--;
            }
        };
    const asset = (path: string): VisualAsset => ({ kind: "image", source: "ai", path });
    const base: RunCommands = {
        synthesize: counted("synthesize", (r: Record<string, unknown>) => ({
            path: `${r.sceneId}.mp3`,
            durationMs: 4000,
        })),
        align: counted("align", () => ({ words: [] })),
        storyBible: counted("storyBible", () => ({})),
        directScenes: counted("directScenes", (r: Record<string, unknown>) => ({
            scenes: (r.scenes as unknown[]).map(() => ({
                shots: [{ footage: "ai-image", visualPrompt: "a ship at sea", weight: 1 }],
            })),
            stats: {},
        })),
        reviseShots: counted("reviseShots", () => []),
        writeHook: counted("writeHook", () => null),
        generateVisuals: counted("generateVisuals", (r: Record<string, unknown>) =>
            (r.narrations as string[]).map((n) => ({ visualPrompt: `picture of ${n}` })),
        ),
        directorPlan: counted("directorPlan", () => ({})),
        generateImage: counted("generateImage", (r: Record<string, unknown>) => asset(`${r.sceneId}.png`)),
        stockSearch: counted("stockSearch", () => [
            { source: "pexels", id: "1", fullUrl: "u1" },
            { source: "pexels", id: "2", fullUrl: "u2" },
            { source: "pexels", id: "3", fullUrl: "u3" },
        ]),
        stockPick: counted("stockPick", (r: Record<string, unknown>) => ({
            ...asset(`${r.sceneId}.jpg`),
            kind: "image",
        })),
        cancel: counted("cancel", () => null),
        referenceImport: counted("referenceImport", (..._a: unknown[]) => "refs/x.png"),
        referenceRemove: counted("referenceRemove", (..._a: unknown[]) => null),
        drawShot: counted("drawShot", () => asset("clip.mp4")),
        redrawClips: counted("redrawClips", () => null),
        loadProject: counted("loadProject", () => h.doc()!),
        saveProject: counted("saveProject", () => null),
    };
    return { ...base, ...over };
}

const realTimers = {
    set: (fn: () => void, ms: number) => setTimeout(fn, ms),
    clear: (x: unknown) => clearTimeout(x as number),
};

function pipeline(
    h: Harness,
    commands: RunCommands,
    passes: readonly FinishingPass[] = [],
    savedStyles?: () => CustomStyle[],
) {
    return createPipeline({ commands, host: h.host, clock, timers: realTimers, passes, savedStyles });
}

afterEach(() => vi.useRealTimers());

describe("the automatic run", () => {
    it("voices, plans and fills a project within the lane limits", async () => {
        const h = harness(project(6));
        const run = pipeline(h, fakeCommands(h));
        await run.startAutoRun();
        expect(h.state()).toMatchObject({ phase: "done", voiced: 6, total: 6, visualed: 6, visualTotal: 6 });
        expect(h.peak.synthesize).toBe(2);
        expect(h.doc()!.scenes.every((s) => s.audio && s.shots?.[0]?.visual?.path)).toBe(true);
        // scenes are planned in the batches their narration allows
        expect(h.calls.filter((c) => c.name === "directScenes").length).toBeGreaterThan(1);
    });

    it("never voices a project made from the user's recording", async () => {
        const p = project(2);
        p.scriptSource = "voiceover";
        p.voiceover = { path: "rec.wav", label: "rec", durationMs: 8000, transcript: "", words: [] };
        p.scenes.forEach((s) => (s.audio = { path: "rec.wav", durationMs: 4000 }));
        p.scenes.forEach((s) => (s.words = [{ word: "x", startMs: 0, endMs: 1 }]));
        const h = harness(p);
        await pipeline(h, fakeCommands(h)).startAutoRun();
        expect(h.calls.some((c) => c.name === "synthesize")).toBe(false);
        expect(h.state().lanes.voice).toBe(false);
        expect(h.state().phase).toBe("done");
    });

    it.each([
        ["stock-video", 2],
        ["stock-image", 3],
        ["ai-image", 3],
        ["chart", 2],
    ])("fills %s shots at most %i at a time", async (footage, most) => {
        const p = project(1, () => Array.from({ length: 8 }, (_, k) => shot(`k${k}`, footage, `ships ${k}`)));
        p.scenes[0]!.audio = { path: "a.mp3", durationMs: 9000 };
        p.scenes[0]!.words = [{ word: "x", startMs: 0, endMs: 1 }];
        const h = harness(p);
        let running = 0;
        let peak = 0;
        const slow = async () => {
            running++;
            peak = Math.max(peak, running);
            await new Promise((r) => setTimeout(r, 2));
            running--;
            return { kind: "image", source: "x", path: `p${seq++}` };
        };
        const run = pipeline(h, fakeCommands(h, { generateImage: slow, stockPick: slow, drawShot: slow }));
        await run.startAutoRun({ writePrompts: false, voice: false });
        expect(peak).toBe(most);
        expect(h.state()).toMatchObject({ phase: "done", visualed: 8 });
    });

    it("stops after the first failure when the project does not continue on error", async () => {
        const p = project(3, (i) => [shot(`k${i}`, "ai-image", `ships ${i}`)]);
        p.auto.continueOnError = false;
        const h = harness(p);
        const failing = vi.fn(async (r: Record<string, unknown>) => {
            if (r.sceneId === "s2__k1") throw new Error("the service refused it");
            await new Promise((res) => setTimeout(res, 5));
            return { kind: "image", source: "ai", path: "x.png" } as VisualAsset;
        });
        await pipeline(h, fakeCommands(h, { generateImage: failing })).startAutoRun({
            writePrompts: false,
            voice: false,
        });
        expect(h.state().phase).toBe("failed");
        expect(h.state().error).toBe("Stopped after a failure on scene 2.");
        expect(failureLines(h.state())).toEqual(["Scene 2 (visual) — the service refused it"]);
        expect(bannerLine(h.state())).toBe("Stopped after a failure on scene 2.");
    });

    it("shows what paced planning waits for, and a cancel stops it with the run's tag", async () => {
        const h = harness(project(6));
        let release!: () => void;
        const gate = new Promise<void>((r) => (release = r));
        const commands = fakeCommands(h, {
            synthesize: async (r) => {
                if (r.sceneId !== "s1") await gate;
                return { path: `${r.sceneId}.mp3`, durationMs: 4000 };
            },
        });
        const run = pipeline(h, commands);
        const done = run.startAutoRun();
        await vi.waitFor(
            () =>
                expect(h.state().activity).toBe(
                    "waiting for scene 2's narration — pictures start once scenes 1–4 are voiced.",
                ),
            patiently,
        );
        expect(h.state().phase).toBe("directing");
        const tag = run.runTag()!;
        expect(tag).toMatch(/^run-1700000000000-\d+$/);
        run.cancelAutoRun();
        release();
        await done;
        expect(h.state().phase).toBe("cancelled");
        expect(h.calls.filter((c) => c.name === "cancel").map((c) => c.arg)).toContain(tag);
        expect(h.calls.some((c) => c.name === "directScenes")).toBe(false);
    });
});

describe("the opening hook and a countdown while planning", () => {
    const opening = "Scene 1 tells of ships and storms at sea.";
    it.each([
        {
            name: "the model's hook lands on the first shot",
            on: true,
            answer: async () => ({ style: "statement", lead: "Scene 1 tells of", punch: "ships and storms" }),
            hook: { style: "statement", lead: "Scene 1 tells of", punch: "ships and storms" },
            logged: [],
        },
        {
            name: "a hook the narration does not say gives way to its first sentence",
            on: true,
            answer: async () => ({ style: "statement", lead: "", punch: "dragons" }),
            hook: { style: "statement", lead: "Scene 1 tells of ships and storms", punch: "at sea" },
            logged: [],
        },
        {
            name: "a failed request leaves the video without a hook",
            on: true,
            answer: async () => {
                throw new Error("the key was refused");
            },
            hook: undefined,
            logged: ["The opening hook could not be written; the video will open without one."],
        },
        { name: "hooks switched off ask for none", on: false, answer: async () => null, hook: undefined, logged: [] },
    ])("$name", async ({ on, answer, hook, logged }) => {
        const p = project(6);
        p.director.openingHook = on;
        const h = harness(p);
        const lines: string[] = [];
        h.host.log = (_level, line) => lines.push(line);
        const writeHook = vi.fn((_req: unknown) => answer());
        await pipeline(h, fakeCommands(h, { writeHook })).startAutoRun();
        expect(h.state().phase).toBe("done");
        // paced planning asks in several batches; only the one that opens the video writes the hook
        expect(h.calls.filter((c) => c.name === "directScenes").length).toBeGreaterThan(1);
        expect(writeHook.mock.calls.map((c) => c[0])).toEqual(
            on
                ? [
                      {
                          provider: p.llm.provider,
                          model: p.llm.model,
                          narration: p.scenes.map((s) => s.narration).join(" "),
                          styles: expect.arrayContaining(["statement", "number", "rapid-fire"]) as unknown,
                          aspect: p.aspectRatio,
                      },
                  ]
                : [],
        );
        const doc = h.doc()!;
        expect(doc.scenes[0]!.narration).toBe(opening);
        expect(doc.scenes[0]!.shots![0]!.hook).toEqual(hook);
        expect(doc.scenes.flatMap((s) => s.shots ?? []).filter((x) => x.hook).length).toBe(hook ? 1 : 0);
        expect(lines.filter((l) => l.includes("hook"))).toEqual(logged);
    });

    it("reads a countdown: its promise is the number hook and every entry gets its rank card", async () => {
        const p = project(4);
        p.director.openingHook = true;
        [
            "Here are the top 3 ships that vanished at sea.",
            "Number 3: The Ghost Ship. It drifted for months with its table still laid.",
            "Number 2: The Iron Duke. Its crew was never found.",
            "Number 1: The Silent Queen. She sailed into fog and was gone.",
        ].forEach((n, i) => (p.scenes[i]!.narration = n));
        const h = harness(p);
        const writeHook = vi.fn(async (_req: unknown) => null);
        const notes = await pipeline(h, fakeCommands(h, { writeHook })).planScenes(p.scenes.map((s) => s.id));
        expect(writeHook).not.toHaveBeenCalled();
        const doc = h.doc()!;
        expect(doc.scenes[0]!.shots![0]!.hook).toEqual({
            style: "number",
            lead: "",
            punch: "top 3",
            sub: "ships that vanished at sea",
        });
        expect(doc.scenes.map((s) => s.shots![0]!.visualPrompt)).toEqual([
            "a ship at sea",
            "#3 The Ghost Ship",
            "#2 The Iron Duke",
            "#1 The Silent Queen",
        ]);
        expect(notes).toContain("List: 3 entries with no picture for a title got a rank card.");
    });
});

describe("stock fill", () => {
    const stockProject = () => {
        const p = project(1, () => [shot("k1", "stock-image", "ships in a storm")]);
        p.scenes[0]!.audio = { path: "a.mp3", durationMs: 4000 };
        p.scenes[0]!.words = [{ word: "x", startMs: 0, endMs: 1 }];
        return p;
    };

    it.each([
        ["download returned 404 Not Found", 2, "done"],
        ["download returned 429 Too Many Requests", 1, "done"],
    ])("a pick failing with %s makes %i picks", async (message, picks) => {
        const h = harness(stockProject());
        let n = 0;
        const stockPick = vi.fn(async (r: Record<string, unknown>) => {
            if (n++ === 0) throw new Error(message);
            return { kind: "image", source: "pexels", path: `${r.sceneId}.jpg` } as VisualAsset;
        });
        await pipeline(h, fakeCommands(h, { stockPick })).startAutoRun({ writePrompts: false, voice: false });
        expect(stockPick).toHaveBeenCalledTimes(picks);
        expect(h.state().failures.length).toBe(picks === 1 ? 1 : 0);
    });

    it.each([
        [
            "stock-video",
            180000,
            "stock took over 3 min on this shot, so it was skipped — fill it again or pick one by hand",
        ],
        [
            "stock-image",
            90000,
            "stock took over 1 min on this shot, so it was skipped — fill it again or pick one by hand",
        ],
    ])("%s gives up after %i ms", async (footage, limit, message) => {
        vi.useFakeTimers();
        const p = stockProject();
        p.scenes[0]!.shots![0]!.footage = footage;
        const h = harness(p);
        let cancelSearch!: (e: Error) => void;
        const commands = fakeCommands(h, {
            stockSearch: () => new Promise((_, reject) => (cancelSearch = reject)),
            cancel: async (tag) => {
                h.calls.push({ name: "cancel", arg: tag });
                cancelSearch(new Error("cancelled"));
            },
        });
        const run = createPipeline({
            commands,
            host: h.host,
            clock,
            timers: { set: (fn, ms) => setTimeout(fn, ms), clear: (x) => clearTimeout(x as number) },
            passes: [],
        });
        const done = run.startAutoRun({ writePrompts: false, voice: false });
        await vi.advanceTimersByTimeAsync(limit - 1);
        expect(h.calls.some((c) => c.name === "cancel")).toBe(false);
        await vi.advanceTimersByTimeAsync(1);
        await done;
        expect(h.state().failures[0]!.message).toBe(message);
        expect(h.calls.find((c) => c.name === "cancel")!.arg).toMatch(/^run-\d+-\d+\/s1__k1$/);
    });
});

/** A cast member the story bible found, without a portrait yet. */
const ahab = () => ({ id: "cast_C1", name: "Ahab", description: "", images: [] as string[], bibleId: "C1" });

describe("portraits and late answers", () => {
    it("gives portraits up after three failures in a row", async () => {
        const p = project(1, () => [shot("k1", "ai-image", "the crew")]);
        p.scenes[0]!.audio = { path: "a.mp3", durationMs: 4000 };
        p.scenes[0]!.words = [{ word: "x", startMs: 0, endMs: 1 }];
        p.consistency = true;
        p.auto.imageProvider = "runware";
        p.storyBible = { characters: ["C1", "C2", "C3", "C4", "C5"].map((id) => ({ id, name: id, desc: "" })) };
        p.cast = ["C1", "C2", "C3", "C4", "C5"].map((id) => ({
            id: `cast_${id}`,
            name: `Sailor ${id}`,
            description: "",
            images: [],
            bibleId: id,
        }));
        const h = harness(p);
        const logs: string[] = [];
        h.host.log = (_l, line) => logs.push(line);
        const generateImage = vi.fn(async (r: Record<string, unknown>) => {
            if (String(r.sceneId).startsWith("castref_")) throw new Error("no credit");
            return { kind: "image", source: "ai", path: "shot.png" } as VisualAsset;
        });
        await pipeline(h, fakeCommands(h, { generateImage })).startAutoRun({ voice: false });
        expect(generateImage.mock.calls.filter((c) => String(c[0].sceneId).startsWith("castref_"))).toHaveLength(3);
        expect(logs).toContain("portraits given up after 3 failures in a row; shots go on with descriptions alone");
        expect(h.state().phase).toBe("done");
    });

    it("draws portraits only in a run that writes the prompts or makes a whiteboard video", async () => {
        const portraitsDrawn = async (writePrompts: boolean, origin?: "whiteboard") => {
            const p = project(1, () => [shot("k1", "ai-image", "the captain at the wheel")]);
            p.scenes[0]!.audio = { path: "a.mp3", durationMs: 4000 };
            p.scenes[0]!.words = [{ word: "x", startMs: 0, endMs: 1 }];
            p.consistency = true;
            p.auto.imageProvider = "runware";
            if (origin) p.origin = origin;
            p.storyBible = { characters: [{ id: "C1", name: "Ahab", desc: "" }] };
            p.cast = [ahab()];
            const h = harness(p);
            await pipeline(h, fakeCommands(h)).startAutoRun({ writePrompts, voice: false });
            expect(h.state().phase).toBe("done");
            return h.calls.filter((c) => String((c.arg as Req).sceneId).startsWith("castref_")).length;
        };
        expect(await portraitsDrawn(false)).toBe(0);
        expect(await portraitsDrawn(true)).toBe(1);
        expect(await portraitsDrawn(false, "whiteboard")).toBe(1);
    });

    it("sends the saved custom style when the project's own copy is missing, for shots and portraits alike", async () => {
        const p = project(1, () => [shot("k1", "ai-image", "the captain at the wheel")]);
        p.scenes[0]!.audio = { path: "a.mp3", durationMs: 4000 };
        p.scenes[0]!.words = [{ word: "x", startMs: 0, endMs: 1 }];
        p.imageStyle = "custom:ink";
        delete p.customStyle;
        p.consistency = true;
        p.auto.imageProvider = "runware";
        p.storyBible = { characters: [{ id: "C1", name: "Ahab", desc: "" }] };
        p.cast = [ahab()];
        const saved: CustomStyle[] = [
            { id: "custom:ink", label: "Ink", prompt: "Medium: ink wash; Mood: stern", createdAt: 1 },
        ];
        const h = harness(p);
        await pipeline(h, fakeCommands(h), [], () => saved).startAutoRun({ voice: false });
        const sent = h.calls.filter((c) => c.name === "generateImage").map((c) => (c.arg as Req).stylePrompt);
        expect(sent.length).toBeGreaterThanOrEqual(2);
        expect(new Set(sent)).toEqual(new Set(["Medium: ink wash; Mood: stern"]));
    });

    it("removes a portrait's reference again when another project was opened meanwhile", async () => {
        const p = project(1);
        p.cast = [{ id: "cast_C1", name: "Ahab", description: "", images: [] }];
        const h = harness(p);
        const other = { ...project(1), id: "proj_b" };
        const removed: string[][] = [];
        const commands = fakeCommands(h, {
            referenceImport: async () => {
                h.open(other);
                return "refs/cast_Ahab.png";
            },
            referenceRemove: async (projectId, path) => removed.push([projectId, path]),
        });
        await pipeline(h, commands).makeCastPortrait("cast_C1", "portraits-1");
        expect(removed).toEqual([["proj_a", "refs/cast_Ahab.png"]]);
        h.open(p);
        expect(h.doc()!.cast![0]!.images).toEqual([]);
    });

    it("makes the pictures a board draws, and none for its notes, shapes or pictures already made", async () => {
        const p = project(1, () => [
            shot("k1", "ai-image", "a river"),
            { ...shot("k2", "ai-image", ""), wb: { kind: "text", text: "ships and storms" } },
            { ...shot("k3", "ai-image", "an arrow"), wb: { kind: "shape", shape: "arrow" } },
            { ...shot("k4", "ai-image", "a storm"), visual: { kind: "image", source: "upload", path: "own.png" } },
        ]);
        p.origin = "whiteboard";
        p.scenes[0]!.board = { on: true };
        p.scenes[0]!.audio = { path: "a.mp3", durationMs: 4000 };
        const h = harness(p);
        const generateImage = vi.fn(async (r: Record<string, unknown>): Promise<VisualAsset> => ({
            kind: "image",
            source: "ai",
            path: `${String(r.sceneId)}.png`,
        }));
        await pipeline(h, fakeCommands(h, { generateImage })).startAutoRun({ writePrompts: false, voice: false });
        expect(generateImage.mock.calls.map((c) => c[0].sceneId)).toEqual(["s1__k1"]);
        expect(String(generateImage.mock.calls[0]![0].sceneDescription)).toContain("so a hand can draw it");
        expect(h.doc()!.scenes[0]!.shots![0]!.visual?.path).toBe("s1__k1.png");
    });

    it("records a picture answered after a cancel, also into a closed project's saved document", async () => {
        for (const closeFirst of [false, true]) {
            const p = project(1, () => [shot("k1", "ai-image", "a lighthouse")]);
            p.scenes[0]!.shots![0]!.visual = { kind: "image", source: "ai", path: "old.png" };
            p.scenes[0]!.audio = { path: "a.mp3", durationMs: 4000 };
            p.scenes[0]!.words = [{ word: "x", startMs: 0, endMs: 1 }];
            const h = harness(p);
            let answer!: (a: VisualAsset) => void;
            const saved: Project[] = [];
            const commands = fakeCommands(h, {
                generateImage: () => new Promise((r) => (answer = r)),
                loadProject: async () => p,
                saveProject: async (doc) => void saved.push(doc),
            });
            const run = pipeline(h, commands);
            const done = run.startAutoRun({ writePrompts: false, voice: false, force: true });
            await vi.waitFor(() => expect(answer).toBeDefined(), patiently);
            run.cancelAutoRun();
            if (closeFirst) h.open(undefined);
            answer({ kind: "image", source: "ai", path: "new.png" });
            await done;
            await tick();
            const where = closeFirst ? saved[0] : h.doc();
            expect(where!.scenes[0]!.shots![0]!.visual!.path).toBe("new.png");
            expect(h.state().phase).toBe("cancelled");
        }
    });
});

describe('a drawn clip that stalls (fault: the run closed on the native side\'s "frame 56 never came")', () => {
    const STALLED = "The drawing stalled: its frames stopped coming, so the clip was not made.";

    /** A voiced scene of a picture and stick figures; the figures' clip stalls on its first drawing. */
    function stalling(before?: VisualAsset) {
        const figures = { ...shot("k1", "figures", "two soldiers"), ...(before ? { visual: before } : {}) };
        const p = project(1, () => [shot("k0", "ai-image", "ships"), figures]);
        p.scenes[0]!.audio = { path: "a.mp3", durationMs: 9000 };
        p.scenes[0]!.words = [{ word: "x", startMs: 0, endMs: 1 }];
        const h = harness(p);
        const logs: string[] = [];
        h.host.log = (level, line) => void logs.push(`${level}: ${line}`);
        const drawShot = async () => {
            throw new ClipNotMade(STALLED);
        };
        return { h, logs, commands: fakeCommands(h, { drawShot }) };
    }

    /** The finishing pass that draws the clips again, giving the figures a clip when `drawn`. */
    const clipsPass = (h: Harness, drawn: boolean): FinishingPass => ({
        id: "clips",
        applies: () => true,
        progress: "drawing clips to the voiced timings",
        redrawAfter: false,
        run: async () => {
            if (!drawn) return;
            const clip: VisualAsset = { kind: "video", source: "graphic", path: "k1-again.mp4" };
            h.host.edit("proj_a", (p) => ({
                ...p,
                scenes: p.scenes.map((s) => ({
                    ...s,
                    shots: s.shots!.map((x) => (x.id === "k1" ? { ...x, visual: clip } : x)),
                })),
            }));
        },
    });

    it("reads as one sentence naming the shot and what to do, and the native side's words go to the log", async () => {
        const { h, logs, commands } = stalling();
        await pipeline(h, commands, [clipsPass(h, false)]).startAutoRun({ writePrompts: false, voice: false });
        expect(failureLines(h.state())).toEqual([
            "Scene 1 (visual) — The stick figures in shot 2 stopped while being drawn: press Redraw on that shot to draw it again.",
        ]);
        expect(bannerLine(h.state())).toBe("1/2 illustrated · 1 to look at");
        expect(logs).toContain(`warn: scene 1, shot 2: the clip was not made: ${STALLED}`);
    });

    it.each([
        ["drawn again by the finishing passes counts as illustrated", undefined, true, "2/2 illustrated", []],
        ["left undrawn stays to look at", undefined, false, "1/2 illustrated · 1 to look at", [1]],
        // A run that makes every picture again: the clip it had is no sign that the stalled one was drawn.
        [
            "left undrawn with the clip it had stays to look at",
            { kind: "video", source: "graphic", path: "k1-old.mp4" },
            false,
            "1/2 illustrated · 1 to look at",
            [1],
        ],
    ] as const)("a stalled clip %s", async (_, before, drawn, line, failed) => {
        const { h, commands } = stalling(before);
        await pipeline(h, commands, [clipsPass(h, drawn)]).startAutoRun({
            writePrompts: false,
            voice: false,
            force: before !== undefined,
        });
        expect(bannerLine(h.state())).toBe(line);
        expect(h.state().failures.map((f) => f.sceneIndex + 1)).toEqual(failed);
    });
});

describe("finishing passes", () => {
    it("run in order with their texts; a failing pass only warns", async () => {
        const order: string[] = [];
        const activities: (string | undefined)[] = [];
        const passes = finishingPasses().map((pass) => ({
            ...pass,
            run: async () => {
                order.push(pass.id);
                if (pass.id === "marks") return { changed: true };
                if (pass.id === "atmosphere") throw new Error("boom");
                if (pass.id === "camera") return { warning: "2 missed" };
            },
        }));
        const p = project(1);
        p.screenText = { mode: "translate", target: "German" };
        const redraws: string[] = [];
        const warnings = await runFinishingPasses(
            passes,
            {
                project: () => p,
                live: () => true,
                progress: () => undefined,
                redraw: async (l) => void redraws.push(l),
            },
            (t) => activities.push(t),
        );
        expect(order).toEqual(["captions", "clips", "camera", "marks", "atmosphere", "cuts"]);
        expect(redraws).toEqual(["drawing words and marks"]);
        expect(warnings).toEqual([
            "Some pictures could not be looked at; their shots keep a plain move.",
            "The atmosphere could not be placed; the pictures play without it.",
        ]);
        expect(activities).toEqual([
            "drawing the text cards to the voiced timings…",
            "looking at the pictures to aim the camera…",
            "cutting like an editor…",
            undefined,
        ]);
    });
});

describe("planning from the Plan stage", () => {
    it("asks again for scenes the director left out, then names those still missing", async () => {
        const h = harness(project(4));
        let call = 0;
        const directScenes = vi.fn(async (r: Record<string, unknown>) => {
            call++;
            if (call === 1) throw new Error("The director could not plan any scene: the model answered nothing.");
            const scenes = r.scenes as { narration: string }[];
            // the second request plans scenes 1 and 2 only; scene 4 never comes back, and the answer says why
            const planned = scenes.map((s) => /Scene [12] /.test(s.narration));
            return {
                scenes: planned.map((p) => ({
                    shots: p ? [{ footage: "ai-image", visualPrompt: "a ship", weight: 1 }] : [],
                })),
                failed: planned.flatMap((p, i) => (p ? [] : [i])),
                failure:
                    "Groq's answers were not the plan the director asks for — try again, or pick another model in Settings.",
                stats: {},
            };
        });
        const run = pipeline(h, fakeCommands(h, { directScenes }));
        const notes = await run.planScenes(["s1", "s2", "s4"]);
        expect(h.doc()!.scenes.map((s) => s.shots?.length ?? 0)).toEqual([1, 1, 0, 0]);
        // why the plan failed comes before what is still missing, each once
        expect(notes).toEqual([
            "The director could not plan any scene: the model answered nothing.",
            "Some scenes were not planned: Groq's answers were not the plan the director asks for — try again, or pick another model in Settings.",
            "Plan gaps: scene 4 still missing — fix them from the Plan screen.",
        ]);
        // the first answer planned nothing; the gaps were asked for again as runs of neighbouring scenes
        expect(directScenes.mock.calls.map((c) => (c[0].scenes as unknown[]).length)).toEqual([3, 2, 1]);
    });
});

describe("on-screen words in another language", () => {
    it("are converted in a run that plans while it voices, after the plan", async () => {
        const { setScreenTextStep } = await import("./finishing");
        const h = harness(project(2));
        h.doc()!.screenText = { mode: "translate", target: "German" };
        const converted: number[] = [];
        setScreenTextStep(async () => {
            converted.push(h.calls.filter((c) => c.name === "directScenes").length);
        });
        await pipeline(h, fakeCommands(h)).startAutoRun();
        expect(h.state().phase).toBe("done");
        expect(h.calls.some((c) => c.name === "synthesize")).toBe(true);
        expect(converted).toHaveLength(1);
        expect(converted[0]).toBeGreaterThan(0);
    });

    it("shows its progress and only warns when the conversion fails", async () => {
        const { convertScreenText, setScreenTextStep } = await import("./finishing");
        const p = project(1);
        const seen: (string | undefined)[] = [];
        expect(await convertScreenText(p, (t) => seen.push(t))).toBeUndefined();
        expect(seen).toEqual([]);
        p.screenText = { mode: "translate", target: "German" };
        setScreenTextStep(async (_p, progress) => progress(1, 2));
        expect(await convertScreenText(p, (t) => seen.push(t))).toBeUndefined();
        setScreenTextStep(async () => {
            throw new Error("quota");
        });
        expect(await convertScreenText(p, (t) => seen.push(t))).toBe(
            "On-screen words could not all be converted; the rest are shown as written.",
        );
        expect(seen.slice(0, 3)).toEqual([
            "putting the words on screen in the chosen language…",
            "putting the words on screen in the chosen language: 1 of 2…",
            undefined,
        ]);
    });
});

describe("the banner's title", () => {
    it.each([
        [{ voice: true, visual: true }, "media", "Generating narration and visuals…"],
        [{ voice: false, visual: true }, "media", "Generating visuals…"],
        [{ voice: true, visual: false }, "media", "Generating narration…"],
        [{ voice: false, visual: true }, "directing", "Planning the edit…"],
        [{ voice: true, visual: true }, "prompts", "Voicing scenes, writing visual prompts…"],
        [{ voice: false, visual: true }, "done", "Auto run finished"],
    ] as const)("%j in %s: %s", (lanes, phase, title) => {
        expect(bannerTitle({ ...initialRunState(), lanes: { ...lanes }, phase })).toBe(title);
    });
});

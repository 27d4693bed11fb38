import { describe, expect, it } from "vitest";
import {
    captionsLeftOut,
    clockText,
    defaultRenderPath,
    easeProgress,
    exportEnabled,
    exportSubtitle,
    progressDisplay,
    encoderLine,
    exportHeading,
    ExportFlow,
    exportSteps,
    problemsText,
    progressStatus,
    progressStep,
    timeLeftText,
    type EncoderNotice,
    type ExportDeps,
    type RenderProblem,
    type RenderProgress,
} from "./exportFlow";
import { withDrawnRecords } from "../draw/testing/drawnRecords";
import { newProject, type Project } from "../project/document";
import { assembleRequest } from "./assemble";
import type { RenderRequest } from "./request";

function fixture(title = "My video"): Project {
    const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.25 });
    p.title = title;
    p.scenes = [1, 2].map((n) => ({
        id: `scene_${n}`,
        index: n - 1,
        narration: "hello there",
        visualPrompt: "",
        durationMs: 3000,
        audio: { path: `/a/${n}.mp3`, durationMs: 3000 },
        shots: [
            {
                id: `s${n}`,
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                visual: { kind: "image", source: "ai", path: `/p/${n}.png` },
            },
        ],
    }));
    return p;
}

function deferred<T>() {
    let resolve!: (v: T) => void;
    let reject!: (e: unknown) => void;
    const promise = new Promise<T>((a, b) => {
        resolve = a;
        reject = b;
    });
    return { promise, resolve, reject };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

function harness(over: Partial<ExportDeps> = {}, project = fixture()) {
    const calls: string[] = [];
    const render = deferred<unknown>();
    const progress: ((p: RenderProgress) => void)[] = [];
    const encoder: ((e: EncoderNotice) => void)[] = [];
    const taskbar: (number | string | null)[] = [];
    let now = 1000;
    const sent: { req?: RenderRequest; subtitles?: string } = {};
    const deps: ExportDeps = {
        inWindow: () => true,
        project: () => project,
        check: async () => [],
        renderPath: async (_id, name) => `/lib/renders/${name}.mp4`,
        saveDialog: async (d) => {
            calls.push(`save ${d}`);
            return "/out/video.mp4";
        },
        renderVideo: (req) => {
            sent.req = structuredClone(req);
            calls.push("render");
            return render.promise;
        },
        cancel: async () => {
            calls.push("cancel");
        },
        onProgress: (fn) => {
            progress.push(fn);
            return () => progress.splice(progress.indexOf(fn), 1);
        },
        onEncoder: (fn) => {
            encoder.push(fn);
            return () => encoder.splice(encoder.indexOf(fn), 1);
        },
        saveSubtitles: async (_scenes, path) => {
            sent.subtitles = path;
            return 3;
        },
        finished: (path) => calls.push(`finished ${path}`),
        rememberEdit: (p, at) => calls.push(`remember ${p.id} at ${at}`),
        hasFocus: () => true,
        requestAttention: () => calls.push("attention"),
        setTaskbar: (v) => taskbar.push(v),
        now: () => now,
        ...over,
    };
    const states: { status: string; detail: string }[] = [];
    const flow = new ExportFlow(project, deps, (st) => states.push({ status: st.status, detail: st.detail }));
    return {
        flow,
        states,
        calls,
        render,
        progress,
        encoder,
        taskbar,
        sent,
        advance: (ms: number) => (now += ms),
    };
}

describe("export flow", () => {
    it("draws pending cards first and renders the project as the drawing left it", async () => {
        const opened = fixture();
        opened.scenes[0]!.shots = [
            { id: "s1", footage: "motion-graphic", visualPrompt: "", weight: 1, graphicText: "Hello there" },
        ];
        let current = opened;
        const order: string[] = [];
        const h = harness(
            {
                project: () => current,
                prepare: [
                    {
                        id: "drawn-clips",
                        run: async (indices, report) => {
                            order.push(`draw ${indices ?? "all"}`);
                            report(0, 1);
                            current = withDrawnRecords(current);
                            report(1, 1);
                        },
                    },
                ],
                check: async (req) => {
                    order.push(`check ${req.scenes[0]!.visualPath} ${req.scenes[0]!.visualKind}`);
                    return [];
                },
            },
            opened,
        );
        const run = h.flow.start();
        await tick();
        h.render.resolve("/out/video.mp4");
        await run;
        expect(order).toEqual(["draw all", "check /clips/scene_1__s1.mp4 video"]);
        expect(h.sent.req?.scenes[0]).toMatchObject({ visualPath: "/clips/scene_1__s1.mp4", holdLast: true });
        const shown = h.states.map((st) => st.status).filter((st, i, all) => i === 0 || all[i - 1] !== st);
        expect(shown.slice(0, 4)).toEqual([
            "Drawing text cards…",
            "Checking your files…",
            "Choosing where to save…",
            "Getting your scenes ready…",
        ]);
        expect(h.states.map((st) => st.detail).filter(Boolean)).toEqual(["0 of 1", "1 of 1"]);
        expect(h.flow.state.phase).toBe("done");
    });

    it("stops when the project was closed while its cards were drawn", async () => {
        const h = harness({ project: () => null, prepare: [{ id: "drawn-clips", run: async () => undefined }] });
        await h.flow.start();
        expect(h.flow.state).toMatchObject({ phase: "error", error: "The project was closed." });
        expect(h.calls).toEqual([]);
    });

    it("renders to the chosen file and saves subtitles beside it", async () => {
        const h = harness();
        const run = h.flow.start();
        await tick();
        expect(h.calls).toEqual(["save /lib/renders/My video.mp4", "render"]);
        expect(h.sent.req?.outPath).toBe("/out/video.mp4");
        expect(h.flow.state.status).toBe("Getting your scenes ready…");
        h.progress.forEach((f) => f({ phase: "concat", value: 0.5, message: "" }));
        expect(h.flow.state).toMatchObject({ status: "Joining scenes…", step: "join", progress: 0.5 });
        h.advance(42_000);
        h.render.resolve("/out/video.mp4");
        await run;
        expect(h.flow.state).toMatchObject({
            phase: "done",
            progress: 1,
            renderedMs: 42_000,
            muted: false,
            subtitles: { saved: true, file: "video.srt" },
        });
        expect(h.sent.subtitles).toBe("/out/video.srt");
        expect(h.calls.slice(-2)).toEqual(["finished /out/video.mp4", `remember ${h.flow["project"].id} at 43000`]);
        expect(h.progress).toHaveLength(0);
        expect(h.encoder).toHaveLength(0);
        expect(h.taskbar).toEqual(["indeterminate", 50, null]);
    });

    it("stops outside the desktop window", async () => {
        const h = harness({ inWindow: () => false });
        await h.flow.start();
        expect(h.flow.state.phase).toBe("error");
        expect(h.flow.state.error).toBe("Rendering runs only in the Lumarro desktop app.");
        expect(h.calls).toEqual([]);
    });

    it("shows fatal problems without asking where to save", async () => {
        const missing: RenderProblem = {
            fatal: true,
            origin: "Scene 2",
            problem: "Picture: missing",
            path: "/p/2.png",
        };
        const h = harness({ check: async () => [missing] });
        await h.flow.start();
        expect(h.flow.state.phase).toBe("problems");
        expect(exportHeading("problems", h.flow.state.problems)).toBe("Some files are missing");
        await h.flow.exportAnyway();
        expect(h.calls).toEqual([]);
    });

    it("exports anyway past problems that are not fatal, and treats a failing check as none", async () => {
        const note: RenderProblem = { fatal: false, origin: "Scene 1", problem: "No voice", path: "" };
        const h = harness({ check: async () => [note] });
        await h.flow.start();
        expect(exportHeading("problems", h.flow.state.problems)).toBe("Check before exporting");
        const run = h.flow.exportAnyway();
        await tick();
        expect(h.calls).toEqual(["save /lib/renders/My video.mp4", "render"]);
        h.render.resolve("ok");
        await run;
        expect(h.flow.state.phase).toBe("done");

        const failing = harness({
            check: async () => {
                throw "boom";
            },
        });
        void failing.flow.start();
        await tick();
        expect(failing.calls).toContain("render");
    });

    it("closes when the save dialog is dismissed, and cleans the fallback name", async () => {
        const asked: string[] = [];
        const h = harness(
            {
                saveDialog: async (d) => {
                    asked.push(d);
                    return null;
                },
                renderPath: async () => {
                    throw "no library";
                },
            },
            fixture("../a/b"),
        );
        await h.flow.start();
        expect(asked).toEqual(["___a_b.mp4"]);
        expect(h.calls).toEqual([]);
        expect(h.flow.state.closed).toBe(true);
    });

    it("cancels only after asking twice, and only for the exact answer", async () => {
        const h = harness();
        const run = h.flow.start();
        await tick();
        await h.flow.pressCancel();
        expect(h.flow.state.cancel).toBe("asking");
        h.flow.keepGoing();
        expect(h.flow.state.cancel).toBe("idle");
        await h.flow.pressCancel();
        await h.flow.pressCancel();
        expect(h.calls).toEqual(["save /lib/renders/My video.mp4", "render", "cancel"]);
        expect(h.flow.state.status).toBe("Cancelling…");
        h.render.reject("cancelled");
        await run;
        expect(h.flow.state.phase).toBe("cancelled");
        expect(h.calls).not.toContain("finished /out/video.mp4");
        expect(h.calls.some((c) => c.startsWith("remember"))).toBe(false);
    });

    it.each([
        ["a path holding the word, after a cancel", true, "could not open /home/u/cancelled shows/x.png", "error"],
        ["the bare word without a cancel", false, "cancelled", "error"],
        ["the bare word after a cancel", true, "cancelled", "cancelled"],
    ])("sends %s to the right phase", async (_n, cancel, text, phase) => {
        const h = harness();
        const run = h.flow.start();
        await tick();
        if (cancel) {
            await h.flow.pressCancel();
            await h.flow.pressCancel();
        }
        h.render.reject(text);
        await run;
        expect(h.flow.state.phase).toBe(phase);
        if (phase === "error") expect(h.flow.state.error).toBe(text);
        expect(h.progress).toHaveLength(0);
    });

    it("notes a fall back from the hardware encoder", async () => {
        const h = harness();
        void h.flow.start();
        await tick();
        expect(encoderLine(h.flow.state.encoder)).toBe("Choosing the encoder…");
        h.encoder.forEach((f) => f({ label: "NVENC", hardware: true, device: "RTX 3060" }));
        expect(encoderLine(h.flow.state.encoder)).toBe("GPU · RTX 3060 · NVENC");
        expect(h.flow.state.encoderNote).toBeUndefined();
        h.encoder.forEach((f) => f({ label: "x264", hardware: false }));
        expect(h.flow.state.encoderNote).toBe("moved off NVENC after an error");
        expect(encoderLine(h.flow.state.encoder)).toBe("CPU · x264 software encoding");
    });

    it("keeps the export when subtitles fail, and asks for attention when unfocused", async () => {
        const h = harness({
            saveSubtitles: async () => {
                throw "disk full";
            },
            hasFocus: () => false,
        });
        const run = h.flow.start();
        await tick();
        h.render.resolve("ok");
        await run;
        expect(h.flow.state).toMatchObject({
            phase: "done",
            muted: true,
            subtitles: { saved: false, error: "disk full" },
        });
        expect(h.calls).toContain("attention");
    });

    it("counts a failing focus query as focused", async () => {
        const h = harness({
            hasFocus: () => {
                throw new Error("no");
            },
        });
        const run = h.flow.start();
        await tick();
        h.render.resolve("ok");
        await run;
        expect(h.flow.state.muted).toBe(false);
        expect(h.calls).not.toContain("attention");
    });
});

describe("export texts", () => {
    it.each([
        [5000, 0.5, "Estimating time…"],
        [9000, 0.02, "Estimating time…"],
        [9000, null, "Estimating time…"],
        [9000, 0.5, "less than a minute left"],
        [60_000, 0.5, "about 1 min left"],
        [60_000, 0.1, "about 9 min left"],
        [600_000, 0.1, "about 1 h 30 min left"],
        [600_000, 0.0909090909, "about 1 h 40 min left"],
        [1_200_000, 0.25, "about 1 h left"],
    ])("time left after %i ms at %s", (elapsed, p, text) => {
        expect(timeLeftText(elapsed, p)).toBe(text);
    });

    it.each([
        [0, "0:00"],
        [61_500, "1:01"],
        [3_599_000, "59:59"],
        [3_600_000, "1:00:00"],
        [3_725_000, "1:02:05"],
    ])("elapsed %i ms reads %s", (ms, text) => {
        expect(clockText(ms)).toBe(text);
    });

    it("names statuses and steps from the progress phase", () => {
        expect(progressStatus({ phase: "scenes", value: 0, message: "Scene 3 of 9" })).toBe("Scene 3 of 9");
        expect(progressStatus({ phase: "captions", value: 0, message: "" })).toBe("Burning captions…");
        expect(progressStatus({ phase: "odd", value: 0, message: "" })).toBe("Rendering…");
        expect(["prepare", "scenes", "concat", "captions", "layers", "audio", "odd"].map(progressStep)).toEqual([
            "prepare",
            "scenes",
            "join",
            "picture",
            "picture",
            "sound",
            "scenes",
        ]);
    });

    it("shows the picture step the request needs", () => {
        const p = fixture();
        const size = { width: 1920, height: 1080 };
        const labels = (req: RenderRequest) => exportSteps(req).map((s) => s.label);
        const plain = assembleRequest(p, size);
        expect(labels(plain)).toEqual(["Prepare", "Scenes", "Join", "Sound"]);
        p.scenes[0]!.words = [{ word: "hello", startMs: 0, endMs: 300 }];
        expect(labels(assembleRequest(p, size))).toContain("Captions");
        p.caption.enabled = false;
        p.tracks = [
            {
                id: "t",
                kind: "overlay",
                name: "o",
                muted: false,
                locked: false,
                clips: [
                    {
                        id: "c",
                        kind: "text",
                        label: "t",
                        startMs: 0,
                        durationMs: 500,
                        sourceInMs: 0,
                        volume: 1,
                        fadeMs: 0,
                        x: 0.5,
                        y: 0.5,
                        scale: 1,
                        opacity: 1,
                        text: "x",
                    },
                ],
            },
        ];
        expect(labels(assembleRequest(p, size))).toContain("Layers");
        p.tracks = [];
        p.look = { preset: "none", strength: 1, grain: "fine", vignette: "off", letterbox: false };
        expect(labels(assembleRequest(p, size))).toContain("Finish");
    });

    it("words the problem list by how many files are lost", () => {
        const f = (fatal: boolean): RenderProblem => ({ fatal, origin: "Scene 2", problem: "x", path: "/p" });
        expect(problemsText([f(true)]).lead).toBe("1 file this video needs can't be used. Nothing has been rendered");
        expect(problemsText([f(true), f(true), f(false)]).lead).toMatch(/^2 files /);
        expect(problemsText([f(false)])).toMatchObject({ exportAnyway: true });
    });

    it("falls back to a cleaned file name when the library cannot name the render", async () => {
        const failing = async () => {
            throw "no";
        };
        expect(await defaultRenderPath(failing, { id: "p", title: "" })).toBe("video.mp4");
        expect(await defaultRenderPath(failing, { id: "p", title: "a/b" })).toBe("a_b.mp4");
        expect(await defaultRenderPath(async (_i, n) => `/r/${n}.mp4`, { id: "p", title: "  " })).toBe("/r/video.mp4");
    });
});

describe("progress display", () => {
    it("eases towards the latest value and snaps when close", () => {
        expect(easeProgress(0, 1)).toBeCloseTo(0.12);
        expect(easeProgress(0.5, 0.5004)).toBe(0.5004);
        let shown = 0;
        for (let i = 0; i < 200; i++) shown = easeProgress(shown, 0.75);
        expect(shown).toBe(0.75);
    });

    it.each([
        [null, "—", 2],
        [0.004, "0%", 2],
        [0.999, "99%", 99.9],
        [1, "100%", 100],
    ])("shows %s as %s", (shown, text, bar) => {
        expect(progressDisplay(shown)).toEqual({ text, barPercent: expect.closeTo(bar, 6) });
    });

    it("describes the video under the header", () => {
        expect(exportSubtitle("16:9", undefined, 30, 0)).toBe("16:9 · 30 fps");
        expect(exportSubtitle("9:16", { width: 1080, height: 1920 }, 24, 95_000)).toBe(
            "9:16 · 1080 × 1920 · 24 fps · 1:35 long",
        );
    });

    it("offers Export MP4 once a shot has a picture or is a card", () => {
        const p = fixture();
        expect(exportEnabled(p)).toBe(true);
        for (const s of p.scenes) s.shots = [{ id: "x", footage: "ai-image", visualPrompt: "", weight: 1 }];
        expect(exportEnabled(p)).toBe(false);
        p.scenes[1]!.shots = [{ id: "c", footage: "motion-graphic", visualPrompt: "", weight: 1 }];
        expect(exportEnabled(p)).toBe(true);
        expect(exportEnabled({ ...p, scenes: [] })).toBe(false);
    });

    it("offers Export MP4 for a board that only writes words", () => {
        const p = fixture();
        for (const s of p.scenes) s.shots = [{ id: "x", footage: "ai-image", visualPrompt: "", weight: 1 }];
        expect(exportEnabled(p)).toBe(false);
        p.scenes[0]!.board = { on: true };
        p.scenes[0]!.shots = [
            {
                id: "t",
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                fromWord: 0,
                wb: { kind: "text", text: p.scenes[0]!.narration.split(" ").slice(0, 3).join(" ") },
            },
        ];
        expect(exportEnabled(p)).toBe(true);
    });
});

describe("captions left out for want of word timings", () => {
    it("names the voiced scenes without timings while captions are on", () => {
        const p = fixture();
        p.caption = { ...p.caption, enabled: true };
        p.scenes[0]!.words = [{ word: "hello", startMs: 0, endMs: 400 }];
        expect(captionsLeftOut(p)).toBe(
            "Captions are on, but scene 2 has no word timings yet, so its captions are left out of this video; the " +
                "subtitles file spreads its words by length. Time its captions on the Voice stage (it needs a " +
                "transcription key in Settings), then export again.",
        );
        p.scenes[0]!.words = [];
        expect(captionsLeftOut(p)).toMatch(/^Captions are on, but scenes 1 and 2 have no word timings yet, so their /);
        expect(captionsLeftOut({ ...p, caption: { ...p.caption, enabled: false } })).toBeUndefined();
        p.scenes.forEach((s) => (s.words = [{ word: "hello", startMs: 0, endMs: 400 }]));
        expect(captionsLeftOut(p)).toBeUndefined();
    });
});

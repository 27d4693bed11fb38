import { describe, expect, it, vi } from "vitest";
import { newProject, type Project, type Scene, type Shot } from "../../project/document";
import type { RenderProgress } from "../../render/exportFlow";
import { fnv1a32, previewSignature, proxyStartMs } from "../../render/previewRender";
import type { RenderRequest } from "../../render/request";
import { progressBarPercent, proxyToTimeline, staleNotice, timelineToProxy, transportTime } from "./previewModel";
import { PreviewRender, type PreviewRenderDeps } from "../../render/previewRender";
import { patiently } from "../../patience.fixture";

const picture = (n: number) => ({ kind: "image", source: "ai", path: `/media/p${n}.png` });

function shot(id: string, extra: Partial<Shot> = {}): Shot {
    return { id, footage: "ai-image", visualPrompt: "", weight: 1, visual: picture(1), ...extra };
}

function project(hook: boolean): Project {
    const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
    const lengths = [3000, 5000, 2000];
    p.scenes = lengths.map((ms, i): Scene => ({
        id: `scene_${i + 1}`,
        index: i,
        narration: "A line.",
        visualPrompt: "",
        audio: { path: `/media/a${i + 1}.wav`, durationMs: ms },
        shots: [shot(`shot_${i + 1}`, i === 0 && hook ? { hook: { punch: "Look up." } } : {})],
    }));
    return p;
}

describe("preview signature", () => {
    it("is FNV-1a over the UTF-8 bytes", () => {
        expect(["", "a", "foobar", "é"].map(fnv1a32)).toEqual(["811c9dc5", "e40c292c", "bf9cf968", "1e9de8c1"]);
    });

    const edits: [string, (p: Project) => void, { scene1: boolean; scene3: boolean; whole: boolean }][] = [
        ["the title", (p) => (p.title = "Other"), { scene1: false, scene3: false, whole: false }],
        [
            "scene 3's picture",
            (p) => (p.scenes[2]!.shots![0]!.visual = picture(4)),
            { scene1: false, scene3: true, whole: true },
        ],
        [
            "scene 3's held length",
            (p) => (p.scenes[2]!.durationMs = 4000),
            { scene1: false, scene3: true, whole: true },
        ],
        [
            "scene 1's first word",
            (p) => (p.scenes[0]!.shots![0]!.fromWord = 2),
            { scene1: true, scene3: false, whole: true },
        ],
        [
            "a card's background",
            (p) => (p.scenes[0]!.shots![0]!.graphicBg = "#223344"),
            { scene1: true, scene3: false, whole: true },
        ],
        ["the caption colour", (p) => (p.caption.color = "#FF0000"), { scene1: true, scene3: true, whole: true }],
        ["the music volume", (p) => (p.music.volume = 0.1), { scene1: true, scene3: true, whole: true }],
        [
            "an added layer",
            (p) => p.tracks.push({ id: "t", kind: "audio", name: "Audio 1", muted: false, locked: false, clips: [] }),
            { scene1: true, scene3: true, whole: true },
        ],
    ];
    it.each(edits)("after changing %s", (_, edit, changes) => {
        const before = project(false);
        const after = structuredClone(before);
        edit(after);
        const changed = (i: number | null) => previewSignature(before, i) !== previewSignature(after, i);
        expect({ scene1: changed(0), scene3: changed(2), whole: changed(null) }).toEqual(changes);
    });

    it("names the changed scene or the whole preview", () => {
        const p = project(false);
        const scene = { path: "/s.mp4", sceneIndex: 2, startMs: 8000, signature: previewSignature(p, 2) };
        const whole = { path: "/s.mp4", sceneIndex: null, startMs: 0, signature: previewSignature(p, null) };
        expect([staleNotice(p, scene), staleNotice(p, whole), staleNotice(p, undefined)]).toEqual([
            undefined,
            undefined,
            undefined,
        ]);
        p.scenes[2]!.audioVolume = 0.5;
        expect([staleNotice(p, scene), staleNotice(p, whole)]).toEqual(["Scene 3 changed", "Preview is out of date"]);
    });
});

describe("proxy time on the timeline", () => {
    it.each<[string, boolean, number | null, number]>([
        ["the whole video", true, null, 0],
        ["scene 1 with the hook", true, 0, 0],
        ["scene 1 without a hook", false, 0, 0],
        ["scene 3 after the hook", true, 2, 4000 + 3000 + 5000],
        ["scene 3 without a hook", false, 2, 8000],
    ])("%s", (_, hook, index, start) => {
        const p = project(hook);
        expect(proxyStartMs(p, index)).toBe(start);
        const proxy = { startMs: start };
        expect(proxyToTimeline(proxy, 0)).toBe(start);
        expect(proxyToTimeline(proxy, 1.5)).toBe(start + 1500);
        expect(timelineToProxy(proxy, start + 1500)).toBe(1.5);
    });

    it("shows times as m:ss.t and keeps the bar at 4 % or more", () => {
        expect([0, 99, 1234, 59_999, 61_050, 3_600_000].map(transportTime)).toEqual([
            "0:00.0",
            "0:00.0",
            "0:01.2",
            "0:59.9",
            "1:01.0",
            "60:00.0",
        ]);
        expect([null, 0, 0.01, 0.5, 2].map(progressBarPercent)).toEqual([4, 4, 4, 50, 100]);
    });
});

function flowDeps(p: Project, render: (req: RenderRequest) => Promise<unknown>) {
    let progress: ((e: RenderProgress) => void) | undefined;
    const deps: PreviewRenderDeps = {
        inWindow: () => true,
        project: () => p,
        scratchMp4: async () => "/tmp/lumarro/preview/scratch.mp4",
        renderVideo: vi.fn(render),
        cancel: vi.fn(async () => null),
        onProgress: (fn) => {
            progress = fn;
            return () => (progress = undefined);
        },
    };
    return { deps, emit: (e: RenderProgress) => progress?.(e) };
}

describe("preview render", () => {
    it("renders scene 3 at half size and at most 30 fps, then keeps the proxy", async () => {
        const p = project(true);
        p.fps = 60;
        let sent: RenderRequest | undefined;
        const { deps, emit } = flowDeps(p, async (req) => {
            sent = req;
            emit({ phase: "scenes", value: 0.5, message: "" });
            expect(flow.state).toMatchObject({ rendering: true, status: "Rendering scene 3…", progress: 0.5 });
            return null;
        });
        const flow = new PreviewRender(deps);
        await flow.start(2);
        expect(sent).toMatchObject({ width: 960, height: 540, fps: 30, outPath: "/tmp/lumarro/preview/scratch.mp4" });
        expect(sent!.scenes.map((s) => s.origin)).toEqual(["Scene 3"]);
        expect(flow.state.proxy).toEqual({
            path: "/tmp/lumarro/preview/scratch.mp4",
            sceneIndex: 2,
            startMs: 12000,
            signature: previewSignature(p, 2),
        });
        expect(flow.state.rendering).toBe(false);
    });

    // A "cancelled" answer is silent only after this preview's own Cancel.
    it.each<[string, boolean, string, string | undefined]>([
        ["own cancel, answered cancelled", true, "cancelled", undefined],
        ["own cancel, but the render failed", true, "ffmpeg failed: no space left", "ffmpeg failed: no space left"],
        [
            "own cancel, a sentence naming cancelled",
            true,
            "the encoder cancelled the job",
            "the encoder cancelled the job",
        ],
        ["no cancel, answered cancelled", false, "cancelled", "cancelled"],
        [
            "no cancel, a sentence naming cancelled",
            false,
            "upload cancelled by the server",
            "upload cancelled by the server",
        ],
        ["no cancel, a failure", false, "could not read /media/p1.png", "could not read /media/p1.png"],
    ])("%s", async (_, pressCancel, answer, shown) => {
        const p = project(false);
        let fail: (e: unknown) => void = () => {};
        const { deps } = flowDeps(p, () => new Promise((_, reject) => (fail = reject)));
        const flow = new PreviewRender(deps);
        const run = flow.start(null);
        await vi.waitFor(() => expect(deps.renderVideo).toHaveBeenCalled(), patiently);
        if (pressCancel) await flow.cancel();
        expect(deps.cancel).toHaveBeenCalledTimes(pressCancel ? 1 : 0);
        fail(answer);
        await run;
        expect(flow.state.error).toBe(shown);
        expect(flow.state.rendering).toBe(false);
        flow.dismissError();
        expect(flow.state.error).toBeUndefined();
    });

    it("keeps the earlier proxy when a later render fails, and refuses outside the window", async () => {
        const p = project(false);
        let answer: Promise<unknown> = Promise.resolve(null);
        const { deps } = flowDeps(p, () => answer);
        const flow = new PreviewRender(deps);
        await flow.start(null);
        const first = flow.state.proxy;
        answer = Promise.reject("ffmpeg ended early");
        await flow.start(1);
        expect(flow.state).toMatchObject({ proxy: first, error: "ffmpeg ended early" });
        const outside = new PreviewRender({ ...deps, inWindow: () => false });
        await outside.start(0);
        expect(outside.state.error).toBe("Rendering runs only in the Lumarro desktop app.");
    });

    it("shows the drawing of pending cards", async () => {
        const p = project(false);
        const { deps } = flowDeps(p, async () => null);
        const seen: string[] = [];
        const flow = new PreviewRender(
            {
                ...deps,
                prepare: [
                    {
                        id: "drawn-clips",
                        run: async (indices, report) => {
                            expect(indices).toEqual([1]);
                            report(1, 2);
                            report(2, 2);
                        },
                    },
                ],
            },
            (s) => seen.push(s.status),
        );
        await flow.start(1);
        expect(seen).toContain("Drawing cards 1/2…");
        expect(seen).toContain("Drawing cards 2/2…");
    });
});

import { describe, expect, it } from "vitest";
import {
    ClipNotMade,
    LeftProject,
    MAX_IN_FLIGHT,
    projectFps,
    streamDrawnClip,
    type ClipBridge,
    type ClipTimes,
    type DrawnClipSpec,
    type StreamDeps,
} from "./streamClip";

interface Fake {
    deps: StreamDeps<string>;
    frames: number[];
    finishes: unknown[][];
    discards: string[];
    yields: number;
    maxInFlight: number;
    drawn: number[];
    open: { id: string | null };
}

/** Uploads settle on a later turn; the clock moves 5 ms per frame drawn. */
function fake(o: { rejectAt?: number; rejectFinish?: boolean; leaveAt?: number } = {}): Fake {
    const f: Fake = {
        frames: [],
        finishes: [],
        discards: [],
        yields: 0,
        maxInFlight: 0,
        drawn: [],
        open: { id: "p1" },
    } as unknown as Fake;
    let clock = 0;
    let inFlight = 0;
    const bridge: ClipBridge = {
        frame: async (job, index) => {
            expect(job).toBe("gjob");
            inFlight++;
            f.maxInFlight = Math.max(f.maxInFlight, inFlight);
            await new Promise((r) => setTimeout(r, 0));
            inFlight--;
            if (index === o.rejectAt) throw new Error("frame refused");
            f.frames.push(index);
        },
        finish: async (...args) => {
            f.finishes.push(args);
            // The native side refuses with its sentence, not an Error.
            if (o.rejectFinish) throw "The drawing stalled: its frames stopped coming, so the clip was not made.";
            return { kind: "video", source: "graphic", path: "/clips/c.mp4" };
        },
        discard: async (job) => {
            f.discards.push(job);
            throw new Error("discard failures are ignored");
        },
    };
    f.deps = {
        bridge,
        openProjectId: () => f.open.id,
        makeCanvas: () => ({ canvas: "canvas", encode: async () => new ArrayBuffer(4) }),
        yieldToPage: async () => {
            f.yields++;
        },
        now: () => clock,
        newJobId: () => "gjob",
    };
    const draw = (_: string, t: number) => {
        f.drawn.push(t);
        clock += 5;
        if (f.drawn.length - 1 === o.leaveAt) f.open.id = "p2";
    };
    (f as Fake & { draw: typeof draw }).draw = draw;
    return f;
}

const spec = (f: Fake, over: Partial<DrawnClipSpec<string>> = {}): DrawnClipSpec<string> => ({
    width: 8,
    height: 8,
    clipMs: 4000,
    draw: (f as Fake & { draw: DrawnClipSpec<string>["draw"] }).draw,
    ...over,
});

describe("streaming a drawn clip", () => {
    it.each([
        ["a 4000 ms hook at 30 fps", { clipMs: 4000 }, 30, 121],
        ["a 3000 ms loop of 90 frames", { frames: 90 }, 30, 90],
        ["a wipe of 24 frames", { frames: Math.max(3, Math.round(0.8 * 30)) }, 30, 24],
        ["fps 0 counts as 30", { clipMs: 1000 }, 0, 31],
    ] as const)("%s sends every frame once, in order of drawing", async (_, over, fps, count) => {
        const f = fake();
        const visual = await streamDrawnClip(f.deps, { id: "p1", fps }, "scene_a", "shot_b", spec(f, over));
        expect(visual.path).toBe("/clips/c.mp4");
        expect([...f.frames].sort((a, b) => a - b)).toEqual(Array.from({ length: count }, (_, i) => i));
        expect(f.drawn[1]).toBeCloseTo(1000 / 30);
        expect(f.finishes).toEqual([["p1", "scene_a__shot_b", "gjob", 30, [], false]]);
        expect(f.maxInFlight).toBeLessThanOrEqual(MAX_IN_FLIGHT);
        expect(f.discards).toEqual([]);
    });

    it("yields to the page every 16 ms and passes media id, keep and alpha", async () => {
        const f = fake();
        await streamDrawnClip(
            f.deps,
            { id: "p1", fps: 30 },
            "scene_a",
            "scene_a__solo",
            spec(f, { clipMs: 1000, keep: ["/old.mp4", ""], alpha: true }),
        );
        // 31 frames of 5 ms each: a yield after every fourth frame.
        expect(f.yields).toBe(7);
        expect(f.finishes[0]).toEqual(["p1", "scene_a", "gjob", 30, ["/old.mp4"], true]);
    });

    it.each([
        ["a canvas that hands out its pixels sends them raw, never encoding", true],
        ["a canvas without pixels sends encoded pictures", false],
    ] as const)("%s, and reports where the time went", async (_, withPixels) => {
        const f = fake();
        const sent: { index: number; bytes: number; raw: unknown }[] = [];
        const encodes: string[] = [];
        const times: ClipTimes[] = [];
        const frame = f.deps.bridge.frame;
        f.deps.bridge.frame = (job, index, bytes, raw) => {
            sent.push({ index, bytes: bytes.byteLength, raw });
            return frame(job, index, bytes, raw);
        };
        f.deps.makeCanvas = (w, h) => ({
            canvas: "canvas",
            encode: async (type) => {
                encodes.push(type);
                return new ArrayBuffer(4);
            },
            ...(withPixels ? { pixels: () => new ArrayBuffer(w * h * 4) } : {}),
        });
        f.deps.onTimes = (t) => times.push(t);
        await streamDrawnClip(
            f.deps,
            { id: "p1", fps: 25 },
            "s",
            "t",
            spec(f, { width: 6, height: 4, frames: 9, alpha: true }),
        );
        expect(sent.map((x) => x.index).sort((a, b) => a - b)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8]);
        for (const x of sent) {
            expect(x.bytes).toBe(withPixels ? 96 : 4);
            expect(x.raw).toEqual(
                withPixels ? { width: 6, height: 4, fps: 25, alpha: true } : { fps: 25, alpha: true },
            );
        }
        expect(encodes).toEqual(withPixels ? [] : Array(9).fill("image/png"));
        // The fake clock moves 5 ms in each drawing; uploads (and encodings) overlap the next drawings.
        expect(times).toHaveLength(1);
        expect(times[0]).toMatchObject({ frames: 9, raw: withPixels, drawMs: 45, takeMs: 0, finishMs: 0, wallMs: 45 });
        expect(times[0]!.uploadMs).toBeGreaterThan(0);
        if (withPixels) expect(times[0]!.encodeMs).toBe(0);
    });

    it("ends the clip at a refused frame: one discard, no finish, the refusal reported", async () => {
        const f = fake({ rejectAt: 50 });
        await expect(streamDrawnClip(f.deps, { id: "p1", fps: 30 }, "s", "t", spec(f))).rejects.toThrow(
            "frame refused",
        );
        expect(f.finishes).toEqual([]);
        expect(f.discards).toEqual(["gjob"]);
        expect(f.drawn.length).toBeLessThan(121);
    });

    // The native side's refusals are its own words (a frame that never came, a failed encoding): the clip was not made,
    // which the views say in the shot's own terms.
    it.each([
        ["a frame", { rejectAt: 50 }, "frame refused"],
        [
            "the finish",
            { rejectFinish: true },
            "The drawing stalled: its frames stopped coming, so the clip was not made.",
        ],
    ])("ends as a clip not made when the native side refuses %s, with its words", async (_, o, words) => {
        const f = fake(o);
        const made = streamDrawnClip(f.deps, { id: "p1", fps: 30 }, "s", "t", spec(f));
        await expect(made).rejects.toBeInstanceOf(ClipNotMade);
        await expect(made).rejects.toThrow(words);
        expect(f.discards).toEqual(["gjob"]);
    });

    it("ends with LeftProject and a discard when the project changes", async () => {
        const f = fake({ leaveAt: 10 });
        await expect(streamDrawnClip(f.deps, { id: "p1", fps: 30 }, "s", "t", spec(f))).rejects.toBeInstanceOf(
            LeftProject,
        );
        expect(f.drawn.length).toBe(11);
        expect(f.finishes).toEqual([]);
        expect(f.discards).toEqual(["gjob"]);
    });
});

describe("a project's frame rate", () => {
    it.each([
        [undefined, 30],
        [0, 30],
        [24.4, 24],
        [1e308, 120],
        [Infinity, 30],
    ])("of %d is %d frames a second", (fps, want) => {
        expect(projectFps(fps)).toBe(want);
    });
});

// The live stage's clips through the real stage, painter and sources of the page, with video elements that stand in
// for the engine's (their files are 2 s long) and a context that records what is drawn: a clip plays from where the
// export plays it, and is shown only when the export shows it.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newClip, newProject, newScene, type Project, type Shot } from "../project/document";
import { paintLiveFrame } from "../render/livePaint";
import { liveFrameAt, videoFileMs } from "../render/liveStage";
import { createLiveSources } from "./liveStageWiring";

const clock = { now: () => 1, random: () => 0.5 };
const FILE_S = 2;

interface FakeVideo {
    src: string;
    currentTime: number;
    duration: number;
    paused: boolean;
    loop: boolean;
    readyState: number;
    videoWidth: number;
    videoHeight: number;
    play(): Promise<void>;
    pause(): void;
    removeAttribute(): void;
    load(): void;
}

let made: FakeVideo[] = [];

function fakeVideo(): FakeVideo {
    const v: FakeVideo = {
        src: "",
        currentTime: 0,
        duration: FILE_S,
        paused: true,
        loop: false,
        readyState: 4,
        videoWidth: 64,
        videoHeight: 36,
        play() {
            v.paused = false;
            return Promise.resolve();
        },
        pause() {
            v.paused = true;
        },
        removeAttribute() {},
        load() {},
    };
    made.push(v);
    return v;
}

/** A 2D context that draws nothing and keeps the sources of its drawImage calls and the scales it was asked for. */
function recording() {
    const drawn: unknown[] = [];
    const scales: number[] = [];
    const ctx = new Proxy({} as Record<string | symbol, unknown>, {
        get(target, key) {
            if (key === "drawImage") return (src: unknown) => drawn.push(src);
            if (key === "scale") return (x: number) => scales.push(x);
            if (key in target) return target[key];
            return () => undefined;
        },
        set(target, key, value) {
            target[key] = value;
            return true;
        },
    });
    return { ctx: ctx as unknown as CanvasRenderingContext2D, drawn, scales };
}

/** One 8 s scene of one shot, and an optional video layer from 1 s to 6 s (4 s past the end of its file). */
function project(shot: Partial<Shot>, layer = false): Project {
    const p = newProject(clock);
    p.sourceMode = "ai-director";
    p.fps = 30;
    p.director = { ...p.director, transitionsEnabled: false };
    const s = newScene("one two three four.", "", 0, clock);
    s.audio = { path: "/a.mp3", durationMs: 8000 };
    s.words = s.narration.split(" ").map((word, k) => ({ word, startMs: k * 2000, endMs: k * 2000 + 1800 }));
    s.shots = [
        {
            id: "k",
            footage: "stock-video",
            visualPrompt: "p",
            weight: 1,
            visual: { kind: "video", source: "pexels", path: "/v/shot.mp4" },
            fromWord: 0,
            ...shot,
        },
    ];
    p.scenes = [s];
    p.caption = { ...p.caption, enabled: false };
    p.tracks = layer
        ? [
              {
                  id: "t1",
                  kind: "overlay",
                  name: "Overlay 1",
                  muted: false,
                  locked: false,
                  clips: [
                      {
                          ...newClip({ kind: "video", path: "/v/layer.mp4", startMs: 1000, durationMs: 5000 }, clock),
                          fadeMs: 0,
                      },
                  ],
              },
          ]
        : [];
    return p;
}

describe("clips on the live stage", () => {
    beforeEach(() => {
        made = [];
        vi.stubGlobal("document", { createElement: () => fakeVideo() });
    });
    afterEach(() => vi.unstubAllGlobals());

    /** Paints the frame at t (paused) twice, so that the elements know their place, and answers what was drawn. */
    function paintAt(p: Project, t: number) {
        made = [];
        const sources = createLiveSources(() => undefined, false);
        const rec = recording();
        for (let i = 0; i < 2; i++) {
            sources.step(p, t, false, 0);
            paintLiveFrame(rec.ctx, 160, 90, p, liveFrameAt(p, t), sources);
        }
        const byPath = (path: string) => made.find((v) => v.src.endsWith(encodeURIComponent(path)));
        return { shot: byPath("/v/shot.mp4"), layer: byPath("/v/layer.mp4"), drawn: rec.drawn, scales: rec.scales };
    }

    // [what, the shot's offset, whether the app drew it, t, seconds into the file, looping]
    it.each<[string, number, boolean, number, number, boolean]>([
        ["starts at its offset", 1500, false, 0, 1.5, true],
        ["plays on from its offset", 1500, false, 300, 1.8, true],
        ["starts its file again from the top past its end", 1500, false, 1000, 0.5, true],
        ["keeps looping over the whole file", 0, false, 5200, 1.2, true],
        ["holds the last frame of a clip the app drew", 1000, true, 3000, 1.96, false],
    ])("a shot's clip %s, as the export plays it", (_, offset, drawnByApp, t, seconds, loop) => {
        const visual = drawnByApp
            ? { kind: "video", source: "graphic", path: "/v/shot.mp4" }
            : { kind: "video", source: "pexels", path: "/v/shot.mp4" };
        const { shot, drawn } = paintAt(project({ sourceInMs: offset, visual }), t);
        expect(shot?.currentTime).toBeCloseTo(seconds, 6);
        expect(shot?.loop).toBe(loop);
        expect(drawn).toContain(shot);
    });

    // [what, whether the app drew it, t, the push of the frame (1: none)]: the export pushes a held clip's last frame
    // in by up to 4 % from the end of its file (2 s) to the end of its 8 s shot.
    it.each<[string, boolean, number, number]>([
        ["a drawn clip while it plays", true, 1000, 1],
        ["a drawn clip held half way to its shot's end", true, 5000, 1.02],
        ["a drawn clip held to its shot's end", true, 7999, 1.04],
        ["a looped stock clip", false, 5000, 1],
    ])("pushes in %s as the export does", (_, drawnByApp, t, push) => {
        const visual = { kind: "video", source: drawnByApp ? "graphic" : "pexels", path: "/v/shot.mp4" };
        const { shot, drawn, scales } = paintAt(project({ visual }), t);
        expect(drawn).toContain(shot);
        expect(scales.at(-1) ?? 1).toBeCloseTo(push, 3);
    });

    it("plays the first shot's clip under an opening hook not drawn yet, held and pushed in as the export does", () => {
        // The hook's 4 s lead-in plays the 2 s clip from its offset, then holds its last frame pushed in from where
        // the clip stops (1.5 s in).
        const p = project({ sourceInMs: 500, hook: { punch: "Wait for it" } });
        const early = paintAt(p, 1000);
        expect(early.drawn).toContain(early.shot);
        expect(early.shot?.currentTime).toBeCloseTo(1.5, 6);
        expect(early.shot?.loop).toBe(false);
        expect(early.scales).toEqual([]);
        const late = paintAt(p, 3000);
        expect(late.drawn).toContain(late.shot);
        expect(late.shot?.currentTime).toBeCloseTo(1.96, 6);
        expect(late.scales.at(-1)).toBeCloseTo(1.0259, 3);
    });

    it("shows a video layer while its file lasts and leaves it out after, as the export does", () => {
        const p = project({}, true);
        const during = paintAt(p, 2500);
        expect(during.layer?.currentTime).toBeCloseTo(1.5, 6);
        expect(during.drawn).toContain(during.layer);
        const after = paintAt(p, 3500);
        expect(after.layer).toBeDefined();
        expect(after.drawn).not.toContain(after.layer);
        expect(after.drawn).toContain(after.shot);
    });

    it.each<[number, number | undefined, "hold" | "loop" | "stop", number | undefined]>([
        [500, undefined, "stop", 500],
        [2500, 2000, "hold", 1960],
        [4500, 2000, "loop", 500],
        [1999, 2000, "stop", 1999],
        [2000, 2000, "stop", undefined],
    ])("%d ms into a %s ms file, %s: %s", (want, length, end, at) => {
        expect(videoFileMs(want, length, end)).toBe(at);
    });
});

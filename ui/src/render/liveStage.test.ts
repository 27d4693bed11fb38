import { describe, expect, it } from "vitest";
import { newClip, newProject, newScene, type Clip, type Project, type Shot } from "../project/document";
import { placedShots } from "../timeline/captionsAndCuts";
import { cameraMove } from "./assemble";
import { cameraAt, liveFrameAt, PUNCH_MS } from "./liveStage";
import { takesLook } from "./livePaint";

const clock = { now: () => 1, random: () => 0.5 };
const picture = (path: string) => ({ kind: "image", source: "ai", path });

function shot(id: string, fields: Partial<Shot> = {}): Shot {
    return {
        id,
        footage: "ai-image",
        visualPrompt: "p",
        weight: 1,
        visual: picture(`/v/${id}.png`),
        animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1.2, startX: 0.5, endX: 0.5 } },
        ...fields,
    };
}

/** Two voiced scenes of 4 s, the first with two shots (2 s each), words every 500 ms. */
function project(fields: Partial<Project> = {}, shots: Shot[][] = [[shot("a"), shot("b")], [shot("c")]]): Project {
    const p = newProject(clock);
    p.sourceMode = "ai-director";
    p.fps = 30;
    p.scenes = shots.map((list, i) => {
        const s = newScene("one two three four five six seven eight.", "", i, clock);
        s.audio = { path: `/a/${i}.mp3`, durationMs: 4000 };
        s.words = s.narration.split(" ").map((word, k) => ({ word, startMs: k * 500, endMs: k * 500 + 400 }));
        s.shots = list.map((sh, k) => ({ ...sh, fromWord: k * 4 }));
        return s;
    });
    p.caption = { ...p.caption, enabled: true, wordsPerCaption: 3, overGraphics: "cards" };
    return { ...p, ...fields };
}

describe("the scene and shot at t", () => {
    const plain = project({ director: { ...project().director, transitionsEnabled: false } });
    const cut = placedShots(plain)[1]!.startMs;
    it.each([
        [0, 0, 0, 0],
        [cut - 1, 0, 0, cut - 1],
        [cut, 0, 1, 0],
        [4100, 1, 0, 100],
        [99999, 1, 0, 4000],
    ])("at %d ms: scene %d, shot %d, %d ms in", (t, scene, k, atMs) => {
        const f = liveFrameAt(plain, t);
        expect([f.current?.sceneIndex, f.current?.shotIndex, f.current?.atMs]).toEqual([scene, k, atMs]);
    });

    it.each([
        [[[shot("a", { visual: undefined }), shot("b")]], "Scene 1, shot 1 has no visual yet"],
        [[[shot("a", { visual: undefined })]], "Scene 1 has no visual yet"],
        [[], "Nothing on the timeline yet"],
    ])("says what is missing %#", (shots, message) => {
        expect(liveFrameAt(project({}, shots), 10).message).toBe(message);
    });

    it("shows the opening hook before the lead-in", () => {
        const p = project({}, [[shot("a", { hook: { on: true, punch: "Nobody saw it coming" } })]]);
        const f = liveFrameAt(p, 1000);
        expect(f.current?.layer).toBe("hook");
        expect(f.caption).toBeUndefined();
        expect(liveFrameAt(p, 4100).current?.layer).toBe("picture");
    });
});

describe("camera", () => {
    it("follows the plain move as the render request scales it", () => {
        const p = project({}, [
            [
                shot("a", {
                    animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1.1, startX: 0.4, endX: 0.6 } },
                }),
            ],
        ]);
        const spec = cameraMove(p, p.scenes[0]!, p.scenes[0]!.shots![0]!.animation!.kenBurns, 0, 4000, 4000)!;
        const end = liveFrameAt({ ...p, director: { ...p.director, transitionsEnabled: false } }, 3999).current!
            .camera!;
        // 4 s at standard pacing: no scaling; the move ends near its end values.
        expect(spec.endZoom).toBeCloseTo(1.1);
        expect(end.zoom).toBeCloseTo(1.1, 2);
        expect(end.x).toBeCloseTo(0.6, 2);
    });

    it("a long shot's plain move is stretched by its length", () => {
        const move = { enabled: true, startZoom: 1.1, endZoom: 1.1, startX: 0.4, endX: 0.6 };
        const p = project({}, [[shot("a", { animation: { kenBurns: move } })]]);
        p.scenes[0]!.audio!.durationMs = 7000;
        const spec = cameraMove(p, p.scenes[0]!, move, 0, 7000, 7000)!;
        expect(spec.endX).toBeCloseTo(0.5 + 0.1 * 1.75, 5);
        expect(liveFrameAt(p, 6990).current!.camera!.x).toBeCloseTo(spec.endX, 2);
    });

    it("a keyed move eases from key to key on the frame grid and holds at both ends", () => {
        const move = {
            startZoom: 1,
            endZoom: 1,
            startX: 0.5,
            startY: 0.5,
            endX: 0.5,
            endY: 0.5,
            keys: [
                { ms: 500, zoom: 1, x: 0.5, y: 0.5 },
                { ms: 1500, zoom: 2, x: 1, y: 0 },
            ],
        };
        const at = (ms: number) => cameraAt(move, ms, 3000, 30);
        expect(at(0)).toEqual({ zoom: 1, x: 0.5, y: 0.5 });
        expect(at(1000).zoom).toBeCloseTo(1.5, 5);
        expect(at(750).zoom).toBeCloseTo(1 + 0.25 * 0.25 * (3 - 0.5), 5);
        expect(at(2500)).toEqual({ zoom: 2, x: 1, y: 0 });
    });
});

describe("cuts", () => {
    it.each([
        [0.5, 0, 1 + 0.5 * 0.08],
        [1, 0, 1.08],
        [1, PUNCH_MS / 2, 1 + 0.08 * 0.25],
        [1, PUNCH_MS, 1],
        [0, 0, 1],
    ])("a plain cut with punch %d at %d ms scales by %d", (cutPunch, ms, scale) => {
        const p = project({ cutPunch });
        p.scenes[0]!.shots![1]!.transition = "none";
        expect(liveFrameAt(p, placedShots(p)[1]!.startMs + ms).punch).toBeCloseTo(scale, 6);
    });

    it("an overlapping transition draws the previous shot over the start, with no punch", () => {
        const p = project({ cutPunch: 1 });
        p.scenes[0]!.shots![1]!.transition = "dissolve";
        const [first, second] = placedShots(p);
        const f = liveFrameAt(p, second!.startMs + 300);
        expect(f.punch).toBe(1);
        expect(f.transition?.kind).toBe("dissolve");
        expect(f.transition?.progress).toBeCloseTo(0.5);
        expect(f.transition?.previous.shot.id).toBe("a");
        expect(f.transition?.previous.atMs).toBe(first!.durationMs + 300);
        expect(liveFrameAt(p, second!.startMs + 600).transition).toBeUndefined();
    });
});

describe("captions", () => {
    it("groups the words and marks the spoken one", () => {
        const f = liveFrameAt(project(), 1100);
        expect(f.caption?.words).toEqual(["one", "two", "three"]);
        expect(f.caption?.active).toBe(2);
        expect(f.caption?.wordAtMs).toBe(100);
    });

    it("leaves out cards under the skip-text rule, and shows nothing with captions off", () => {
        const card = project({}, [
            [shot("a", { footage: "motion-graphic", visual: undefined }), shot("b")],
            [shot("c")],
        ]);
        expect(liveFrameAt(card, 600).caption).toBeUndefined();
        expect(liveFrameAt(card, 2600).caption?.words).toEqual(["five", "six", "seven"]);
        const off = project();
        off.caption = { ...off.caption, enabled: false };
        expect(liveFrameAt(off, 600).caption).toBeUndefined();
    });
});

describe("the colour look", () => {
    it("goes on pictures and clips, never on cards or pictures the app drew", () => {
        const p = project({}, [
            [
                shot("a"),
                shot("b", { footage: "motion-graphic", visual: undefined }),
                shot("c", { footage: "chart", visual: { kind: "video", source: "graphic", path: "/g.mp4" } }),
            ],
        ]);
        p.director = { ...p.director, transitionsEnabled: false };
        const none = { painters: () => [] };
        const at = (t: number) => liveFrameAt(p, t).current;
        expect(takesLook(at(100), none)).toBe(true);
        expect(takesLook(at(1500), none)).toBe(false);
        expect(takesLook(at(3000), none)).toBe(false);
        expect(takesLook(at(100), { painters: () => [() => undefined] })).toBe(false);
    });
});

describe("layer clips", () => {
    /** The 8 s project with an overlay track of the clips (and a muted one with a text). */
    function layered(clips: Partial<Clip>[]): Project {
        const p = project({ aspectRatio: "16:9" });
        const made = clips.map((c) => ({
            ...newClip({ kind: c.kind ?? "text", durationMs: 1, path: "/o.png" }, clock),
            ...c,
        }));
        const muted = newClip({ kind: "text", startMs: 0, durationMs: 8000 }, clock);
        p.tracks = [
            { id: "t1", kind: "overlay", name: "Overlay 1", muted: false, locked: false, clips: made },
            { id: "t2", kind: "overlay", name: "Overlay 2", muted: true, locked: false, clips: [muted] },
        ];
        return p;
    }

    it("a text enters and fades out as the renderer draws it, in fractions of the frame", () => {
        const p = layered([
            {
                kind: "text",
                text: "Hello",
                startMs: 1000,
                durationMs: 3000,
                fadeMs: 200,
                opacity: 0.8,
                animationPreset: "fade-up",
            },
        ]);
        const at = (t: number) => liveFrameAt(p, t).overlays;
        expect(at(999)).toEqual([]);
        // Halfway through its 400 ms entrance: smoothstep(0.5) of its opacity, risen half of 8 % of the height.
        const [half] = at(1200);
        if (half?.kind !== "graphic") throw new Error("no text on screen");
        expect(half.dx).toBe(0);
        expect(half.alpha).toBeCloseTo(0.4, 6);
        expect(half.dy).toBeCloseTo(0.04, 6);
        expect(at(3900)[0]!.alpha).toBeCloseTo(0.4, 6);
        expect(at(4001)).toEqual([]);
    });

    it("pictures fade at both ends, at most half their length; shapes appear a little into their entrance", () => {
        const p = layered([
            { kind: "image", path: "/o.png", startMs: 2000, durationMs: 1000, fadeMs: 800, opacity: 0.5 },
            { kind: "shape", startMs: 5000, durationMs: 2000, opacity: 0.7 },
        ]);
        const media = (t: number) => liveFrameAt(p, t).overlays.filter((o) => o.kind === "media");
        expect(media(2250)[0]!.alpha).toBeCloseTo(0.25, 6);
        expect(media(2500)[0]!.alpha).toBeCloseTo(0.5, 6);
        expect(media(2900)[0]).toMatchObject({ fileMs: 900 });
        const shapes = (t: number) => liveFrameAt(p, t).overlays.filter((o) => o.kind === "graphic");
        expect(shapes(5110)).toEqual([]);
        expect(shapes(5130)).toEqual([expect.objectContaining({ alpha: 0.7, dx: 0, dy: 0 })]);
    });
});

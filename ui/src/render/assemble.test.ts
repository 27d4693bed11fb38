import { describe, expect, it } from "vitest";
import { withDrawnRecords } from "../draw/testing/drawnRecords";
import {
    assembleRequest,
    assembleSources,
    cameraMove,
    cuesInWindow,
    frameSizeAt,
    previewOptions,
    safeRenderName,
    spreadWords,
    subtitleScenes,
    subtitlesPath,
    type AssembleSources,
    type SoundCue,
} from "./assemble";
import { newProject, type Clip, type Project, type Scene, type Shot, type Track } from "../project/document";
import type { LightFx, RenderRequest } from "./request";
import { captionsHidden } from "../tables/catalog";

const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };

function shot(id: string, extra: Partial<Shot> = {}): Shot {
    return {
        id,
        footage: "ai-image",
        visualPrompt: id,
        weight: 1,
        visual: { kind: "image", source: "ai", path: `/p/${id}.png` },
        ...extra,
    };
}

function scene(n: number, durationMs: number, extra: Partial<Scene> = {}): Scene {
    return {
        id: `scene_${n}`,
        index: n - 1,
        narration: "",
        visualPrompt: "",
        durationMs,
        shots: [shot(`s${n}`)],
        ...extra,
    };
}

function project(scenes: Scene[], extra: Partial<Project> = {}): Project {
    return { ...newProject(clock), title: "T", scenes, ...extra };
}

const HOOK = { style: "statement", punch: "Look!" };
const SIZE = { width: 1920, height: 1080 };

function clip(kind: Clip["kind"], startMs: number, durationMs: number, extra: Partial<Clip> = {}): Clip {
    return {
        id: `clip_${kind}_${startMs}`,
        kind,
        label: kind,
        startMs,
        durationMs,
        sourceInMs: 0,
        volume: 1,
        fadeMs: 0,
        x: 0.5,
        y: 0.5,
        scale: 0.5,
        opacity: 1,
        ...extra,
    };
}

function track(kind: Track["kind"], clips: Clip[], muted = false): Track {
    return { id: `track_${kind}`, kind, name: kind, muted, locked: false, clips };
}

const light = (kind: string): LightFx => ({ kind, strength: 0.5, variant: 0, holdMs: 100 });

/** Every key ending in "Ms" anywhere in the request. */
function allMs(v: unknown, out: number[] = []): number[] {
    if (Array.isArray(v)) v.forEach((x) => allMs(x, out));
    else if (v && typeof v === "object")
        for (const [k, x] of Object.entries(v)) {
            if (k.endsWith("Ms") && typeof x === "number") out.push(x);
            else allMs(x, out);
        }
    return out;
}

describe("range, lead-in and tracks", () => {
    it("gives one scene of one shot without transition, light or punch", () => {
        const p = project([scene(1, 3000)], { cutPunch: 1 });
        const r = assembleRequest(p, { ...SIZE, sources: { lights: new Map([["s1", light("flash")]]) } });
        expect(r.scenes).toHaveLength(1);
        const s = r.scenes[0]!;
        expect(s.origin).toBe("Scene 1");
        expect(s.transition).toBeUndefined();
        expect(s.lightIn).toBeUndefined();
        expect(s.punch).toBeUndefined();
        expect(r.outPath).toBe("");
        expect(r.loudness).toBe(true);
    });

    const hooked = () =>
        project(
            [
                scene(1, 3000, { shots: [shot("s1", { hook: HOOK })], audio: { path: "/a/1.mp3", durationMs: 3000 } }),
                scene(2, 3000, { audio: { path: "/a/2.mp3", durationMs: 3000 } }),
                scene(3, 3000, { audio: { path: "/a/3.mp3", durationMs: 3000, sourceInMs: 250 }, board: { on: true } }),
            ],
            {
                music: { enabled: true, path: "/m.mp3", name: "m", volume: 0.2, duck: 3 },
                tracks: [
                    track("overlay", [
                        clip("image", 9000, 2000, { path: "/o.png", sourceInMs: 100 }),
                        clip("video", 2000, 1000, { path: "/v.mp4" }),
                    ]),
                    track("audio", [clip("audio", 12500, 5000, { path: "/x.mp3" })]),
                    track("overlay", [clip("image", 10000, 1000, { path: "/muted.png" })], true),
                ],
            },
        );
    const boards: AssembleSources = { boardClip: (s) => ({ path: `/b/${s.id}.mp4`, sound: "/pen.wav" }) };

    it("previews scene 3 alone from 0, with layers cut to its window", () => {
        const r = assembleRequest(hooked(), { ...SIZE, sceneIndices: [2], sources: boards });
        expect(r.scenes.map((s) => s.origin)).toEqual(["Scene 3"]);
        expect(r.music?.startMs).toBe(0);
        expect(r.music?.duck).toBe(1);
        expect(r.narrationClips).toEqual([
            { path: "/a/3.mp3", startMs: 0, sourceInMs: 250, volume: 1, origin: "Scene 3" },
        ]);
        expect(r.penClips).toEqual([{ path: "/pen.wav", startMs: 0, sourceInMs: 0, volume: 0.8 }]);
        // Scene 3 sits at 10000..13000 after the 4000 ms hook: the head of the picture layer is cut off.
        expect(r.overlays).toEqual([
            {
                path: "/o.png",
                kind: "image",
                startMs: 0,
                durationMs: 1000,
                sourceInMs: 1100,
                x: 0.5,
                y: 0.5,
                scale: 0.5,
                opacity: 1,
                fadeMs: 0,
            },
        ]);
        expect(r.audioClips.map((c) => [c.startMs, c.durationMs, c.sourceInMs])).toEqual([[2500, 500, 0]]);
    });

    it.each([
        [undefined, [0.8]],
        ["subtle", [0.8]],
        ["normal", [1.6]],
        ["off", []],
    ])("mixes the drawing sound set to %s at its level", (sounds, volumes) => {
        const p = { ...hooked(), whiteboard: sounds === undefined ? undefined : { sounds } };
        const r = assembleRequest(p, { ...SIZE, sources: boards });
        expect(r.penClips.map((c) => [c.startMs, c.volume])).toEqual(volumes.map((v) => [10000, v]));
    });

    it("opens a preview of scene 1 with the hook and its lead-in", () => {
        const r = assembleRequest(hooked(), { ...SIZE, sceneIndices: [0] });
        expect(r.scenes.map((s) => [s.origin, s.durationMs])).toEqual([
            ["Opening hook", 4000],
            ["Scene 1", 3000],
        ]);
        expect(r.scenes[0]).toMatchObject({ visualPath: "/p/s1.png", visualKind: "image", holdLast: true, words: [] });
        expect(r.scenes[0]!.transition).toBeUndefined();
        expect(r.music?.startMs).toBe(4000);
        expect(r.narrationClips[0]?.startMs).toBe(4000);
        expect(r.overlays.map((o) => [o.path, o.startMs])).toEqual([["/v.mp4", 2000]]);
    });

    it("lays narration clips of the whole video end to end after the lead-in", () => {
        const r = assembleRequest(hooked(), SIZE);
        expect(r.narrationClips.map((c) => c.startMs)).toEqual([4000, 7000, 10000]);
        expect(r.silentScenes).toEqual([]);
    });

    it("skips missing positions and gives an empty selection no window", () => {
        const r = assembleRequest(hooked(), { ...SIZE, sceneIndices: [7] });
        expect(r.scenes).toEqual([]);
        expect(r.overlays).toEqual([]);
        expect(r.music?.startMs).toBe(0);
    });
});

describe("narration", () => {
    const voiced = (takes: [number, number, number][], extra: Partial<Scene>[] = []) =>
        project(
            takes.map(([sourceInMs, durationMs, sceneMs], i) =>
                scene(i + 1, sceneMs, {
                    audio: { path: "/vo.mp3", durationMs, sourceInMs },
                    ...(extra[i] ?? {}),
                }),
            ),
            {
                scriptSource: "voiceover",
                voiceover: { path: "/vo.mp3", label: "vo", durationMs: 20000, transcript: "", words: [] },
            },
        );

    it("sends back-to-back takes as one recording with gain windows", () => {
        const p = voiced(
            [
                [500, 3000, 3000],
                [3500, 2000, 2000],
                [5500, 1000, 1000],
            ],
            [{}, { audioVolume: 0.5 }],
        );
        const r = assembleRequest(p, SIZE);
        expect(r.narration).toEqual({
            path: "/vo.mp3",
            sourceInMs: 500,
            startMs: 0,
            volume: 1,
            gains: [{ startMs: 3000, endMs: 5000, gain: 0.5 }],
        });
        expect(r.narrationClips).toEqual([]);
        expect(r.silentScenes).toEqual([]);
    });

    it.each([
        [
            "a gap between takes",
            [
                [0, 3000, 3000],
                [3100, 2000, 2000],
            ],
        ],
        [
            "a take shorter than its scene",
            [
                [0, 3000, 3000],
                [3000, 2000, 2500],
            ],
        ],
        [
            "a take with an unknown start",
            [
                [0, 3000, 3000],
                [Number.NaN, 2000, 2000],
            ],
        ],
    ] as [string, [number, number, number][]][])("falls back to clips for %s", (_n, takes) => {
        const r = assembleRequest(voiced(takes), SIZE);
        expect(r.narration).toBeUndefined();
        expect(r.narrationClips).toHaveLength(2);
    });

    it("plays the slices cut out of the recording from their own start when it falls back to clips", () => {
        const p = voiced([
            [0, 3000, 3000],
            [3000, 2000, 2500],
        ]);
        p.scenes[1]!.audio!.path = "/slices/2.mp3";
        const r = assembleRequest(p, SIZE);
        expect(r.narration).toBeUndefined();
        expect(r.narrationClips.map((c) => [c.path, c.startMs, c.sourceInMs])).toEqual([
            ["/vo.mp3", 0, 0],
            ["/slices/2.mp3", 3000, 0],
        ]);
    });

    it("starts the recording after the hook, whose video picture plays from its own offset", () => {
        const p = voiced([
            [0, 3000, 3000],
            [3000, 2000, 2000],
        ]);
        p.scenes[0]!.shots = [
            shot("s1", {
                hook: HOOK,
                hookClip: { path: "/h.webm", key: "k" },
                sourceInMs: 1500,
                visual: { kind: "video", source: "stock", path: "/v.mp4" },
            }),
        ];
        const r = assembleRequest(p, SIZE);
        expect(r.narration).toMatchObject({ sourceInMs: 0, startMs: 4000 });
        expect(r.scenes[0]).toMatchObject({
            origin: "Opening hook",
            visualPath: "/v.mp4",
            visualKind: "video",
            sourceInMs: 1500,
        });
        const drawn = assembleRequest(p, { ...SIZE, sources: { isCurrent: () => true } });
        expect(drawn.scenes[0]).toMatchObject({ visualPath: "/h.webm", visualKind: "video", sourceInMs: 0 });
        p.scenes[0]!.shots[0]!.hook = { ...HOOK, off: true };
        expect(assembleRequest(p, SIZE).scenes.map((s) => s.origin)).toEqual(["Scene 1", "Scene 2"]);
    });

    it("lists unvoiced scenes when clips are sent", () => {
        const p = voiced([
            [0, 3000, 3000],
            [3100, 2000, 2000],
        ]);
        p.scenes.push(scene(3, 2000));
        const r = assembleRequest(p, SIZE);
        expect(r.narrationClips.map((c) => c.origin)).toEqual(["Scene 1", "Scene 2"]);
        expect(r.silentScenes).toEqual([3]);
    });
});

describe("transitions, light, punch and torn reveals", () => {
    const two = (aMs: number, bMs: number, transition?: string, extra: Partial<Project> = {}) =>
        project([scene(1, aMs), scene(2, bMs, transition ? { shots: [shot("s2", { transition })] } : {})], extra);
    const lights: AssembleSources = {
        lights: new Map([
            ["s1", light("a")],
            ["s2", light("b")],
        ]),
    };

    it.each([
        ["a default fade into 900 ms", 3000, 900, undefined, { kind: "fade", durationMs: 300 }, 300],
        ["a default fade into a short scene's tail", 600, 900, undefined, { kind: "fade", durationMs: 300 }, 200],
        ["a slide", 3000, 3000, "slide", { kind: "slide", durationMs: 350 }, undefined],
        ["a dissolve that fits", 500, 2000, "dissolve", { kind: "dissolve", durationMs: 500 }, undefined],
        ["a dissolve into 300 ms", 3000, 300, "dissolve", { kind: "dissolve", durationMs: 150 }, undefined],
        ["a scribble without its clip", 3000, 2000, "scribble", { kind: "dissolve", durationMs: 600 }, undefined],
        ["a hard cut", 3000, 2000, "none", { kind: "none", durationMs: 0 }, undefined],
    ])("%s", (_n, aMs, bMs, kind, transition, fadeOut) => {
        const r = assembleRequest(two(aMs, bMs, kind), SIZE);
        expect(r.scenes[1]!.transition).toEqual(transition);
        expect(r.scenes[0]!.fadeOutMs).toBe(fadeOut);
        expect(r.scenes[0]!.transition).toBeUndefined();
    });

    it("keeps a drawn wipe whole only when both sides allow it", () => {
        const sources: AssembleSources = { ...lights, wipeClip: (k) => `/w/${k}.webm` };
        const fits = assembleRequest(two(3000, 2000, "scribble"), { ...SIZE, sources });
        expect(fits.scenes[1]!.transition).toEqual({ kind: "scribble", durationMs: 800, clip: "/w/scribble.webm" });
        expect(fits.scenes[1]!.lightIn).toBeUndefined();
        expect(fits.scenes[0]!.lightOut).toBeUndefined();
        const tight = assembleRequest(two(3000, 1200, "scribble"), { ...SIZE, sources });
        expect(tight.scenes[1]!.transition).toEqual({ kind: "none", durationMs: 0 });
        expect(tight.scenes[1]!.lightIn).toEqual(light("b"));
    });

    it("turns an overlapping transition on the first scene into a hard cut", () => {
        const p = project([scene(1, 3000, { shots: [shot("s1", { transition: "dissolve" })] })]);
        expect(assembleRequest(p, SIZE).scenes[0]!.transition).toEqual({ kind: "none", durationMs: 0 });
    });

    it("keeps light and punch when transitions are off", () => {
        const p = two(3000, 3000, "slide", {
            cutPunch: 2,
            director: { ...newProject(clock).director, transitionsEnabled: false },
        });
        const r = assembleRequest(p, { ...SIZE, sources: lights });
        expect(r.scenes.map((s) => [s.transition, s.fadeOutMs])).toEqual([
            [undefined, undefined],
            [undefined, undefined],
        ]);
        expect(r.scenes[0]).toMatchObject({ lightOut: light("b") });
        expect(r.scenes[0]!.lightIn).toBeUndefined();
        expect(r.scenes[1]).toMatchObject({ lightIn: light("b"), punch: 0.08 });
        expect(r.scenes[0]!.punch).toBeUndefined();
    });

    it("gives punch only to cuts that do not overlap", () => {
        const r = assembleRequest(two(3000, 2000, "dissolve", { cutPunch: 0.5 }), SIZE);
        expect(r.scenes[1]!.punch).toBeUndefined();
        const cut = assembleRequest(two(3000, 2000, "slide", { cutPunch: 0.5 }), SIZE);
        expect(cut.scenes[1]!.punch).toBeCloseTo(0.04);
    });

    it("hard-cuts a torn reveal after a faded scene", () => {
        const torn = shot("s2", {
            photoTreatment: { kind: "torn-reveal", text: "" },
            treatmentClip: { path: "/t/torn.webm", key: "k" },
        });
        const p = project([scene(1, 3000), scene(2, 3000, { shots: [torn] })], { cutPunch: 1 });
        const r = assembleRequest(p, { ...SIZE, sources: { ...lights, isCurrent: () => true } });
        expect(r.scenes[1]).toMatchObject({ visualPath: "/t/torn.webm", visualKind: "video", holdLast: true });
        expect(r.scenes[1]!.transition).toEqual({ kind: "none", durationMs: 0 });
        expect(r.scenes[1]!.lightIn).toBeUndefined();
        expect(r.scenes[1]!.punch).toBeUndefined();
        expect(r.scenes[0]!.fadeOutMs).toBeUndefined();
        expect(r.scenes[0]!.lightOut).toBeUndefined();
    });
});

describe("shots, captions and drawn clips", () => {
    const words = "one two three four five six"
        .split(" ")
        .map((w, i) => ({ word: w, startMs: i * 1000, endMs: i * 1000 + 900 }));

    it("splits scene words over shots, relative to each shot and cut at its end", () => {
        const p = project([
            scene(1, 6000, { narration: words.map((w) => w.word).join(" "), words, shots: [shot("a"), shot("b")] }),
        ]);
        const r = assembleRequest(p, SIZE);
        expect(r.scenes.map((s) => s.origin)).toEqual(["Scene 1, shot 1", "Scene 1, shot 2"]);
        expect(r.scenes[0]!.words.map((w) => [w.word, w.startMs, w.endMs])).toEqual([
            ["one", 0, 900],
            ["two", 1000, 1900],
            ["three", 2000, 2900],
        ]);
        expect(r.scenes[1]!.words[0]).toEqual({ word: "four", startMs: 0, endMs: 900 });
    });

    it("falls back to the renderer's card and the picture when no drawn clip is current", () => {
        const card = shot("c", {
            footage: "motion-graphic",
            visual: undefined,
            graphicText: "Hello",
            graphicTemplate: "bogus",
            cardClip: { path: "/c.webm", key: "k" },
        });
        const board = { on: true };
        const p = project([scene(1, 3000, { shots: [card] }), scene(2, 3000, { board })], {
            graphicsDirection: "rtl",
            look: { preset: "cinematic", strength: 1, grain: "off", vignette: "off", letterbox: false },
        });
        const r = assembleRequest(p, SIZE);
        expect(r.scenes[0]).toMatchObject({
            visualKind: "image",
            graphic: { template: "statement", text: "\u2067Hello\u2069", backgroundColor: "#101018" },
        });
        expect(r.scenes[0]!.grade).toBeUndefined();
        expect(r.scenes[1]).toMatchObject({ visualPath: "/p/s2.png", origin: "Scene 2", grade: true });
        expect(r.look?.grade).toBeTruthy();
        const drawn = assembleRequest(p, {
            ...SIZE,
            sources: { isCurrent: () => true, boardClip: () => ({ path: "/b.mp4" }) },
        });
        expect(drawn.scenes[0]).toMatchObject({ visualPath: "/c.webm", visualKind: "video", holdLast: true });
        expect(drawn.scenes[0]!.graphic).toBeUndefined();
        expect(drawn.scenes[1]).toMatchObject({
            visualPath: "/b.mp4",
            visualKind: "video",
            holdLast: true,
            grade: true,
        });
    });

    describe("drawn cards from the table of drawn kinds", () => {
        const cardProject = (fields: Partial<Shot>) =>
            project(
                [
                    scene(1, 3000, {
                        narration: "Rivers shape the land",
                        shots: [shot("m", { footage: "motion-graphic", visual: undefined, ...fields })],
                    }),
                    scene(2, 3000),
                ],
                { cardBackground: "#101018" },
            );
        const request = (p: Project) => assembleRequest(p, { ...SIZE, sources: assembleSources(p) });

        it("plays a current card clip as a held video", () => {
            const p = withDrawnRecords(cardProject({ graphicText: "Rivers shape the land" }));
            expect(request(p).scenes[0]).toEqual(
                expect.objectContaining({ visualPath: "/clips/scene_1__m.mp4", visualKind: "video", holdLast: true }),
            );
            expect(request(p).scenes[0]!.graphic).toBeUndefined();
        });

        it.each([
            ["a stale key", { graphicText: "Rivers", graphicBg: "#224466" }, true, "Rivers", "#224466"],
            [
                "no clip, words only in the picture prompt",
                { visualPrompt: "Water wins" },
                false,
                "Water wins",
                "#101018",
            ],
            ["a key made before the words changed", { graphicText: "Old words" }, "edit", "New words", "#101018"],
        ] as const)("falls back to the renderer's card with %s", (_, fields, records, text, bg) => {
            let p = cardProject(fields);
            if (records === true) p = withDrawnRecords(p, { stale: true });
            if (records === "edit") {
                p = withDrawnRecords(p);
                p.scenes[0]!.shots![0]!.graphicText = "New words";
            }
            const first = request(p).scenes[0]!;
            expect(first.visualKind).toBe("image");
            expect(first.graphic).toEqual({ template: "statement", text, backgroundColor: bg });
        });
    });

    const treated = (kind: string, text: string, extra: Partial<Shot> = {}) =>
        shot("t", { photoTreatment: { kind, text }, ...extra });
    it.each([
        ["a card", shot("m", { footage: "motion-graphic" }), [false, false, true, true]],
        ["a headline with words", treated("headline", "Big news"), [false, false, true, true]],
        ["a headline without words", treated("headline", "  "), [false, false, false, false]],
        [
            "a headline without a picture",
            treated("headline", "Big", { visual: undefined }),
            [false, false, false, false],
        ],
        [
            "a switched-off headline",
            shot("t", { photoTreatment: { kind: "headline", text: "x", off: true } }),
            [false, false, false, false],
        ],
        ["a polaroid with words", treated("polaroid", "Paris"), [false, false, false, true]],
        ["a chart", shot("g", { footage: "chart" }), [false, false, false, true]],
        ["a picture", shot("p"), [false, false, false, false]],
    ] as [string, Shot, boolean[]][])("caption rule over %s", (_n, s, expected) => {
        expect([undefined, "show", "cards", "graphics"].map((o) => captionsHidden(s, o))).toEqual(expected);
    });
});

describe("camera", () => {
    const move = { enabled: true, startZoom: 1, endZoom: 1.1, startX: 0.4, endX: 0.6, startY: 0.5, endY: 0.5 };
    const dir = (pacing: string) => ({
        sourceMode: "ai-director" as const,
        director: { ...newProject(clock).director, pacing },
    });
    const sc = scene(1, 8000);

    it.each([
        ["a 3 s shot, standard", {}, 3000, { endZoom: 1.1, startX: 0.4, endX: 0.6 }],
        [
            "a 6 s shot, not a director project",
            { director: { ...newProject(clock).director, pacing: "punchy" } },
            6000,
            { endZoom: 1.15, startX: 0.35, endX: 0.65 },
        ],
        ["a 6 s shot, punchy", dir("punchy"), 6000, { endZoom: 1.195, startX: 0.305, endX: 0.695 }],
        ["a 3 s shot, calm", dir("calm"), 3000, { endZoom: 1.08, startX: 0.42, endX: 0.58 }],
        ["a 10 s shot, documentary", dir("documentary"), 10000, { endZoom: 1.13125, startX: 0.36875, endX: 0.63125 }],
    ])("scales the move of %s", (_n, extra, ms, expected) => {
        const out = cameraMove(project([], extra as Partial<Project>), sc, move, 0, ms, 8000)!;
        expect(out.startZoom).toBe(1);
        expect(out.endZoom).toBeCloseTo(expected.endZoom, 6);
        expect(out.startX).toBeCloseTo(expected.startX, 6);
        expect(out.endX).toBeCloseTo(expected.endX, 6);
        expect([out.startY, out.endY]).toEqual([0.5, 0.5]);
    });

    it("holds a big zoom-in below its ceiling and mirrors a zoom-out", () => {
        const p = project([], dir("punchy"));
        expect(cameraMove(p, sc, { ...move, endZoom: 1.5 }, 0, 7000, 8000)!.endZoom).toBe(1.5);
        const out = cameraMove(p, sc, { enabled: true, startZoom: 1.1, endZoom: 1 }, 0, 6000, 8000)!;
        expect([out.startZoom, out.endZoom]).toEqual([1.195, 1].map((v) => expect.closeTo(v, 6)));
    });

    it("turns keys into a keyed move with pan fractions", () => {
        const narrated = scene(1, 8000, {
            narration: "alpha beta gamma",
            words: [
                { word: "alpha", startMs: 0, endMs: 500 },
                { word: "beta", startMs: 2500, endMs: 3000 },
                { word: "gamma", startMs: 5000, endMs: 5500 },
            ],
        });
        const keyed = {
            enabled: true,
            startZoom: 1,
            endZoom: 1,
            keys: [
                { ms: 99999, zoom: 9, x: 0.5, y: 0.5 },
                { ms: 3000, zoom: 4, x: 0.25, y: 0.9 },
                { word: 1, offsetMs: -100, zoom: 2, x: 0.25, y: 0.75 },
                { ms: 0, zoom: 1, x: 0.1, y: 0.1 },
            ],
        };
        const out = cameraMove(project([]), narrated, keyed, 1000, 4000, 8000)!;
        expect(out).toMatchObject({ startZoom: 1, endZoom: 1, startX: 0.5, endX: 0.5 });
        expect(out.keys).toEqual([
            { ms: 0, zoom: 1, x: 0.5, y: 0.5 },
            { ms: 1400, zoom: 2, x: 0, y: 1 },
            { ms: 3000, zoom: 4, x: expect.closeTo(1 / 6, 6), y: 1 },
            { ms: 4000, zoom: 4, x: 0.5, y: 0.5 },
        ]);
        expect(cameraMove(project([]), narrated, { ...keyed, enabled: false }, 0, 4000, 8000)).toBeUndefined();
    });
});

describe("timeline layers", () => {
    it.each([
        ["placed over 12 s", 12000, true],
        ["placed over 10.04 s", 10040, false],
        ["placed over 10.06 s", 10060, true],
    ])("repeats a 10 s sound %s only past its end", (_n, durationMs, repeat) => {
        const p = project([scene(1, 20000)], {
            tracks: [track("audio", [clip("audio", 0, durationMs, { path: "/s.mp3", sourceMs: 10000 })])],
        });
        expect(assembleRequest(p, SIZE).audioClips[0]!.repeat).toBe(repeat);
    });

    it("wraps layer text for its reading direction, the layer's own winning", () => {
        const p = project([scene(1, 5000)], {
            graphicsDirection: "rtl",
            tracks: [
                track("overlay", [
                    clip("text", 0, 1000, { text: "שלום" }),
                    clip("text", 1000, 1000, { text: "hi", direction: "ltr" }),
                    clip("text", 2000, 1000, { text: "x", direction: "auto" }),
                    clip("shape", 3000, 1000, { shapeKind: "box", thickness: 6.4 }),
                ]),
            ],
        });
        const r = assembleRequest(p, SIZE);
        expect(r.graphics.map((g) => g.text)).toEqual(["\u2067שלום\u2069", "\u2066hi\u2069", "x", undefined]);
        expect(r.graphics[3]).toMatchObject({ kind: "shape", preset: "fade", shapeKind: "box", thickness: 6 });
    });
});

describe("sound cues cut to a window", () => {
    const cue = (extra: Partial<SoundCue>): SoundCue => ({
        file: "whoosh.wav",
        kind: "cut",
        startMs: 1000,
        cutMs: 1000,
        playMs: 2000,
        sourceInMs: 0,
        fadeOutMs: 500,
        gain: 1,
        ...extra,
    });
    const w = { startMs: 1000, endMs: 3000 };

    it.each([
        ["a cut cue at the window start", cue({}), undefined],
        ["a hook cue at the window start", cue({ kind: "hook" }), { startMs: 0, sourceInMs: 0, durationMs: 2000 }],
        [
            "an edit cue playing into the window",
            cue({ kind: "edit", startMs: 500, cutMs: 500 }),
            { startMs: 0, sourceInMs: 500, durationMs: 1500 },
        ],
        ["an edit cue ending at the window start", cue({ kind: "edit", startMs: 0, playMs: 1000 }), undefined],
        ["a cue at the window end", cue({ startMs: 3000, cutMs: 3000 }), undefined],
        [
            "a cue running past the end",
            cue({ startMs: 2500, cutMs: 2500, fadeOutMs: 900 }),
            { startMs: 1500, durationMs: 500, fadeOutMs: 500 },
        ],
        [
            "a cue whose offset passes its sound",
            cue({ kind: "edit", startMs: 0, playMs: 3000, soundMs: 900 }),
            undefined,
        ],
        [
            "a looped bed cut at its head",
            cue({ kind: "edit", startMs: 0, playMs: 5000, soundMs: 600, looped: true, fadeInMs: 300 }),
            { sourceInMs: 400, durationMs: 2000, looped: true, fadeInMs: 0 },
        ],
    ])("%s", (_n, c, expected) => {
        const out = cuesInWindow([c], w);
        if (expected === undefined) expect(out).toEqual([]);
        else expect(out[0]).toMatchObject(expected);
    });

    it("sends sfx only when a cue remains", () => {
        const p = project([scene(1, 3000)]);
        expect(assembleRequest(p, SIZE).sfx).toBeUndefined();
        const r = assembleRequest(p, { ...SIZE, sources: { cues: [cue({ kind: "hook", startMs: 0, cutMs: 0 })] } });
        expect(r.sfx).toEqual({
            volume: 0.35,
            cues: [expect.objectContaining({ file: "whoosh.wav", durationMs: 2000 })],
        });
    });
});

describe("native reader's numbers", () => {
    it("sends every time as a whole non-negative number", () => {
        const p = project([scene(1, 3333.6), scene(2, 2222.2, { shots: [shot("b", { transition: "dissolve" })] })], {
            fps: 29.97,
            tracks: [
                track("overlay", [clip("image", -50.4, 1000.7, { path: "/o.png", sourceInMs: -3.3, fadeMs: 10.5 })]),
            ],
        });
        const r: RenderRequest = assembleRequest(p, { width: 1920.4, height: 1080, fps: 30 });
        const ms = allMs(r);
        expect(ms.length).toBeGreaterThan(5);
        for (const v of ms) expect(Number.isInteger(v) && v >= 0).toBe(true);
        expect([r.fps, r.width]).toEqual([30, 1920]);
    });
});

describe("subtitles and names", () => {
    it("spreads a voiced scene's words by word length and keeps captions over cards", () => {
        const card = shot("c", { footage: "motion-graphic" });
        const p = project([
            scene(1, 4000, { narration: "a bbb  c", audio: { path: "/a.mp3", durationMs: 4000 }, shots: [card] }),
            scene(2, 2000, { narration: "silent words" }),
        ]);
        const scenes = subtitleScenes(p);
        expect(scenes[0]!.words).toEqual([
            { word: "a", startMs: 0, endMs: 1000 },
            { word: "bbb", startMs: 1000, endMs: 3000 },
            { word: "c", startMs: 3000, endMs: 4000 },
        ]);
        expect(scenes[1]!.words).toEqual([]);
        expect(assembleRequest(p, SIZE).scenes[0]!.words).toEqual([]);
        expect(p.caption.overGraphics).toBe("cards");
    });

    it("rounds spread words to whole milliseconds", () => {
        expect(spreadWords("ab c", 1000)).toEqual([
            { word: "ab", startMs: 0, endMs: 600 },
            { word: "c", startMs: 600, endMs: 1000 },
        ]);
        expect(spreadWords("x y z", 1000).map((w) => w.endMs)).toEqual([333, 667, 1000]);
    });

    it.each([
        ["/a.b/video", "/a.b/video.srt"],
        ["/a.b/video.mp4", "/a.b/video.srt"],
        ["/r/my.video.mov", "/r/my.video.srt"],
        ["/r/.hidden", "/r/.hidden.srt"],
        ["C:\\v\\clip.mp4", "C:\\v\\clip.srt"],
        ["video", "video.srt"],
    ])("subtitles of %s", (video, srt) => {
        expect(subtitlesPath(video)).toBe(srt);
    });

    it.each([
        ["My Trip", "My Trip"],
        ["a/b", "a_b"],
        ["..", "__"],
        ["  Café: ünïcode  ", "Caf__ _n_code"],
        ["   ", "video"],
        ["", "video"],
        ["x\u{1F600}y", "x_y"],
    ])("render name of %j", (title, name) => {
        expect(safeRenderName(title)).toBe(name);
    });

    it.each([
        ["16:9", 1, 1920, 1080],
        ["9:16", 1, 1080, 1920],
        ["16:9", 0.5, 960, 540],
        ["9:16", 0.5, 540, 960],
        ["16:9", 0.123, 236, 134],
    ])("frame of %s at scale %s", (aspect, scale, width, height) => {
        expect(frameSizeAt(aspect, scale)).toEqual({ width, height });
    });

    it("previews at half size and at most 30 fps", () => {
        expect(previewOptions({ aspectRatio: "9:16", fps: 60 })).toEqual({ width: 540, height: 960, fps: 30 });
        expect(previewOptions({ aspectRatio: "16:9", fps: 24 })).toEqual({ width: 960, height: 540, fps: 24 });
    });
});

import { describe, expect, it } from "vitest";
import { NewerProjectError, openDocument } from "./migrate";
import { newProject } from "./document";
import { computeSummary } from "./summary";
import { videoSpans } from "./shotSpans";
import { assembleRequest, assembleSources } from "../render/assemble";
import { youtubeCheck } from "../render/youtubeCheck";
import { patience } from "../patience.fixture";

const fixedClock = { now: () => 1_700_000_000_000, random: () => 0.25 };

function stored(extra: Record<string, unknown>): Record<string, unknown> {
    return { ...JSON.parse(JSON.stringify(newProject(fixedClock))), ...extra };
}

describe("opening a stored project", () => {
    it.each([
        ["1.5", 1.5],
        ["-1", -1],
        ['"1"', "1"],
        ["none", undefined],
    ])("schemaVersion %s opens as format 0 and is upgraded", (_name, version) => {
        const doc = stored({ schemaVersion: version });
        if (version === undefined) delete doc.schemaVersion;
        const opened = openDocument(doc);
        expect(opened.found).toBe(0);
        expect(opened.upgraded).toBe(true);
        expect(opened.project.schemaVersion).toBe(1);
        expect(opened.logLine).toBe(`opened project ${doc.id} (ai, 0 scenes, format 0 upgraded to 1)`);
    });

    it("opens the current format without an upgrade", () => {
        const opened = openDocument(stored({ schemaVersion: 1, origin: "scenesync", scenes: [{ id: "scene_a" }] }));
        expect(opened.upgraded).toBe(false);
        expect(opened.logLine).toMatch(/\(scenesync, 1 scenes, format 1\)$/);
    });

    it("refuses a newer format with the update message and leaves the input untouched", () => {
        const doc = stored({ schemaVersion: 2 });
        const before = JSON.stringify(doc);
        let err: unknown;
        try {
            openDocument(doc);
        } catch (e) {
            err = e;
        }
        expect(err).toBeInstanceOf(NewerProjectError);
        const e = err as NewerProjectError;
        expect(e.found).toBe(2);
        expect(e.supported).toBe(1);
        expect(e.message).toBe(
            "This project was saved by a newer version of Lumarro (project format 2; this app reads up to 1). " +
                "Update the app to open it. Opening it here could lose what the newer version added.",
        );
        expect(JSON.stringify(doc)).toBe(before);
    });

    it("refuses something that is not a project", () => {
        expect(() => openDocument([1, 2])).toThrow(/damaged/);
        expect(() => openDocument(null)).toThrow(/damaged/);
    });
});

describe("normalisation", () => {
    it("fills missing and wrong-typed members and keeps unknown ones", () => {
        const opened = openDocument(
            {
                id: "proj_x",
                title: 7,
                scenes: "nope",
                voice: { provider: "elevenlabs", name: "Rachel", stability: 0.9 },
                llm: { provider: "openai", model: "gone-model" },
                director: { pacing: "punchy", palette: [], storyContinuity: 0, whiteboardScenes: "all" },
                auto: { enabled: true },
                chunkMode: "weird",
                futureThing: { keep: true },
            },
            "proj_x",
        );
        const p = opened.project;
        expect(p.title).toBe("");
        expect(p.scenes).toEqual([]);
        expect(p.tracks).toEqual([]);
        expect(p.voice).toMatchObject({
            provider: "elevenlabs",
            name: "Rachel",
            stability: 0.9,
            similarity: 0.75,
            style: 0,
            speakerBoost: true,
            temperature: 0.7,
        });
        expect(p.llm).toEqual({ provider: "openai", model: "gpt-6-luna" });
        expect(p.transcription).toBe("openai");
        expect(p.director.palette).toEqual(["ai-image", "stock-image", "stock-video"]);
        expect(p.director.storyContinuity).toBe(true);
        expect(p.director.pacing).toBe("punchy");
        expect("whiteboardScenes" in p.director).toBe(false);
        expect(p.auto).toEqual({
            enabled: true,
            imageProvider: "replicate",
            imageModel: "",
            stockProvider: "auto",
            continueOnError: true,
        });
        expect(p.chunkMode).toBe("auto");
        expect(p.futureThing).toEqual({ keep: true });
        expect(p.caption.font).toBe("Arial Black");
    });

    it("keeps a model of a provider without a list, and story continuity off only when explicitly false", () => {
        const p = openDocument(
            stored({ llm: { provider: "ollama", model: "llama9" }, director: { storyContinuity: false } }),
        ).project;
        expect(p.llm.model).toBe("llama9");
        expect(p.transcription).toBe("groq");
        expect(p.director.storyContinuity).toBe(false);
    });

    const boardScene = (on: boolean) => ({ id: "scene_" + on, narration: "", board: { on } });

    it.each([
        [
            "whiteboard with nothing drawn loses its kind and keeps boards off",
            { origin: "whiteboard", whiteboardStage: "plan", scenes: [boardScene(false)] },
            undefined,
            undefined,
        ],
        [
            "whiteboard template becomes a whiteboard project",
            { template: "whiteboard", scenes: [] },
            "whiteboard",
            "ready",
        ],
        [
            "old all-boards flag with a drawn scene becomes whiteboard",
            { director: { whiteboardScenes: "all" }, scenes: [boardScene(true)] },
            "whiteboard",
            "ready",
        ],
        ["drawn scenes without the flag are switched off", { scenes: [boardScene(true)] }, undefined, undefined],
        [
            "a whiteboard project with a drawn scene stays",
            { origin: "whiteboard", whiteboardStage: "making", scenes: [boardScene(true)] },
            "whiteboard",
            "making",
        ],
    ])("%s", (_name, extra, origin, stage) => {
        const p = openDocument(stored(extra)).project;
        expect(p.origin).toBe(origin);
        expect(p.whiteboardStage).toBe(stage);
        if (origin === "whiteboard" && (extra as { template?: string }).template) expect(p.template).toBeUndefined();
        if (!origin && p.scenes.length) expect(p.scenes[0]!.board).toEqual({ on: false });
    });

    it("renumbers scenes and keeps the chunk mode only when manual", () => {
        const p = openDocument(
            stored({
                chunkMode: "manual",
                scenes: [
                    { id: "a", index: 5 },
                    { id: "b", index: 9 },
                ],
            }),
        ).project;
        expect(p.scenes.map((s) => s.index)).toEqual([0, 1]);
        expect(p.chunkMode).toBe("manual");
    });
});

describe("hostile documents (fault: a wrong-typed field took a stage down)", () => {
    const said = "In 1900 the river rose by 12 metres and 40 towns from Lisbon to Porto were flooded.";
    /** One voiced scene with one picture shot; each row breaks one field of it. */
    const base = () =>
        stored({
            sourceMode: "ai-director",
            script: said,
            scenes: [
                {
                    id: "scene_a",
                    index: 0,
                    narration: said,
                    visualPrompt: "a flood",
                    audio: { path: "/a.wav", durationMs: 6000 },
                    words: said.split(" ").map((word, k) => ({ word, startMs: k * 400, endMs: k * 400 + 300 })),
                    shots: [
                        {
                            id: "shot_a",
                            footage: "ai-image",
                            visualPrompt: "a flood",
                            weight: 1,
                            visual: { kind: "image", source: "ai", path: "/p.png" },
                        },
                    ],
                },
            ],
        });
    type Doc = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any
    const scene = (d: Doc) => d.scenes[0];
    const shot = (d: Doc) => d.scenes[0].shots[0];
    type Row = [string, (d: Doc) => void, (p: Doc) => unknown, string, unknown];
    const ROWS: Row[] = [
        [
            "SceneSync scene audio: 5",
            (d) => ((d.origin = "scenesync"), (scene(d).audio = 5)),
            (p) => scene(p).audio,
            "Scene 1: audio.",
            undefined,
        ],
        [
            "scene audio without a length",
            (d) => (scene(d).audio = { path: "/a.wav", durationMs: "x" }),
            (p) => scene(p).audio,
            "Scene 1: audio.",
            undefined,
        ],
        ["scene words: [null, 5]", (d) => (scene(d).words = [null, 5]), (p) => scene(p).words, "Scene 1: words.", []],
        ['voiced words: "w"', (d) => (scene(d).words = "w"), (p) => scene(p).words, "Scene 1: words.", undefined],
        [
            'scene durationMs: "long"',
            (d) => (scene(d).durationMs = "long"),
            (p) => scene(p).durationMs,
            "Scene 1: duration ms.",
            undefined,
        ],
        [
            "scene durationMs: a day and a millisecond",
            (d) => (scene(d).durationMs = 86_400_001),
            (p) => scene(p).durationMs,
            "Scene 1: duration ms.",
            undefined,
        ],
        [
            "scene audio durationMs: 1e308",
            (d) => (scene(d).audio = { path: "/a.wav", durationMs: 1e308 }),
            (p) => scene(p).audio,
            "Scene 1: audio.",
            undefined,
        ],
        [
            "voiceover durationMs: 2^53",
            (d) => (d.voiceover = { path: "/vo.wav", label: "vo", durationMs: 2 ** 53 }),
            (p) => p.voiceover.durationMs,
            "Project: voiceover duration ms.",
            0,
        ],
        [
            'scene animation: "a"',
            (d) => (scene(d).animation = "a"),
            (p) => scene(p).animation,
            "Scene 1: animation.",
            undefined,
        ],
        [
            "scene kenBurns: 5",
            (d) => (scene(d).animation = { kenBurns: 5 }),
            (p) => scene(p).animation.kenBurns.enabled,
            "Scene 1: animation ken burns.",
            false,
        ],
        ['scene host: "h"', (d) => (scene(d).host = "h"), (p) => scene(p).host, "Scene 1: host.", undefined],
        [
            "scene host beats: 5",
            (d) => (scene(d).host = { on: true, beats: 5 }),
            (p) => scene(p).host.beats,
            "Scene 1: host beats.",
            undefined,
        ],
        ['scene board: "b"', (d) => (scene(d).board = "b"), (p) => scene(p).board, "Scene 1: board.", undefined],
        ["scene narration: 5", (d) => (scene(d).narration = 5), (p) => scene(p).narration, "Scene 1: narration.", ""],
        ["shot id: 5", (d) => (shot(d).id = 5), (p) => shot(p).id, "Scene 1, shot 1: id.", "shot_1"],
        [
            "whiteboard shot without visualPrompt",
            (d) => delete shot(d).visualPrompt,
            (p) => shot(p).visualPrompt,
            "",
            "",
        ],
        ['shot weight: "w"', (d) => (shot(d).weight = "w"), (p) => shot(p).weight, "Scene 1, shot 1: weight.", 1],
        [
            'shot fromWord: "a"',
            (d) => (shot(d).fromWord = "a"),
            (p) => shot(p).fromWord,
            "Scene 1, shot 1: from word.",
            undefined,
        ],
        [
            'shot visual: "v"',
            (d) => (shot(d).visual = "v"),
            (p) => shot(p).visual,
            "Scene 1, shot 1: visual.",
            undefined,
        ],
        [
            "shot visual path: 5",
            (d) => (shot(d).visual.path = 5),
            (p) => shot(p).visual.path,
            "Scene 1, shot 1: visual path.",
            "",
        ],
        [
            "shot graphicText: 5",
            (d) => (shot(d).graphicText = 5),
            (p) => shot(p).graphicText,
            "Scene 1, shot 1: graphic text.",
            undefined,
        ],
        [
            'shot cardClip: "c"',
            (d) => (shot(d).cardClip = "c"),
            (p) => shot(p).cardClip,
            "Scene 1, shot 1: card clip.",
            undefined,
        ],
        [
            'shot chart.points: "x"',
            (d) => (shot(d).chart = { kind: "bar", points: "x" }),
            (p) => shot(p).chart.points,
            "Scene 1, shot 1: chart points.",
            [],
        ],
        [
            "chart points: [null, text value]",
            (d) =>
                (shot(d).chart = { kind: "bar", points: [null, { label: "a", value: "12" }, { label: 4, value: 40 }] }),
            (p) => shot(p).chart.points,
            "Scene 1, shot 1: chart points label, chart points.",
            [{ label: "", value: 40 }],
        ],
        [
            'chart stages: "s"',
            (d) => (shot(d).chart = { kind: "race", stages: "s", points: [] }),
            (p) => shot(p).chart.stages,
            "Scene 1, shot 1: chart stages.",
            undefined,
        ],
        [
            'shot map.places: "Lisbon"',
            (d) => (shot(d).map = { kind: "pins", places: "Lisbon" }),
            (p) => shot(p).map.places,
            "Scene 1, shot 1: map places.",
            [],
        ],
        [
            'map values: "v"',
            (d) => (shot(d).map = { kind: "bubbles", places: ["Lisbon"], values: "v" }),
            (p) => shot(p).map.values,
            "Scene 1, shot 1: map values.",
            undefined,
        ],
        [
            'shot timeline.events: "x"',
            (d) => (shot(d).timeline = { events: "x" }),
            (p) => shot(p).timeline.events,
            "Scene 1, shot 1: timeline events.",
            [],
        ],
        [
            "timeline event when: 1900",
            (d) => (shot(d).timeline = { events: [{ when: 1900, label: "a" }] }),
            (p) => shot(p).timeline.events,
            "Scene 1, shot 1: timeline events when.",
            [{ when: "", label: "a" }],
        ],
        [
            'figures: "f"',
            (d) => (shot(d).figures = "f"),
            (p) => shot(p).figures,
            "Scene 1, shot 1: figures.",
            undefined,
        ],
        [
            "figures labels: 5",
            (d) => (shot(d).figures = { labels: 5 }),
            (p) => shot(p).figures.labels,
            "Scene 1, shot 1: figures labels.",
            [],
        ],
        [
            "figures group counts: 1e308 and 0",
            (d) => (shot(d).figures = { groups: [{ who: "soldier", count: 1e308, highlight: { count: 0 } }] }),
            (p) => shot(p).figures.groups,
            "Scene 1, shot 1: figures groups count, figures groups highlight count.",
            [{ who: "soldier", count: 1, highlight: { count: 1 } }],
        ],
        ['shot hook: "h"', (d) => (shot(d).hook = "h"), (p) => shot(p).hook, "Scene 1, shot 1: hook.", undefined],
        [
            'hook beats: "b"',
            (d) => (shot(d).hook = { style: "rapid-fire", beats: "b" }),
            (p) => shot(p).hook.beats,
            "Scene 1, shot 1: hook beats.",
            undefined,
        ],
        [
            'photoTreatment: "p"',
            (d) => (shot(d).photoTreatment = "p"),
            (p) => shot(p).photoTreatment,
            "Scene 1, shot 1: photo treatment.",
            undefined,
        ],
        [
            "treatment kind: 5",
            (d) => (shot(d).photoTreatment = { kind: 5 }),
            (p) => shot(p).photoTreatment.kind,
            "Scene 1, shot 1: photo treatment kind.",
            "none",
        ],
        ['wb: "w"', (d) => (shot(d).wb = "w"), (p) => shot(p).wb, "Scene 1, shot 1: wb.", undefined],
        [
            "marks: [5, text word]",
            (d) => (shot(d).marks = [5, { id: "m", kind: "circle", word: "x", at: "y" }]),
            (p) => shot(p).marks,
            "Scene 1, shot 1: marks word, marks at, marks.",
            [{ id: "m", kind: "circle" }],
        ],
        ["atmos: 5", (d) => (shot(d).atmos = 5), (p) => shot(p).atmos, "Scene 1, shot 1: atmos.", undefined],
        [
            'characterIds: "c"',
            (d) => (shot(d).characterIds = "c"),
            (p) => shot(p).characterIds,
            "Scene 1, shot 1: character ids.",
            undefined,
        ],
        [
            "voice.name: {}",
            (d) => (d.voice.name = {}),
            (p) => p.voice.name,
            "Project: voice name.",
            "en-US-AndrewMultilingualNeural",
        ],
        [
            "voice of another service, name: {}",
            (d) => (d.voice = { provider: "elevenlabs", name: {} }),
            (p) => p.voice.name,
            "Project: voice name.",
            "",
        ],
        ['caption: "c"', (d) => (d.caption = "c"), (p) => p.caption.font, "Project: caption.", "Arial Black"],
        ['caption size: "big"', (d) => (d.caption.size = "big"), (p) => p.caption.size, "Project: caption size.", 80],
        ["music: 5", (d) => (d.music = 5), (p) => p.music.volume, "Project: music.", 0.18],
        ['sfx: "s"', (d) => (d.sfx = "s"), (p) => p.sfx, "Project: sfx.", undefined],
        ["tracks: [5, null]", (d) => (d.tracks = [5, null]), (p) => p.tracks, "Project: tracks.", []],
        [
            'track clips: "x"',
            (d) => (d.tracks = [{ id: "t", kind: "overlay", clips: "x" }]),
            (p) => p.tracks[0].clips,
            "Project: tracks clips.",
            [],
        ],
        [
            "clip startMs: text",
            (d) =>
                (d.tracks = [
                    {
                        id: "t",
                        kind: "audio",
                        clips: [{ id: "c", kind: "audio", path: "/m.mp3", startMs: "a", durationMs: 900 }],
                    },
                ]),
            (p) => p.tracks[0].clips[0].startMs,
            "Project: tracks clips start ms.",
            0,
        ],
        [
            'storyBible.chapters: "x"',
            (d) => (d.storyBible = { logline: "x", chapters: "x" }),
            (p) => p.storyBible.chapters,
            "Project: story bible chapters.",
            [],
        ],
        ['storyBible: "x"', (d) => (d.storyBible = "x"), (p) => p.storyBible, "Project: story bible.", undefined],
        ['voiceover: "v"', (d) => (d.voiceover = "v"), (p) => p.voiceover, "Project: voiceover.", undefined],
        [
            'voiceover words: "w"',
            (d) => (d.voiceover = { path: "/r.wav", label: "r", durationMs: 9, transcript: "t", words: "w" }),
            (p) => p.voiceover.words,
            "Project: voiceover words.",
            [],
        ],
        [
            "cast: [5, bad member]",
            (d) => (d.cast = [5, { id: "cast_a", name: 5, images: "i" }]),
            (p) => p.cast,
            "Project: cast name, cast images, cast.",
            [{ id: "cast_a", name: "", description: "", images: [] }],
        ],
        ['styleLock: "s"', (d) => (d.styleLock = "s"), (p) => p.styleLock, "Project: style lock.", undefined],
        ["look: 5", (d) => (d.look = 5), (p) => p.look, "Project: look.", undefined],
        ['screenText: "x"', (d) => (d.screenText = "x"), (p) => p.screenText, "Project: screen text.", undefined],
        ['host: "h"', (d) => (d.host = "h"), (p) => p.host, "Project: host.", undefined],
        ['characters: "c"', (d) => (d.characters = "c"), (p) => p.characters, "Project: characters.", undefined],
        [
            'director.palette: "x"',
            (d) => (d.director = { palette: "x" }),
            (p) => p.director.palette,
            "Project: director palette.",
            ["ai-image", "stock-image", "stock-video"],
        ],
        [
            'director maxShotsPerScene: "4"',
            (d) => (d.director = { maxShotsPerScene: "4" }),
            (p) => p.director.maxShotsPerScene,
            "Project: director max shots per scene.",
            4,
        ],
        ["auto: 5", (d) => (d.auto = 5), (p) => p.auto.imageProvider, "Project: auto.", "replicate"],
        [
            'youtubeCheck items: "i"',
            (d) => (d.youtubeCheck = { items: "i" }),
            (p) => p.youtubeCheck.items,
            "Project: youtube check items.",
            [],
        ],
        [
            'musicBeats beats: "b"',
            (d) => (d.musicBeats = { key: "m", beats: "b" }),
            (p) => p.musicBeats.beats,
            "Project: music beats beats.",
            [],
        ],
        [
            'atmosClips: {a: "x"}',
            (d) => (d.atmosClips = { a: "x", b: { path: "/b.webm", key: "k" } }),
            (p) => p.atmosClips,
            "Project: atmos clips.",
            { b: { path: "/b.webm", key: "k" } },
        ],
        ['llm: "x"', (d) => (d.llm = "x"), (p) => p.llm.provider, "Project: llm.", "groq"],
        [
            'renderedAt: "yesterday"',
            (d) => (d.renderedAt = "yesterday"),
            (p) => p.renderedAt,
            "Project: rendered at.",
            undefined,
        ],
        ["origin: 7", (d) => (d.origin = 7), (p) => p.origin, "Project: origin.", undefined],
        ["fps: 1e308", (d) => (d.fps = 1e308), (p) => p.fps, "Project: fps.", 30],
        ...(
            [
                ["startMs", 1e308, 0],
                ["durationMs", 86_400_001, 1000],
                ["sourceInMs", 2 ** 53, 0],
                ["fadeMs", 1e21, 0],
            ] as const
        ).map(([key, value, want]): Row => {
            const words = key
                .replace(/Ms$/, "")
                .replace(/([A-Z])/g, " $1")
                .toLowerCase();
            return [
                `clip ${key}: ${value}`,
                (d) =>
                    (d.tracks = [
                        {
                            id: "t",
                            kind: "audio",
                            clips: [
                                { id: "c", kind: "audio", path: "/m.mp3", startMs: 0, durationMs: 900, [key]: value },
                            ],
                        },
                    ]),
                (p) => p.tracks[0].clips[0][key],
                `Project: tracks clips ${words} ms.`,
                want,
            ];
        }),
        [
            "host beats: one without its word, one not a whole word",
            (d) =>
                (scene(d).host = {
                    on: true,
                    beats: [
                        { word: 0, pose: "wave", mood: "happy" },
                        { pose: "point", mood: "sad" },
                        { word: 1.5, pose: "point", mood: "sad" },
                    ],
                }),
            (p) => scene(p).host.beats,
            "Scene 1: host beats.",
            [{ word: 0, pose: "wave", mood: "happy" }],
        ],
        [
            "music beats of music a trillionth of a millisecond long",
            (d) => (d.musicBeats = { key: "/m.mp3", bpm: 120, confidence: 0.9, beats: [0], durationMs: 1e-12 }),
            (p) => p.musicBeats,
            "Project: music beats.",
            undefined,
        ],
        [
            "music beats out of order",
            (d) => (d.musicBeats = { key: "/m.mp3", bpm: 120, confidence: 0.9, beats: [500, 0], durationMs: 60000 }),
            (p) => p.musicBeats,
            "Project: music beats.",
            undefined,
        ],
        [
            "music beats 1 ms apart",
            (d) => (d.musicBeats = { key: "/m.mp3", bpm: 120, confidence: 0.9, beats: [0, 1, 2], durationMs: 60000 }),
            (p) => p.musicBeats,
            "Project: music beats.",
            undefined,
        ],
        [
            "music beats of music longer than a day",
            (d) => (d.musicBeats = { key: "/m.mp3", bpm: 120, confidence: 0.9, beats: [], durationMs: 86_400_001 }),
            (p) => p.musicBeats.durationMs,
            "Project: music beats duration ms.",
            0,
        ],
    ];

    it.each(ROWS)("%s becomes its default with a note", (_name, fault, read, note, want) => {
        const doc = base();
        fault(doc);
        const opened = openDocument(doc);
        expect(read(opened.project)).toEqual(want);
        if (note) expect(opened.notes).toContain(note);
        else expect(opened.notes).toEqual([]);
    });

    it("a sound document opens without a note", () => {
        expect(openDocument(base()).notes).toEqual([]);
    });

    it("every damaged document still gives its summary, timing, render request and YouTube check", () => {
        for (const [name, fault] of ROWS) {
            const doc = base();
            fault(doc);
            const p = openDocument(doc).project;
            expect(() => {
                computeSummary(p);
                videoSpans(p);
                assembleRequest(p, { width: 1920, height: 1080, sources: assembleSources(p) });
                youtubeCheck(p, [], 0);
            }, name).not.toThrow();
        }
    });
});

describe("huge documents are cut to what the screens show (fault: a huge chart or text hung the page)", () => {
    it("cuts a million chart points, 50,000 timeline events, many places and 10 MB texts, saying what was cut", () => {
        const ten = "word ".repeat(2_097_152);
        const point = (i: number) => ({ label: `p${i}`, value: i });
        const doc = stored({
            title: ten,
            script: ten,
            scenes: [
                {
                    id: "scene_a",
                    narration: ten,
                    visualPrompt: ten,
                    shots: [
                        {
                            id: "chart",
                            footage: "chart",
                            chart: { kind: "bar", points: Array.from({ length: 1_000_000 }, (_, i) => point(i)) },
                        },
                        {
                            id: "timeline",
                            footage: "timeline",
                            timeline: {
                                events: Array.from({ length: 50_000 }, (_, i) => ({ when: `${1000 + i}`, label: "x" })),
                            },
                        },
                        {
                            id: "map",
                            footage: "map",
                            map: { kind: "pins", places: Array.from({ length: 9_000 }, () => "Lisbon") },
                        },
                        { id: "card", footage: "motion-graphic", visualPrompt: "", graphicText: ten },
                    ],
                },
            ],
        });
        const started = performance.now();
        const opened = openDocument(doc);
        // A hang guard, not a speed target: opening must not take minutes, however busy the machine.
        expect(performance.now() - started).toBeLessThan(patience(60_000));
        const p = opened.project;
        const [chart, timeline, map, card] = p.scenes[0]!.shots!;
        expect(chart!.chart!.points).toHaveLength(8);
        expect(timeline!.timeline!.events).toHaveLength(6);
        expect(map!.map!.places).toHaveLength(8);
        expect(p.script).toHaveLength(250_000);
        expect(p.scenes[0]!.narration).toHaveLength(10_000);
        expect(p.scenes[0]!.visualPrompt).toHaveLength(4_000);
        expect(card!.graphicText).toHaveLength(500);
        expect(opened.notes).toEqual([
            "Project: the title was 10,485,760 characters long; only its first 200 are kept.",
            "Project: the script was 10,485,760 characters long; only its first 250,000 are kept.",
            "Scene 1: the narration was 10,485,760 characters long; only its first 10,000 are kept.",
            "Scene 1: the visual prompt was 10,485,760 characters long; only its first 4,000 are kept.",
            "Scene 1, shot 1: the chart had 1,000,000 points; it draws at most 8, so the rest were left out.",
            "Scene 1, shot 2: the timeline had 50,000 events; it shows at most 6, so the rest were left out.",
            "Scene 1, shot 3: the map had 9,000 places; it shows at most 8, so the rest were left out.",
            "Scene 1, shot 4: the graphic text was 10,485,760 characters long; only its first 500 are kept.",
        ]);
    });

    it("cuts a stick-figure scene to the groups, props and labels it draws, saying what was cut", () => {
        const many = (n: number, item: Record<string, unknown>) => Array.from({ length: n }, () => item);
        const figures = {
            groups: many(40, { who: "soldier", count: 3 }),
            objects: many(9, { name: "tank-ww2" }),
            labels: many(7, { text: "3 soldiers", points: "group" }),
        };
        const doc = stored({ scenes: [{ id: "scene_a", shots: [{ id: "f", footage: "figures", figures }] }] });
        const opened = openDocument(doc);
        const kept = opened.project.scenes[0]!.shots![0]!.figures as Record<string, unknown[]>;
        expect([kept.groups!.length, kept.objects!.length, kept.labels!.length]).toEqual([2, 3, 3]);
        expect(opened.notes).toEqual([
            "Scene 1, shot 1: the stick-figure scene had 40 groups; it draws at most 2, so the rest were left out.",
            "Scene 1, shot 1: the stick-figure scene had 9 things; it draws at most 3, so the rest were left out.",
            "Scene 1, shot 1: the stick-figure scene had 7 labels; it draws at most 3, so the rest were left out.",
        ]);
    });

    it("cuts a picture's marks, a key word's lines and a host's beats to what a scene shows, saying what was cut", () => {
        const many = (n: number, item: (k: number) => Record<string, unknown>) =>
            Array.from({ length: n }, (_, k) => item(k));
        const lines = many(50, (k) => ({ text: k === 0 ? "x".repeat(600) : "x", word: k }));
        const marks = many(100_000, (k) => ({ id: `m${k}`, kind: "circle", word: 0 }));
        marks[0] = { id: "w", kind: "word", word: 0, lines };
        const beats = many(100_000, (k) => ({ word: k, pose: "idle", mood: "neutral" }));
        const doc = stored({
            scenes: [{ id: "scene_a", host: { on: true, beats }, shots: [{ id: "p", footage: "ai-image", marks }] }],
        });
        const opened = openDocument(doc);
        const scene = opened.project.scenes[0]!;
        const kept = scene.shots![0]!.marks as { lines?: { text: string }[] }[];
        expect([kept.length, kept[0]!.lines!.length, kept[0]!.lines![0]!.text.length]).toEqual([20, 10, 500]);
        expect(scene.host!.beats).toHaveLength(5_000);
        expect(opened.notes).toEqual([
            "Scene 1, shot 1: the picture had 100,000 marks; it shows at most 20, so the rest were left out.",
            "Scene 1, shot 1: the key word had 50 lines; it shows at most 10, so the rest were left out.",
            "Scene 1, shot 1: the marks lines text was 600 characters long; only its first 500 are kept.",
            "Scene 1: the host had 100,000 beats; it follows at most 5,000, so the rest were left out.",
        ]);
    });

    it("never splits a character made of two when cutting", () => {
        const doc = stored({ title: "a".repeat(199) + "😀😀" });
        expect(openDocument(doc).project.title).toBe("a".repeat(199));
    });
});

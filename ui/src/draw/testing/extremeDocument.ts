// A stored project that holds every kind of number a document carries (scene and shot timing, charts, maps,
// timelines, stick figures, picture marks, the host's beats, boards given and planned, timeline clips, the music's
// beat, settings), the numbers of extreme size a damaged or hostile document may hold instead, and the stored text
// with some of them put in: the tests of number bounds read it as the page reads a project file.

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
type Doc = { [key: string]: Json };

const NARRATION =
    "In 1990 sales were 5 million and by 2020 they reached 40 million. Lisbon and Lima grew too, " +
    "while three soldiers marched past the tank.";

/** Timed words of a narration, 400 ms each. */
const timed = (text: string): Json[] =>
    text.split(/\s+/u).map((word, k) => ({ word, startMs: 400 * k, endMs: 400 * k + 350 }));

const kenBurns = (): Json => ({
    kenBurns: { enabled: true, startZoom: 1, endZoom: 1.2, startX: 0.5, startY: 0.5, endX: 0.4, endY: 0.6 },
});

const points = (...values: number[]): Json[] =>
    values.map((value, k) => ({ label: `p${k}`, value, from: Math.max(0, value - 3) }));

const chartShot = (id: string, kind: string, values: number[], k: number): Json => ({
    id,
    footage: "chart",
    visualPrompt: "Sales",
    weight: 1,
    fromWord: k,
    cutShift: { ms: 100 },
    animation: kenBurns(),
    chart: { kind, title: "Sales", unit: "m", prefix: "$", points: points(...values), stages: ["1990", "2020"] },
});

/** The shots of an ordinary video scene: a chart of most kinds, maps, a timeline, stick figures, a marked picture. */
function dataShots(): Json[] {
    return [
        chartShot("bar", "bar", [5, 40], 0),
        chartShot("line", "line", [5, 12, 40], 2),
        chartShot("donut", "donut", [5, 40], 4),
        chartShot("race", "race", [5, 40], 6),
        chartShot("split", "split", [5, 40], 8),
        chartShot("scale", "scale", [5, 40], 10),
        chartShot("counter", "counter", [40], 12),
        chartShot("pictogram", "pictogram", [3, 20], 14),
        chartShot("kpi", "kpi", [5, 40], 16),
        {
            id: "map",
            footage: "map",
            visualPrompt: "Cities",
            weight: 1,
            fromWord: 17,
            map: { kind: "bubbles", places: ["Lisbon", "Lima"], values: [5, 40], unit: "m" },
        },
        {
            id: "shade",
            footage: "map",
            visualPrompt: "Countries",
            weight: 1,
            fromWord: 18,
            map: { kind: "shade", places: ["Portugal", "Peru", "Spain"], values: [5, 40, 12], unit: "m" },
        },
        {
            id: "timeline",
            footage: "timeline",
            visualPrompt: "Years",
            weight: 1,
            fromWord: 19,
            timeline: {
                title: "Growth",
                events: [
                    { when: "1990", label: "5 million" },
                    { when: "2020", label: "40 million" },
                ],
            },
        },
        {
            id: "figures",
            footage: "figures",
            visualPrompt: "Soldiers",
            weight: 1,
            fromWord: 20,
            figures: {
                tag: "1990",
                groups: [{ who: "soldier", count: 3, action: "walk", highlight: { count: 1 } }],
                objects: [{ name: "tank-ww2" }],
                labels: [{ text: "3 soldiers", points: "group" }],
            },
            marks: [{ id: "m", kind: "circle", word: 2, count: 3, size: 1, at: [0.5, 0.5] }],
        },
        {
            id: "picture",
            footage: "ai-image",
            visualPrompt: "Soldiers",
            weight: 1,
            fromWord: 21,
            visual: { kind: "image", source: "ai", path: "/pictures/soldiers.png" },
            marksBy: "user",
            marks: [
                {
                    id: "w",
                    kind: "word",
                    word: 21,
                    size: 1,
                    lines: [
                        { text: "marched", word: 21 },
                        { text: "past", word: 22 },
                    ],
                },
                { id: "i", kind: "icons", word: 22, count: 3, icon: "user", text: "past the tank" },
                { id: "s", kind: "word", word: 24, text: "tank", size: 0.8, at: [0.5, 0.3] },
            ],
        },
    ];
}

/** The shots of a board scene planned from its shots, each with its board settings. */
function boardShots(): Json[] {
    const wb = (extra: Doc): Json => ({ page: 1, shift: 0.2, wait: 0.5, drawTime: 1.5, ...extra });
    return [
        {
            id: "wchart",
            footage: "chart",
            visualPrompt: "Sales",
            weight: 1,
            chart: { kind: "bar", points: points(5, 40) },
            wb: wb({ kind: "chart", chart: { points: points(5, 40) }, order: { first: [[0.1, 0.2]] } }),
        },
        { id: "wtext", footage: "ai-image", visualPrompt: "Sales", weight: 1, wb: wb({ kind: "text", text: "sales" }) },
        { id: "wshape", footage: "ai-image", visualPrompt: "Arrow", weight: 1, wb: wb({ kind: "shape" }) },
        {
            id: "wpic",
            footage: "stock-video",
            visualPrompt: "Lisbon",
            weight: 1,
            visual: { kind: "video", source: "stock", path: "/media/lisbon.mp4", sourceInMs: 2000 },
            wb: wb({ kind: "picture", enter: "fade" }),
        },
    ];
}

/** The elements of a board scene whose board record gives them. */
function boardElements(): Json[] {
    const el = (kind: string, at: number, extra: Doc): Json => ({
        kind,
        page: 1,
        slot: "center",
        at,
        draw: 1.2,
        colourDur: 0.6,
        ...extra,
    });
    return [
        el("chart", 0.3, { slot: "left", chart: { points: points(5, 40), unit: "m" } }),
        el("text", 1.8, { slot: "title", text: "Sales grew" }),
        el("shape", 3, { slot: "right", shape: "circle" }),
        el("icon", 4, { page: 2, slot: "corner", icon: "lightbulb" }),
        el("picture", 5, { page: 2, picture: "/media/lisbon.mp4", frameMs: 1500, order: { last: [[0.5, 0.5]] } }),
    ];
}

/** The stored project: an ordinary scene of drawn data, a board planned from shots and a board given whole. */
export function extremeBase(): Doc {
    const words = timed(NARRATION);
    const scene = (id: string, extra: Doc): Doc => ({
        id,
        index: 0,
        narration: NARRATION,
        visualPrompt: "Sales",
        durationMs: 12000,
        audio: { path: `/audio/${id}.mp3`, durationMs: 12000, sourceInMs: 0 },
        words,
        animation: kenBurns(),
        ...extra,
    });
    return {
        schemaVersion: 1,
        id: "proj_numbers",
        title: "Numbers",
        createdAt: 1_700_000_000_000,
        updatedAt: 1_700_000_000_000,
        renderedAt: 1_700_000_000_000,
        origin: "whiteboard",
        whiteboardStage: "ready",
        script: NARRATION,
        chunkMode: "manual",
        targetScenes: 3,
        imageStyle: "cinematic",
        aspectRatio: "16:9",
        sourceMode: "ai-director",
        fps: 30,
        cutPunch: 0.5,
        voice: { provider: "edge", name: "en-US-AndrewMultilingualNeural", stability: 0.5, similarity: 0.75 },
        caption: { enabled: true, size: 80, outlineSize: 4, position: "bottom", wordsPerCaption: 4 },
        music: { enabled: true, path: "/music/a.mp3", name: "a", volume: 0.18, duck: 0.75 },
        sfx: { enabled: true, volume: 0.35 },
        lightFx: { enabled: true, strength: 0.7 },
        look: { preset: "none", strength: 1 },
        styleLock: { enabled: true, seed: 42 },
        director: { pacing: "standard", maxShotsPerScene: 4, reHookEverySec: 30 },
        whiteboard: {
            board: "whiteboard",
            camera: "follow",
            notes: "auto",
            handIn: 0.55,
            ownHand: { file: "/hand.png", tipX: 0.12, tipY: 0.1, size: 1 },
        },
        musicBeats: { key: "/music/a.mp3", bpm: 120, confidence: 0.5, beats: [0, 500, 1000], durationMs: 60000 },
        voiceover: { path: "/vo.wav", label: "vo", durationMs: 36000, transcript: NARRATION, words },
        editFamily: "documentary",
        host: { characterId: "anchor", place: "left" },
        tracks: [
            {
                id: "track_2",
                kind: "audio",
                clips: [
                    {
                        id: "clip_2",
                        kind: "audio",
                        path: "/sounds/rain.mp3",
                        startMs: 3000,
                        durationMs: 20000,
                        sourceInMs: 500,
                        sourceMs: 6000,
                        volume: 0.8,
                        fadeMs: 300,
                    },
                ],
            },
            {
                id: "track_1",
                kind: "overlay",
                clips: [
                    {
                        id: "clip_3",
                        kind: "image",
                        path: "/pictures/logo.png",
                        startMs: 500,
                        durationMs: 4000,
                        sourceInMs: 0,
                        fadeMs: 200,
                        x: 0.8,
                        y: 0.2,
                        scale: 0.2,
                        opacity: 0.9,
                    },
                    {
                        id: "clip_1",
                        kind: "text",
                        text: "Hello",
                        startMs: 1000,
                        durationMs: 2000,
                        sourceInMs: 0,
                        fadeMs: 400,
                        x: 0.5,
                        y: 0.5,
                        scale: 0.7,
                        opacity: 1,
                        thickness: 6,
                    },
                ],
            },
        ],
        scenes: [
            scene("scene_data", {
                durationMs: 40000,
                audio: { path: "/audio/data.mp3", durationMs: 40000, sourceInMs: 0 },
                board: { on: false },
                shots: dataShots(),
            }),
            scene("scene_planned", {
                board: { on: true },
                host: {
                    on: true,
                    place: "left",
                    beats: [
                        { word: 0, pose: "wave", mood: "happy" },
                        { word: 9, pose: "point", mood: "neutral" },
                    ],
                },
                shots: boardShots(),
            }),
            scene("scene_given", {
                board: {
                    on: true,
                    elements: boardElements(),
                    band: { edge: "bottom", share: 0.1 },
                    host: { edge: "left", share: 0.3 },
                },
                boardClip: {
                    path: "/v/board.mp4",
                    key: "k",
                    videos: [{ path: "/v/a.mp4", sourceInMs: 0, startMs: 0, endMs: 1000, x: 0, y: 0, w: 1, h: 1 }],
                },
            }),
        ],
    };
}

/**
 * Numbers of extreme size, and a huge count; Infinity and −Infinity stand for 1e309 and −1e309 in the stored text.
 */
export const EXTREMES: readonly number[] = [
    100_000,
    1e308,
    -1e308,
    Infinity,
    -Infinity,
    -0,
    2 ** 53,
    -(2 ** 53),
    1e-300,
    -1e-300,
    1e21,
    2.1e13,
    1e9,
];

/** The path of every number in a document, as keys from its top. */
export function numberPaths(doc: Json, at: (string | number)[] = [], out: (string | number)[][] = []) {
    if (typeof doc === "number") out.push(at);
    else if (Array.isArray(doc)) doc.forEach((v, k) => numberPaths(v, [...at, k], out));
    else if (doc && typeof doc === "object") for (const [k, v] of Object.entries(doc)) numberPaths(v, [...at, k], out);
    return out;
}

/** The path of every list in a document. */
export function listPaths(doc: Json, at: (string | number)[] = [], out: (string | number)[][] = []) {
    if (Array.isArray(doc)) {
        out.push(at);
        doc.forEach((v, k) => listPaths(v, [...at, k], out));
    } else if (doc && typeof doc === "object") for (const [k, v] of Object.entries(doc)) listPaths(v, [...at, k], out);
    return out;
}

function parentOf(doc: Json, path: readonly (string | number)[]): Record<string | number, Json> {
    let node = doc as Record<string | number, Json>;
    for (const key of path.slice(0, -1)) node = node[key] as Record<string | number, Json>;
    return node;
}

export interface Change {
    /** A number put at a path... */
    path: readonly (string | number)[];
    value?: number;
    /** ...or the list at the path made this long by repeating its items. */
    length?: number;
}

const INFINITY_MARK = "\u0000inf\u0000";

/** The stored text of the document with the changes made, a number beyond a double written as 1e309. */
export function storedText(base: Doc, changes: readonly Change[]): string {
    const doc = structuredClone(base);
    for (const c of changes) {
        const parent = parentOf(doc, c.path);
        const key = c.path[c.path.length - 1]!;
        if (c.length !== undefined) {
            const list = parent[key] as Json[];
            if (list.length > 0) parent[key] = Array.from({ length: c.length }, (_, k) => list[k % list.length]!);
        } else if (c.value !== undefined) parent[key] = c.value;
    }
    const text = JSON.stringify(doc, (_, v: unknown) =>
        v === Infinity ? `${INFINITY_MARK}+` : v === -Infinity ? `${INFINITY_MARK}-` : Object.is(v, -0) ? "-0" : v,
    );
    return text
        .replaceAll(`"${INFINITY_MARK}+"`, "1e309")
        .replaceAll(`"${INFINITY_MARK}-"`, "-1e309")
        .replaceAll('"-0"', "-0");
}

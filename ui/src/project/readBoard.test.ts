import { describe, expect, it } from "vitest";
import { openDocument } from "./migrate";
import { newProject, type Project } from "./document";
import { BOARD_ROW, boardItemsOf } from "../draw/board/boardClip";
import type { BoardItem } from "../draw/board/planning/boardItems";
import { listDrawnClipJobs } from "../draw/clips/clipKinds";
import { boardDrawnStates, everyBoardDrawn } from "../plan/board/doodle";
import { doodleLanes } from "../plan/board/doodleTimeline";
import { boardPages, runSeconds } from "../plan/board/things";
import { assembleRequest, assembleSources } from "../render/assemble";

type Doc = Record<string, any>; // eslint-disable-line @typescript-eslint/no-explicit-any

const said = "In 1900 the river rose by 12 metres and 40 towns were flooded.";
const element = { id: "t1", kind: "text", page: 1, slot: "title", at: 0.5, draw: 2, colourDur: 0, text: "Rivers rise" };

/** A doodle video with one drawn board given as elements and one planned from its shot. */
function stored(): Doc {
    const p = JSON.parse(JSON.stringify(newProject({ now: () => 1_700_000_000_000, random: () => 0.25 }))) as Doc;
    const scene = (id: string, index: number, board: Doc) => ({
        id,
        index,
        narration: said,
        visualPrompt: "a river",
        durationMs: 6000,
        board,
        shots: [
            {
                id: `${id}_shot`,
                footage: "ai-image",
                visualPrompt: "a river",
                weight: 1,
                wb: { kind: "text", text: "The river rose", page: 1, slot: "title" },
            },
        ],
    });
    return {
        ...p,
        origin: "whiteboard",
        whiteboardStage: "ready",
        whiteboard: { board: "chalk", camera: "one", sounds: "off" },
        sourceMode: "ai-director",
        script: said,
        scenes: [scene("b1", 0, { on: true, elements: [{ ...element }] }), scene("b2", 1, { on: true })],
    };
}

const board = (d: Doc) => d.scenes[0].board;
const el = (d: Doc) => d.scenes[0].board.elements[0];
const wb = (d: Doc) => d.scenes[1].shots[0].wb;

/** Everything the Boards stage, the doodle timeline and the render read of a project's boards. */
function readEveryBoard(p: Project): void {
    for (const job of listDrawnClipJobs(p).filter((j) => j.kind === "board")) {
        const items = BOARD_ROW.inputs(p, job).elements as BoardItem[];
        boardPages(items);
        for (const it of items) runSeconds(items, it.id, job.durMs);
        BOARD_ROW.key(BOARD_ROW.inputs(p, job));
    }
    boardItemsOf(p);
    boardDrawnStates(p);
    everyBoardDrawn(p);
    doodleLanes(p, (scene) => {
        const job = listDrawnClipJobs(p).find((j) => j.kind === "board" && j.scene.id === scene.id);
        return job ? (BOARD_ROW.inputs(p, job).elements as BoardItem[]) : [];
    });
    assembleRequest(p, { width: 1920, height: 1080, sources: assembleSources(p) });
}

describe("board records as stored (fault: an element that was not a record took the project down)", () => {
    // Each row breaks one field; the value read back, and the note the user reads.
    const ROWS: [string, (d: Doc) => void, (p: Doc) => unknown, string, unknown][] = [
        [
            'elements: "x"',
            (d) => (board(d).elements = "x"),
            (p) => board(p).elements,
            "Scene 1: board elements.",
            undefined,
        ],
        [
            "elements: 5",
            (d) => (board(d).elements = 5),
            (p) => board(p).elements,
            "Scene 1: board elements.",
            undefined,
        ],
        [
            "elements: {}",
            (d) => (board(d).elements = {}),
            (p) => board(p).elements,
            "Scene 1: board elements.",
            undefined,
        ],
        [
            "elements: [5, null]",
            (d) => (board(d).elements = [5, null]),
            (p) => board(p).elements,
            "Scene 1: board elements.",
            [],
        ],
        [
            'elements: [[], "e", true]',
            (d) => (board(d).elements = [[], "e", true, element]),
            (p) => board(p).elements.length,
            "Scene 1: board elements.",
            1,
        ],
        [
            "element kind: 5",
            (d) => (board(d).elements = [{ kind: 5 }]),
            (p) => board(p).elements,
            "Scene 1: board elements.",
            [],
        ],
        ["element without a kind", (d) => delete el(d).kind, (p) => board(p).elements, "Scene 1: board elements.", []],
        [
            'element kind: "hologram"',
            (d) => (board(d).elements = [{ ...element, kind: "hologram" }, element]),
            (p) => board(p).elements,
            "Scene 1: board elements.",
            [element],
        ],
        [
            'element kind: ""',
            (d) => (board(d).elements = [element, { ...element, kind: "" }]),
            (p) => board(p).elements,
            "Scene 1: board elements.",
            [element],
        ],
        ['element page: "2"', (d) => (el(d).page = "2"), (p) => el(p).page, "Scene 1: board elements page.", 1],
        ["element page: 0", (d) => (el(d).page = 0), (p) => el(p).page, "Scene 1: board elements page.", 1],
        ["element page: 1e9", (d) => (el(d).page = 1e9), (p) => el(p).page, "Scene 1: board elements page.", 1],
        ["element slot: 5", (d) => (el(d).slot = 5), (p) => el(p).slot, "Scene 1: board elements slot.", "center"],
        ["element at: null", (d) => (el(d).at = null), (p) => el(p).at, "Scene 1: board elements at.", 0],
        ['element draw: "2"', (d) => (el(d).draw = "2"), (p) => el(p).draw, "Scene 1: board elements draw.", 1.5],
        ["element draw: -1", (d) => (el(d).draw = -1), (p) => el(p).draw, "Scene 1: board elements draw.", 1.5],
        [
            "element colourDur: {}",
            (d) => (el(d).colourDur = {}),
            (p) => el(p).colourDur,
            "Scene 1: board elements colour dur.",
            0,
        ],
        ["element text: 5", (d) => (el(d).text = 5), (p) => el(p).text, "Scene 1: board elements text.", undefined],
        [
            "element emphasis: []",
            (d) => (el(d).emphasis = []),
            (p) => el(p).emphasis,
            "Scene 1: board elements emphasis.",
            undefined,
        ],
        ["element note: 5", (d) => (el(d).note = 5), (p) => el(p).note, "Scene 1: board elements note.", undefined],
        ["element enter: 5", (d) => (el(d).enter = 5), (p) => el(p).enter, "Scene 1: board elements enter.", undefined],
        [
            'element picture: 5, frameMs: "x"',
            (d) => (board(d).elements = [{ ...element, kind: "picture", picture: 5, frameMs: "x" }]),
            (p) => [el(p).picture, el(p).frameMs],
            "Scene 1: board elements picture, board elements frame ms.",
            [undefined, undefined],
        ],
        [
            "element recipe: 5",
            (d) => (el(d).recipe = 5),
            (p) => el(p).recipe,
            "Scene 1: board elements recipe.",
            undefined,
        ],
        [
            'element order: "o"',
            (d) => (el(d).order = "o"),
            (p) => el(p).order,
            "Scene 1: board elements order.",
            undefined,
        ],
        [
            'element order points: [[0.5], null, "p", [0.1, 0.2]]',
            (d) => (el(d).order = { first: [[0.5], null, "p", [0.1, 0.2]], last: 5 }),
            (p) => el(p).order,
            "Scene 1: board elements order first, board elements order last.",
            { first: [[0.1, 0.2]] },
        ],
        ["element icon: 5", (d) => (el(d).icon = 5), (p) => el(p).icon, "Scene 1: board elements icon.", undefined],
        [
            "element shape: {}",
            (d) => (el(d).shape = {}),
            (p) => el(p).shape,
            "Scene 1: board elements shape.",
            undefined,
        ],
        [
            'element chart: "c"',
            (d) => (el(d).chart = "c"),
            (p) => el(p).chart,
            "Scene 1: board elements chart.",
            undefined,
        ],
        [
            "element chart points: [null, 5]",
            (d) =>
                (board(d).elements = [
                    { ...element, kind: "chart", chart: { points: [null, 5, { label: 1, value: 3 }] } },
                ]),
            (p) => el(p).chart.points,
            "Scene 1: board elements chart points label, board elements chart points.",
            [{ label: "", value: 3 }],
        ],
        ['board band: "b"', (d) => (board(d).band = "b"), (p) => board(p).band, "Scene 1: board band.", undefined],
        [
            'board host share: "x"',
            (d) => (board(d).host = { edge: 5, share: "x" }),
            (p) => board(p).host,
            "Scene 1: board host.",
            undefined,
        ],
        ['board on: "yes"', (d) => (board(d).on = "yes"), (p) => board(p).on, "Scene 1: board on.", false],
        [
            "wb fields of the wrong type",
            (d) =>
                Object.assign(wb(d), {
                    page: "2",
                    slot: 5,
                    shift: "x",
                    wait: {},
                    drawTime: null,
                    enter: 7,
                    recipe: [],
                    shape: 5,
                    share: "yes",
                }),
            (p) => wb(p),
            "Scene 2, shot 1: wb page, wb slot, wb shift, wb wait, wb draw time, wb enter, wb recipe, wb shape, wb share.",
            { kind: "text", text: "The river rose" },
        ],
        [
            'wb order: {first: "x"}',
            (d) =>
                (wb(d).order = {
                    first: "x",
                    reverse: [
                        [2, 0.5, 1],
                        [0.3, 0.4],
                    ],
                }),
            (p) => wb(p).order,
            "Scene 2, shot 1: wb order first, wb order reverse.",
            { reverse: [[0.3, 0.4]] },
        ],
        ["wb order: 5", (d) => (wb(d).order = 5), (p) => wb(p).order, "Scene 2, shot 1: wb order.", undefined],
        [
            'boardClip: "c"',
            (d) => (d.scenes[0].boardClip = "c"),
            (p) => p.scenes[0].boardClip,
            "Scene 1: board clip.",
            undefined,
        ],
        [
            "boardClip videos: [5, {path: 5}]",
            (d) =>
                (d.scenes[0].boardClip = {
                    path: "/b.mp4",
                    key: "k",
                    sound: 5,
                    videos: [
                        5,
                        { path: 5 },
                        { path: "/v.mp4", sourceInMs: 0, startMs: 0, endMs: 900, x: 0, y: 0, w: 8, h: 8 },
                    ],
                }),
            (p) => p.scenes[0].boardClip,
            "Scene 1: board clip sound, board clip videos.",
            {
                path: "/b.mp4",
                key: "k",
                videos: [{ path: "/v.mp4", sourceInMs: 0, startMs: 0, endMs: 900, x: 0, y: 0, w: 8, h: 8 }],
            },
        ],
        [
            "whiteboard settings of the wrong type",
            (d) =>
                (d.whiteboard = {
                    board: 5,
                    camera: [],
                    pullBack: "yes",
                    wobble: 1,
                    handIn: "x",
                    ownHand: "h",
                    sounds: "off",
                }),
            (p) => p.whiteboard,
            "Project: whiteboard board, whiteboard camera, whiteboard pull back, whiteboard wobble, whiteboard hand in, whiteboard own hand.",
            { sounds: "off" },
        ],
        [
            "own hand without its file",
            (d) => (d.whiteboard.ownHand = { file: 5, tipX: "x", tipY: 0.1, size: 1 }),
            (p) => p.whiteboard.ownHand,
            "Project: whiteboard own hand.",
            undefined,
        ],
    ];

    it.each(ROWS)(
        "%s is read with a note, and every board screen reads the project",
        (_name, fault, read, note, want) => {
            const doc = stored();
            fault(doc);
            const opened = openDocument(doc);
            expect(read(opened.project)).toEqual(want);
            expect(opened.notes, JSON.stringify(opened.notes)).toContain(note);
            expect(() => readEveryBoard(opened.project)).not.toThrow();
        },
    );

    it("a sound board opens without a note, its elements as they were", () => {
        const opened = openDocument(stored());
        expect(opened.notes).toEqual([]);
        expect(board(opened.project).elements).toEqual([element]);
    });
});

describe("huge boards are cut to what a board shows (fault: 100,000 elements froze the window)", () => {
    it("keeps the first 140 things of a board, given or planned from shots, and says so", () => {
        const doc = stored();
        board(doc).elements = Array.from({ length: 100_000 }, (_, i) => ({
            ...element,
            page: Math.floor(i / 7) + 1,
            at: i / 1000,
        }));
        doc.scenes[1].shots = Array.from({ length: 20_000 }, (_, i) => ({
            id: `s${i}`,
            footage: "ai-image",
            visualPrompt: "a river",
            weight: 1,
        }));
        const opened = openDocument(doc);
        expect(board(opened.project).elements).toHaveLength(140);
        expect(opened.project.scenes[1]!.shots).toHaveLength(140);
        expect(opened.notes).toEqual([
            "Scene 1: the board had 100,000 things; it draws at most 140, so the rest were left out.",
            "Scene 2: the board had 20,000 things; it draws at most 140, so the rest were left out.",
        ]);
        expect(() => readEveryBoard(opened.project)).not.toThrow();
    });

    it("leaves the shots of a scene that is not a board", () => {
        const doc = stored();
        doc.origin = "video";
        delete doc.whiteboard;
        doc.scenes[1].board = { on: false };
        doc.scenes[1].shots = Array.from({ length: 200 }, (_, i) => ({ id: `s${i}`, visualPrompt: "", weight: 1 }));
        const opened = openDocument(doc);
        expect(opened.project.scenes[1]!.shots).toHaveLength(200);
    });
});

describe("a page is cut to what it shows (fault: 140 things on one page took the window to gigabytes)", () => {
    const onPage = (page: number, n: number) =>
        Array.from({ length: n }, (_, i) => ({ ...element, id: `p${page}_${i}`, page, slot: "center" }));
    const shotsOn = (pages: (number | undefined)[]) =>
        pages.map((page, i) => ({
            id: `s${i}`,
            footage: "ai-image",
            visualPrompt: "a river",
            weight: 1,
            wb: page === undefined ? { kind: "text" } : { kind: "text", page },
        }));

    it.each([
        [
            "140 things on page 1",
            (d: Doc) => (board(d).elements = onPage(1, 140)),
            (p: Doc) => board(p).elements.map((e: Doc) => e.id),
            onPage(1, 19).map((e) => e.id),
            ["Scene 1: the board's page 1 had 140 things; it shows at most 19, so the rest were left out."],
        ],
        [
            "25 things on page 3 among pages that fit",
            (d: Doc) => (board(d).elements = [...onPage(1, 19), ...onPage(3, 25), ...onPage(2, 7)]),
            (p: Doc) => board(p).elements.map((e: Doc) => e.id),
            [...onPage(1, 19), ...onPage(3, 19), ...onPage(2, 7)].map((e) => e.id),
            ["Scene 1: the board's page 3 had 25 things; it shows at most 19, so the rest were left out."],
        ],
        [
            "shots that ask for page 1.2 and page 1",
            (d: Doc) => (d.scenes[1].shots = shotsOn([...Array<number>(12).fill(1.2), ...Array<number>(12).fill(1)])),
            (p: Doc) => p.scenes[1].shots.length,
            19,
            ["Scene 2: the board's page 1 had 24 things; it shows at most 19, so the rest were left out."],
        ],
        [
            "shots the plan places, with a few on a page of their own",
            (d: Doc) => (d.scenes[1].shots = shotsOn([...Array<undefined>(60).fill(undefined), 4, 4, 4])),
            (p: Doc) => p.scenes[1].shots.length,
            63,
            [],
        ],
    ])("%s: keeps what each page shows, and says so", (_name, fault, read, want, notes) => {
        const doc = stored();
        fault(doc);
        const opened = openDocument(doc);
        expect(read(opened.project)).toEqual(want);
        expect(opened.notes).toEqual(notes);
        expect(() => readEveryBoard(opened.project)).not.toThrow();
    });
});

import { describe, expect, it } from "vitest";
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { newProject, type Project, type Scene } from "../../project/document";
import { systemClock } from "../../store/clock";
import {
    doodleLanes,
    doodleTabs,
    draggedThing,
    nearestWord,
    openTab,
    zoomStep,
    type Bar,
    type DoodleTab,
} from "./doodleTimeline";

/** A board of `n` words spoken every 500 ms, with a take of its own, and two things at words 0 and 4. */
function board(id: string, n: number): Scene {
    const ws = Array.from({ length: n }, (_, i) => `w${i}`);
    return {
        id,
        index: 0,
        narration: ws.join(" "),
        visualPrompt: "",
        board: { on: true },
        audio: { path: `${id}.wav`, durationMs: n * 500 },
        words: ws.map((word, i) => ({ word, startMs: i * 500, endMs: i * 500 + 400 })),
        shots: [
            { id: `${id}a`, footage: "ai-image", visualPrompt: "a ship", weight: 1, fromWord: 0 },
            {
                id: `${id}b`,
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                fromWord: 4,
                wb: { kind: "text", text: "w4 w5" },
            },
        ],
    };
}

const item = (id: string, at: number, draw: number, colourDur: number, extra: Partial<BoardItem> = {}): BoardItem => ({
    id,
    kind: "picture",
    page: 1,
    slot: "hero",
    at,
    draw,
    colourDur,
    ...extra,
});

/** Each board's plan: its picture, its note drawn over the picture's colouring, an added note, and a placed text. */
const itemsOf = (s: Scene): BoardItem[] => [
    item(`${s.id}a`, 0.3, 2, 1),
    item(`${s.id}b`, 2, 1, 0, { kind: "text", text: "w4 w5" }),
    item(`${s.id}a~note`, 3.2, 0.5, 0, { kind: "text", text: "ship", note: true }),
    item(`${s.id}c`, 4, 0.9, 0, { kind: "text", text: "end", enter: "pop" }),
];

function video(extra: Partial<Project> = {}): Project {
    const p = newProject(systemClock);
    return { ...p, scenes: [board("b1", 10), board("b2", 12)], whiteboard: { sounds: "subtle" }, ...extra };
}

const spans = (bars: readonly Bar[]) => bars.map((b) => [b.startMs, b.endMs]);

describe("the doodle timeline's lanes", () => {
    it("lays the boards one after another with their voice, things and pen", () => {
        const lanes = doodleLanes(video(), itemsOf);
        expect(lanes.totalMs).toBe(11_000);
        expect(lanes.boards.map((b) => [b.label, b.startMs, b.endMs])).toEqual([
            ["Board 1", 0, 5000],
            ["Board 2", 5000, 11_000],
        ]);
        expect(spans(lanes.voice)).toEqual([
            [0, 5000],
            [5000, 11_000],
        ]);
        // Every thing from its start for its drawing and colouring; only the user's things can be dragged.
        expect(lanes.drawn.filter((b) => b.sceneId === "b2").map((b) => [b.startMs, b.endMs, b.shotId])).toEqual([
            [5300, 8300, "b2a"],
            [7000, 8000, "b2b"],
            [8200, 8700, undefined],
            [9000, 9900, "b2c"],
        ]);
        // The pen draws while things are drawn (not coloured, not placed), overlapping spans joined.
        expect(spans(lanes.pen)).toEqual([
            [300, 3000],
            [3200, 3700],
            [5300, 8000],
            [8200, 8700],
        ]);
        expect(lanes.music).toEqual([]);
        expect(lanes.captions!.filter((b) => b.sceneId === "b1").map((b) => [b.startMs, b.endMs, b.label])).toEqual([
            [0, 1900, "w0 w1 w2 w3"],
            [2000, 3900, "w4 w5 w6 w7"],
            [4000, 4900, "w8 w9"],
        ]);
    });

    it.each([
        ["captions off", { caption: { ...newProject(systemClock).caption, enabled: false } }, "captions", undefined],
        ["no drawing sound", { whiteboard: { sounds: "off" } }, "pen", []],
        [
            "a music track",
            { music: { enabled: true, path: "/m/calm.mp3", name: "Calm", volume: 0.2, duck: 0.7 } },
            "music",
            [{ key: "music", sceneId: "", startMs: 0, endMs: 11_000, label: "Calm" }],
        ],
    ] as const)("%s", (_, extra, lane, want) => {
        expect(doodleLanes(video(extra as Partial<Project>), itemsOf)[lane]).toEqual(want);
    });
});

describe("zooming and dragging", () => {
    it.each([
        [1, true, 1.5],
        [1, false, 1],
        [10, true, 12],
        [12, false, 8],
    ])("zoom %f closer %s gives %f", (zoom, closer, want) => expect(zoomStep(zoom, closer)).toBeCloseTo(want, 9));

    it.each([
        [-100, 0],
        [1240, 2],
        [1260, 3],
        [99_999, 9],
    ])("the word nearest %i ms is %i", (ms, want) => expect(nearestWord(board("b", 10), ms)).toBe(want));

    // The note of board 2 starts at word 4 (7000 ms on the video); 0.1 px per ms.
    const p = video();
    const note = doodleLanes(p, itemsOf).drawn.find((b) => b.shotId === "b2b")!;
    it.each([
        ["a drag of 4 px is a click, not a move", 4, undefined],
        ["a drag of 50 px lands on the word 500 ms later", 50, 5],
        ["a drag far back stops after the thing before", -500, 1],
        ["a drag past the board's end stops at its last word", 1000, 11],
    ])("%s", (_, dx, word) => {
        const out = draggedThing(p, note, dx, 0.1);
        if (word === undefined) expect(out).toBeUndefined();
        else expect(out!.shots!.find((k) => k.id === "b2b")!.fromWord).toBe(word);
    });

    it("never drags a note the plan wrote by itself", () => {
        const added = doodleLanes(p, itemsOf).drawn.find((b) => b.key === "b2/b2a~note")!;
        expect(draggedThing(p, added, 50, 0.1)).toBeUndefined();
    });
});

describe("the side tabs of the doodle timeline", () => {
    it.each([
        ["no thing selected: the video's four", undefined, ["Captions", "Music", "Sound", "Board"]],
        ["a selected thing adds its own, last", "Picture", ["Captions", "Music", "Sound", "Board", "Picture"]],
    ])("%s", (_why, thing, labels) => {
        expect(doodleTabs(thing).map(([, label]) => label)).toEqual(labels);
        expect(doodleTabs(thing).map(([id]) => id)).toEqual(
            thing ? ["captions", "music", "sound", "board", "thing"] : ["captions", "music", "sound", "board"],
        );
    });

    it.each<[string, DoodleTab, boolean, DoodleTab]>([
        ["a video tab stays open", "music", false, "music"],
        ["a video tab stays open with a thing selected", "sound", true, "sound"],
        ["the thing's tab while it is selected", "thing", true, "thing"],
        ["the thing's tab falls back to Board once nothing is selected", "thing", false, "board"],
    ])("%s", (_why, chosen, selected, want) => {
        expect(openTab(chosen, selected)).toBe(want);
    });
});

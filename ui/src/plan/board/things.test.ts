import { describe, expect, it } from "vitest";
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { newProject, type Project, type Shot } from "../../project/document";
import { systemClock } from "../../store/clock";
import { stageByItself } from "./doodle";
import { boardEditsOpen, boardPages, runSeconds, runText, thingWarning, typedNumber } from "./things";

const item = (id: string, page: number, at: number, extra: Partial<BoardItem> = {}): BoardItem => ({
    id,
    kind: "picture",
    page,
    slot: "hero",
    at,
    draw: 1,
    colourDur: 0,
    ...extra,
});

// Two pages: a picture with its added note, then a text; page 2 turns at 6 s; the board lasts 10 s.
const ITEMS = [
    item("k1", 1, 0.3),
    item("k1~note", 1, 2.1, { kind: "text", slot: "caption", note: true, text: "wheat farms" }),
    item("k2", 1, 3, { kind: "shape", slot: "caption", shape: "arrow" }),
    item("k3", 2, 6, { kind: "icon", slot: "center", icon: "house" }),
];

describe("the things of one board", () => {
    it("lays them out page by page, the plan's own notes not selectable", () => {
        expect(boardPages(ITEMS)).toEqual([
            {
                page: 1,
                things: [
                    { id: "k1", kind: "picture", slot: "hero", label: "", selectable: true },
                    { id: "k1~note", kind: "text", slot: "caption", label: "wheat farms", selectable: false },
                    { id: "k2", kind: "shape", slot: "caption", label: "arrow", selectable: true },
                ],
            },
            { page: 2, things: [{ id: "k3", kind: "icon", slot: "center", label: "house", selectable: true }] },
        ]);
    });

    it("does not offer a thing given on the board without an id (no shot of the board) for editing", () => {
        const given = { ...item("", 1, 0.3, { kind: "shape", shape: "box" }), id: undefined as unknown as string };
        expect(boardPages([given])[0]!.things[0]!.selectable).toBe(false);
    });

    it.each([
        ["the first thing stays until the page turns", "k1", 5.7],
        ["a later thing on the same page too", "k2", 3],
        ["the last page's thing to the end of the board", "k3", 4],
        ["a thing the plan does not draw", "gone", undefined],
    ])("%s", (_, id, want) => {
        const s = runSeconds(ITEMS, id, 10_000);
        if (want === undefined) expect(s).toBeUndefined();
        else expect(s).toBeCloseTo(want, 6);
    });

    it("says the run time to a tenth of a second", () => expect(runText(5.66)).toBe("Runs about 5.7 s on this board."));
});

describe("the warning of a thing", () => {
    const NARRATION = "In 1900 the town had 40 houses along the river.";
    const shot = (wb: Record<string, unknown>): Shot => ({
        id: "k",
        footage: "ai-image",
        visualPrompt: "",
        weight: 1,
        wb,
    });
    it.each([
        [{ kind: "text", text: "40 houses" }, undefined],
        [{ kind: "text", text: "400 houses" }, `"400" isn't a figure said on this board. It will be left off.`],
        [{ kind: "text", text: "houses along the" }, `"houses along the" breaks off mid-phrase. It will be left off.`],
        [
            { kind: "text", text: "55 houses along the" },
            `"55" isn't a figure said on this board. "55 houses along the" breaks off mid-phrase. It will be left off.`,
        ],
        [{ kind: "icon", icon: "house" }, undefined],
        [{ kind: "icon", icon: "castle-of-glass" }, `"castle-of-glass" isn't in the icon set. It will be left off.`],
        [{ kind: "picture", text: "houses along the" }, undefined],
    ])("%j", (wb, want) => expect(thingWarning(shot(wb), NARRATION)).toBe(want));
});

describe("what the video allows and becomes", () => {
    it.each([
        ["plan", "text", true],
        ["plan", "voiceover", false],
        ["making", "text", false],
        ["ready", undefined, false],
    ] as const)("stage %s from %s: edits open %s", (stage, source, want) =>
        expect(boardEditsOpen({ whiteboardStage: stage, scriptSource: source })).toBe(want),
    );

    const video = (stage: Project["whiteboardStage"], boards = 2): Project => ({
        ...newProject(systemClock),
        whiteboardStage: stage,
        scenes: Array.from({ length: boards }, (_, i) => ({
            id: `b${i}`,
            index: i,
            narration: "Words.",
            visualPrompt: "",
        })),
    });
    it.each([
        ["planned and every board drawn", video("plan"), true, false, "ready"],
        ["filling and every board drawn", video("making"), true, false, "ready"],
        ["a board still to draw", video("making"), false, false, undefined],
        ["something still running", video("making"), true, true, undefined],
        ["already ready", video("ready"), true, false, undefined],
        ["still in the voice stage", video("voice"), true, false, undefined],
        ["no boards at all", video("plan", 0), true, false, undefined],
    ])("%s", (_, p, allDrawn, busy, want) => expect(stageByItself(p, allDrawn, busy)).toBe(want));
});

describe("numbers typed into a thing's editor", () => {
    it.each([
        ["2.5", 2.5],
        ["0.1", 0.4],
        ["30", 12],
        ["", undefined],
        ["  ", undefined],
        ["abc", undefined],
    ])("draw time %j gives %s", (text, want) => expect(typedNumber(text, 0.4, 12)).toBe(want));
});

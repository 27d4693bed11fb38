import { describe, expect, it } from "vitest";
import { narrationMarks } from "./narrationMarks";

const NARRATION = "Boats left at dawn. A storm rolled in fast.";
const marked = (shots: { fromWord?: number }[]) =>
    narrationMarks(NARRATION, shots)?.map((m) => `${m.starts ? `[${m.shot + 1}]` : ""}${m.word}/${m.shot + 1}`);

describe("the shots' word marks on the narration", () => {
    it.each([
        [
            "each word under its shot, numbered where the cut lands",
            [{ fromWord: 0 }, { fromWord: 4 }],
            ["[1]Boats/1", "left/1", "at/1", "dawn./1", "[2]A/2", "storm/2", "rolled/2", "in/2", "fast./2"],
        ],
        [
            "words before the first cut under no shot",
            [{ fromWord: 2 }, { fromWord: 6 }],
            ["Boats/0", "left/0", "[1]at/1", "dawn./1", "A/1", "storm/1", "[2]rolled/2", "in/2", "fast./2"],
        ],
        [
            "two cuts on one word: the later shot holds it",
            [{ fromWord: 0 }, { fromWord: 3 }, { fromWord: 3 }],
            ["[1]Boats/1", "left/1", "at/1", "[3]dawn./3", "A/3", "storm/3", "rolled/3", "in/3", "fast./3"],
        ],
        ["one shot", [{ fromWord: 0 }], undefined],
        ["a shot without its word", [{ fromWord: 0 }, {}], undefined],
    ])("%s", (_, shots, expected) => {
        expect(marked(shots)).toEqual(expected);
    });
});

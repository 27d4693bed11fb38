import { describe, expect, it } from "vitest";
import { numberProblems, sortByNumber } from "./pictureOrder";

const items = (...labels: string[]) => labels.map((label) => ({ label }));
const labels = (list: { label: string }[]) => list.map((i) => i.label);

describe("order by number", () => {
    it.each([
        ["2 before 10", ["10.jpg", "2.jpg", "1.jpg"], ["1.jpg", "2.jpg", "10.jpg"]],
        [
            "unnumbered last, in natural order",
            ["b10.png", "03.jpg", "B2.png", "01.jpg"],
            ["01.jpg", "03.jpg", "B2.png", "b10.png"],
        ],
        ["equal numbers by label", ["2_b.jpg", "02_a.jpg"], ["02_a.jpg", "2_b.jpg"]],
        ["a number after spaces is not a number", [" 1.jpg", "5.jpg"], ["5.jpg", " 1.jpg"]],
    ])("%s", (_, given, sorted) => {
        expect(labels(sortByNumber(items(...given)))).toEqual(sorted);
    });
});

describe("number problems", () => {
    it.each([
        ["all in order", ["01.jpg", "02.jpg"], false, []],
        [
            "a number used twice and gaps",
            ["1.jpg", "01_b.jpg", "4.jpg"],
            false,
            [
                "Number 1 is used twice: 01_b.jpg and 1.jpg. Check which one comes first.",
                "No picture numbered 2 and 3. Is one missing?",
            ],
        ],
        [
            "no numbers at all",
            ["a.jpg", "b.jpg"],
            false,
            [
                "None of these file names starts with a number, so they are in alphabetical order. Drag them into the order you want, or name them 01.jpg, 02.jpg…",
            ],
        ],
        [
            "one unnumbered",
            ["1.jpg", "x.jpg"],
            false,
            [
                "1 file has no number and went to the end: x.jpg. Name them like 01.jpg, 02.jpg, or drag them into place.",
            ],
        ],
        [
            "four unnumbered",
            ["1.jpg", "a.jpg", "b.jpg", "c.jpg", "d.jpg"],
            false,
            [
                "4 files have no number and went to the end: a.jpg, b.jpg, c.jpg…. Name them like 01.jpg, 02.jpg, or drag them into place.",
            ],
        ],
        ["nothing once ordered by hand", ["1.jpg", "1.png", "x.jpg"], true, []],
    ])("%s", (_, given, edited, expected) => {
        expect(numberProblems(items(...given), edited)).toEqual(expected);
    });

    it("lists at most ten missing numbers", () => {
        const [line] = numberProblems(items("1.jpg", "100.jpg"), false);
        expect(line).toBe("No picture numbered 2, 3, 4, 5, 6, 7, 8, 9, 10 and 11. Is one missing?");
    });
});

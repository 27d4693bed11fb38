import { describe, expect, it } from "vitest";
import { numbersInText, sameNumber } from "./numbers";
import { numbersIn } from "./spoken";

describe("numbersInText", () => {
    it.each([
        ["It cost 1,200 dollars", [1200]],
        ["two and a half million", [2]],
        ["a billion", [1, 1e9]],
        ["a hundred", [1, 100]],
        ["2.5 million", [2.5, 2.5e6]],
        ["twenty one people", [21]],
        ["twenty-five", [25]],
        ["twenty and one", [20, 1]],
        ["2 thousand million", [2, 2000, 2e9]],
        ["$2bn and 5k", [2, 2e9, 5, 5000]],
        ["1,200,000 and 10,20", [1200000, 10, 20]],
        ["nothing here at all", []],
        ["a lot of million", []],
    ])("%s", (text, expected) => {
        expect(numbersInText(text)).toEqual(expected);
    });

    it("is the reader behind data-shot timing", () => {
        expect(numbersIn(["a", "billion"])).toEqual([1, 1e9]);
        expect(numbersIn(["2.5", "million"])).toEqual([2.5, 2.5e6]);
    });
});

describe("sameNumber", () => {
    it.each([
        [0.1 + 0.2, 0.3, true],
        [1e-10, 0, true],
        [0.5, 0, false],
        [1e9 + 0.5, 1e9, true],
        [1e9 + 2, 1e9, false],
        // the tolerance scales with the second number
        [1e12, 1e12 + 500, true],
    ])("%s and %s", (a, b, same) => {
        expect(sameNumber(a, b)).toBe(same);
    });
});

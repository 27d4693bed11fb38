import { describe, expect, it } from "vitest";
import { decimalsOf, figureText, formatNumber, rangeShare, readFigure, readRank, sharesOfSum } from "./numbers";

describe("formatNumber", () => {
    it.each([
        [1250000, 0, true, "$", "", "$1,250,000"],
        [999.5, 0, true, "", "", "1,000"],
        [2.5, 0, false, "", "", "3"],
        [1234.5, 2, true, "", "%", "1,234.50" + "%"],
        [1.005, 2, false, "", "", "1.01"],
        [-1234, 0, true, "", "", "-1,234"],
        [-0.001, 0, true, "", "", "0"],
        [12000, 0, false, "", "k", "12000k"],
    ])("%s with %s decimals -> %s", (value, decimals, grouped, prefix, suffix, expected) => {
        expect(formatNumber(value, decimals, grouped, prefix, suffix)).toBe(expected);
    });

    it.each([
        [7, 0],
        [3.5, 1],
        [0.25, 2],
        [3.14159, 2],
        [1e-7, 2],
    ])("decimals of %s: %s", (value, decimals) => {
        expect(decimalsOf(value)).toBe(decimals);
    });
});

describe("readFigure", () => {
    it.each([
        ["$1,250,000 raised", { value: 1250000, decimals: 0, grouped: true, prefix: "$", suffix: "", rest: "raised" }],
        ["45% of voters", { value: 45, decimals: 0, grouped: false, prefix: "", suffix: "%", rest: "of voters" }],
        ["3.5bn users", { value: 3.5, decimals: 1, grouped: false, prefix: "", suffix: "bn", rest: "users" }],
        ["12000 years", { value: 12000, decimals: 0, grouped: true, prefix: "", suffix: "", rest: "years" }],
        ["100+", { value: 100, decimals: 0, grouped: false, prefix: "", suffix: "+", rest: "" }],
        ["10× faster", { value: 10, decimals: 0, grouped: false, prefix: "", suffix: "×", rest: "faster" }],
    ])("%s", (text, figure) => {
        expect(readFigure(text)).toEqual(figure);
    });

    it.each(["Seven wonders", "1,25 million", "12abc units", "$ 5", ""])("%s is no figure", (text) => {
        expect(readFigure(text)).toBeNull();
    });

    it("counts from $0 to $1,250,000 keeping the thousands separators", () => {
        const figure = readFigure("$1,250,000 raised")!;
        expect(figureText(figure, 0)).toBe("$0");
        const steps = [0.02, 0.1, 0.5, 0.9].map((p) => figureText(figure, p));
        for (const text of steps) expect(text).toMatch(/^\$\d{1,3}(,\d{3})*$/);
        expect(steps[1]).toBe("$338,750");
        expect(figureText(figure, 1)).toBe("$1,250,000");
    });

    it("keeps the figure's decimals while counting", () => {
        const figure = readFigure("2.50% growth")!;
        expect(figureText(figure, 0)).toBe("0.00%");
        expect(figureText(figure, 1)).toBe("2.50%");
    });
});

describe("readRank", () => {
    it.each([
        ["7 Wonders", "#7", "Wonders"],
        ["#1: The Nile", "#1", "The Nile"],
        ["No. 3 - Rome", "#3", "Rome"],
        ["number 12) Jupiter", "#12", "Jupiter"],
        ["2. Mars", "#2", "Mars"],
    ])("%s -> %s %s", (text, badge, title) => {
        expect(readRank(text)).toMatchObject({ badge, title });
    });

    it.each(["Wonders", "1000 Wonders", "7", "7-Eleven stores"])("%s is no ranked title", (text) => {
        expect(readRank(text)).toBeNull();
    });
});

describe("shares and ranges of values near the largest number (fault: a sum beyond it shared nothing)", () => {
    it.each([
        [
            [5, 15],
            [0.25, 0.75],
        ],
        [
            [1e308, 1e308],
            [0.5, 0.5],
        ],
        [
            [1.5e308, 0.5e308, 0],
            [0.75, 0.25, 0],
        ],
        [
            [1.7e308, 1.7e308, -1.7e308, 1.7e308],
            [0.5, 0.5, -0.5, 0.5],
        ],
        [[-1e308, -1e308], undefined],
        [[0, 0], undefined],
    ])("shares of %j: %j", (values, shares) => {
        expect(sharesOfSum(values)).toEqual(shares);
    });

    it.each([
        [5, 0, 20, 0.25],
        [0, -1e308, 1e308, 0.5],
        [1e308, -1.7e308, 1.7e308, 2.7 / 3.4],
        [-1.7e308, -1.7e308, 1.7e308, 0],
    ])("%d between %d and %d: %d", (value, lo, hi, share) => {
        expect(rangeShare(value, lo, hi)).toBeCloseTo(share, 12);
    });
});

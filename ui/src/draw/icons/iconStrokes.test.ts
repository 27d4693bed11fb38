import { describe, expect, it } from "vitest";
import { ICON_SHAPES } from "./iconShapes";
import { elementLength, elementReveal, revealDash, UNMEASURED_PATH_LENGTH } from "./iconStrokes";
import type { IconElement } from "./iconTypes";

describe("element lengths", () => {
    it.each<[IconElement, number]>([
        [["circle", { cx: "12", cy: "12", r: "10" }], 20 * Math.PI],
        [["ellipse", { cx: "12", cy: "12", rx: "5", ry: "5" }], 10 * Math.PI],
        [["line", { x1: "2", y1: "2", x2: "5", y2: "6" }], 5],
        [["rect", { x: "2", y: "4", width: "20", height: "16", rx: "2" }], 72],
        [["polyline", { points: "2 2, 5 6 8 2" }], 10],
        [["polygon", { points: "0,0 3,0 3,4" }], 12],
        [["path", { d: "M0 0h10" }], UNMEASURED_PATH_LENGTH],
    ])("%j", (element, length) => {
        expect(elementLength(element)).toBeCloseTo(length, 9);
    });

    it("uses the measured path length when there is one", () => {
        expect(elementLength(["path", { d: "M0 0h10" }], () => 10)).toBe(10);
        expect(elementLength(["path", { d: "M0 0h10" }], () => 0)).toBe(UNMEASURED_PATH_LENGTH);
    });

    it("measures every element of the table (a dot is a line of length 0, still shown by the dash's extra unit)", () => {
        const lengths = Object.values(ICON_SHAPES).flatMap((elements) =>
            elements.map((e) => elementLength(e, () => 1)),
        );
        expect(lengths.every((length) => Number.isFinite(length) && length >= 0)).toBe(true);
    });
});

describe("element reveal", () => {
    it("draws a single element over the whole progress", () => {
        expect([0, 0.5, 1].map((p) => elementReveal(0, 1, p))).toEqual([0, 0.5, 1]);
    });

    it("starts elements one after another and ends the last at full progress", () => {
        const n = 5;
        const window = 2.2 / 6.2;
        expect(elementReveal(0, n, window)).toBe(1);
        expect(elementReveal(1, n, (0.99 * (1 - window)) / 4)).toBe(0);
        expect(elementReveal(n - 1, n, 1 - window)).toBe(0);
        expect(elementReveal(n - 1, n, 1)).toBe(1);
        for (let i = 1; i < n; i++) expect(elementReveal(i, n, 0.4)).toBeLessThanOrEqual(elementReveal(i - 1, n, 0.4));
    });

    it("dashes one unit past the length so a full stroke shows no gap", () => {
        expect(revealDash(30, 1)).toEqual([31, 31]);
        expect(revealDash(30, 0)).toEqual([0, 31]);
    });
});

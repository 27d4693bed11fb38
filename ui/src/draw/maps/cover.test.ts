import { describe, expect, it } from "vitest";
import { type Rect, coversCanvas } from "./cover";

describe("pictures covering a canvas", () => {
    // A 100 × 50 canvas.
    it.each<[string, Rect[], boolean]>([
        ["one picture past every edge", [[-3.2, -0.5, 110, 51]], true],
        // Rounded to single precision, an edge exactly on a pixel's edge may land a little inside it.
        ["edges exactly on the canvas's edges", [[0, 0, 100, 50]], false],
        ["edges a hair past the canvas's edges", [[-0.02, -0.02, 100.04, 50.04]], true],
        // The first column is only partly covered: what lies under it shows through a little.
        ["a fraction of a pixel short on the left", [[0.3, -1, 101, 52]], false],
        ["a sliver short at the bottom", [[-1, -1, 102, 50.9]], false],
        ["nothing", [], false],
        [
            "two halves meeting on a pixel edge",
            [
                [-1, -1, 51, 52],
                [50, -1, 51, 52],
            ],
            false,
        ],
        // Neither half covers the pixel column they meet in.
        [
            "two halves meeting inside a pixel",
            [
                [-1, -1, 51.5, 52],
                [50.5, -1, 51, 52],
            ],
            false,
        ],
        [
            "two halves overlapping by more than a pixel",
            [
                [-1, -1, 52.2, 52],
                [50.5, -1, 51, 52],
            ],
            true,
        ],
        // A grid of four, overlapping by more than a pixel each way.
        [
            "four quarters",
            [
                [-1, -1, 52.5, 27.5],
                [50.5, -1, 51, 27.5],
                [-1, 25.5, 52.5, 26],
                [50.5, 25.5, 51, 26],
            ],
            true,
        ],
        [
            "four quarters, one missing",
            [
                [-1, -1, 52.5, 27.5],
                [50.5, -1, 51, 27.5],
                [-1, 25.5, 52.5, 26],
            ],
            false,
        ],
        [
            "a hole between two rows",
            [
                [-1, -1, 102, 20],
                [-1, 22, 102, 30],
            ],
            false,
        ],
    ])("%s: %s", (_, rects, covered) => {
        expect(coversCanvas(rects, 100, 50)).toBe(covered);
    });
});

import { describe, expect, it } from "vitest";
import { dragBegins, dropSlot, edgeScroll, moveItem, slotPosition, type Box } from "./tileDrag";

/** Tiles 100 × 40 with 10 px gaps, `perRow` to a row, from (0, 0). */
const grid = (count: number, perRow: number): Box[] =>
    Array.from({ length: count }, (_, i) => {
        const left = (i % perRow) * 110;
        const top = Math.floor(i / perRow) * 50;
        return { left, top, right: left + 100, bottom: top + 40 };
    });

describe("a press becomes a drag after 6 px", () => {
    it.each([
        [{ x: 5, y: 0 }, false],
        [{ x: 3, y: 4 }, false],
        [{ x: 0, y: -6 }, true],
        [{ x: 5, y: 4 }, true],
    ])("moved to %o → %s", (at, drag) => {
        expect(dragBegins({ x: 0, y: 0 }, at)).toBe(drag);
    });
});

describe("moving an item", () => {
    const list = ["a", "b", "c", "d"];
    it.each([
        ["later", 0, 2, ["b", "c", "a", "d"]],
        ["earlier", 3, 1, ["a", "d", "b", "c"]],
        ["past the end stays last", 1, 9, ["a", "c", "d", "b"]],
        ["before the start goes first", 2, -3, ["c", "a", "b", "d"]],
        ["a fractional position rounds", 0, 1.6, ["b", "c", "a", "d"]],
    ])("%s", (_, from, to, want) => {
        expect(moveItem(list, from, to)).toEqual(want);
    });

    it.each([
        ["to its own place", 1, 1],
        ["to a position that is not a number", 1, NaN],
        ["from outside the list", 7, 0],
    ])("nothing moves %s", (_, from, to) => {
        expect(moveItem(list, from, to)).toBe(list);
    });
});

describe("the gap a tile is dropped into", () => {
    // Rows of three: 0 1 2 / 3 4 5 / 6.
    const tiles = grid(7, 3);
    it.each([
        ["left half of the first tile", { x: 20, y: 20 }, 0],
        ["right half of the first tile", { x: 80, y: 20 }, 1],
        ["right of a full row's last tile", { x: 400, y: 20 }, 3],
        ["the gap between rows counts to the nearer row", { x: 130, y: 46 }, 4],
        ["the short last row, past its tile", { x: 300, y: 120 }, 7],
        ["above the list → the first row", { x: 150, y: -80 }, 1],
        ["below the list → the last row", { x: 10, y: 900 }, 6],
    ])("%s", (_, at, slot) => {
        expect(dropSlot(at, tiles)).toBe(slot);
    });

    it("in a single column the height decides, wherever the pointer is across", () => {
        const column = grid(4, 1);
        for (const x of [20, 80, 300])
            expect([-50, 10, 30, 60, 115, 160, 400].map((y) => dropSlot({ x, y }, column))).toEqual([
                0, 0, 1, 1, 2, 3, 4,
            ]);
    });

    it("a last row holding one tile is still a row of the grid", () => {
        expect(dropSlot({ x: 80, y: 110 }, grid(4, 3))).toBe(4);
        expect(dropSlot({ x: 20, y: 130 }, grid(4, 3))).toBe(3);
    });

    it("an empty list takes the tile at 0", () => {
        expect(dropSlot({ x: 5, y: 5 }, [])).toBe(0);
    });

    it.each([
        ["a gap before the tile", 3, 1, 1],
        ["its own gaps leave it in place", 2, 3, 2],
        ["a gap after the tile", 1, 4, 3],
    ])("%s", (_, from, slot, position) => {
        expect(slotPosition(from, slot)).toBe(position);
    });
});

describe("the list scrolls near its edges", () => {
    const box = { top: 100, bottom: 500 };
    it.each([
        [90, -14],
        [139, -14],
        [140, 0],
        [300, 0],
        [460, 0],
        [461, 14],
        [600, 14],
    ])("pointer at %i → %i px", (y, step) => {
        expect(edgeScroll(y, box)).toBe(step);
    });
});

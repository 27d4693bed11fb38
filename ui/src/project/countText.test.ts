import { describe, expect, it } from "vitest";
import { countText } from "./countText";

describe("countText", () => {
    it.each([
        [0, "scene", undefined, "0 scenes"],
        [1, "scene", undefined, "1 scene"],
        [2, "shot", undefined, "2 shots"],
        [1, "entry", "entries", "1 entry"],
        [12, "entry", "entries", "12 entries"],
    ])("%i %s", (n, word, plural, text) => {
        expect(countText(n, word, plural)).toBe(text);
    });
});

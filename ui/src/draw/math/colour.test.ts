import { describe, expect, it } from "vitest";
import { isLight, mix, parseHex, withAlpha } from "./colour";

describe("colours", () => {
    it.each([
        ["#FFFFFF", [255, 255, 255]],
        ["0x1a2B3c", [26, 43, 60]],
        ["102030", [16, 32, 48]],
        ["#fff", [128, 128, 128]],
        ["red", [128, 128, 128]],
        ["", [128, 128, 128]],
    ])("reads %s", (text, rgb) => {
        expect(parseHex(text)).toEqual(rgb);
    });

    it.each([
        ["#000000", "#ffffff", 0.5, "#808080"],
        ["#000000", "#ffffff", 0, "#000000"],
        ["#000000", "#FFFFFF", 1, "#ffffff"],
        ["#101010", "#202020", 0.45, "#171717"],
        ["nonsense", "#000000", 0, "#808080"],
        ["#000000", "#ffffff", 1.5, "#ffffff"],
    ])("mix(%s, %s, %s) = %s", (a, b, t, expected) => {
        expect(mix(a, b, t)).toBe(expected);
    });

    it("writes alpha forms clamped to 0..1", () => {
        expect(withAlpha("#ff8000", 0.35)).toBe("rgba(255,128,0,0.35)");
        expect(withAlpha("#ff8000", 2)).toBe("rgba(255,128,0,1)");
        expect(withAlpha("#ff8000", -1)).toBe("rgba(255,128,0,0)");
    });

    it.each([
        ["#ffffff", true],
        ["#111111", false],
        ["#ffd400", true],
        ["#808080", false],
    ])("%s is light: %s", (colour, light) => {
        expect(isLight(colour)).toBe(light);
    });
});

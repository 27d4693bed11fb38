import { describe, expect, it } from "vitest";
import { parseTime, syncTime, timeFromName } from "./syncTime";

describe("typed times", () => {
    it.each([
        ["1:02:03", 3723000],
        ["75", 75000],
        [" 0:07,5 ", 7500],
        ["1:30", 90000],
        ["00:00:01,250", 1250],
        ["2.0004", 2000],
        ["1:75", undefined],
        ["1:60:00", undefined],
        ["1:2:3:4", undefined],
        ["", undefined],
        ["a:10", undefined],
        ["-5", undefined],
    ])("%j reads as %j ms", (text, ms) => {
        expect(parseTime(text)).toBe(ms);
    });
});

describe("times in file names", () => {
    it.each([
        ["02_00-07.5.jpg", 7500],
        ["04_1-02-03.mp4", 3723000],
        ["03_01-12_castle.png", 72000],
        ["05 0-30 the end.webp", 30000],
        ["7.jpg", undefined],
        ["07_castle.jpg", undefined],
        ["03_01-75.png", undefined],
        ["castle_01-12.png", undefined],
    ])("%s starts at %j", (name, ms) => {
        expect(timeFromName(name)).toBe(ms);
    });
});

describe("shown times", () => {
    it.each([
        [0, "0:00"],
        [7500, "0:07.5"],
        [72000, "1:12"],
        [3723000, "1:02:03"],
        [3599960, "1:00:00"],
    ])("%d ms shows as %s", (ms, text) => {
        expect(syncTime(ms)).toBe(text);
    });
});

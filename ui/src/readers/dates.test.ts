import { describe, expect, it } from "vitest";
import { datesInText, timelineHints } from "./dates";

describe("datesInText", () => {
    it.each([
        ["In March 1945 and again in 1946", ["March 1945", "1946"]],
        ["the 1990s were loud", ["1990s"]],
        ["On July 4, 1776 it was signed", ["July 4, 1776"]],
        ["on 4th March 1800 and March 5th", ["4th March 1800", "March 5th"]],
        ["in 999 and 2100 and 1000", ["1000"]],
        ["20 people and 3000 ships", []],
    ])("%s", (text, expected) => {
        expect(datesInText(text)).toEqual(expected);
    });
});

describe("timelineHints", () => {
    it("hints scene 1 and the next at scene 4 at the earliest", () => {
        const two = { narration: "In 1901 and 1902." };
        const hints = timelineHints([two, two, two, two, { narration: "Only 1905." }, two]);
        expect(hints).toEqual([
            "timeline: 1901, 1902",
            undefined,
            undefined,
            "timeline: 1901, 1902",
            undefined,
            undefined,
        ]);
    });

    it("keeps notes, counts a timeline note as a hint and lists four dates at most", () => {
        const many = { narration: "1801, 1802, 1803, 1804 and 1805." };
        const hints = timelineHints([{ narration: "x", note: "timeline: set" }, many, { ...many, note: "wide" }, many]);
        expect(hints).toEqual(["timeline: set", undefined, "wide", "timeline: 1801, 1802, 1803, 1804"]);
    });
});

import { describe, expect, it } from "vitest";
import { genreDensities, yearsNamed } from "./genre";

describe("genreDensities", () => {
    it.each([
        // 10 words, 2 mystery matches (one a phrase), none of news
        ["The mystery of the ship that was never found again", { mystery: 200, news: 0 }],
        ["Officials said inflation rose 3% this week as market fell", { mystery: 0, news: 500 }],
        ["A cover-up, a coverup and a COLD CASE", { mystery: (3 * 1000) / 8, news: 0 }],
        // "cover-up" needs its hyphen; a hyphen ends a word
        ["They cover up evidence-based work", { mystery: 200, news: 0 }],
        // whole words only
        ["Strangers and secretaries and companies", { mystery: 0, news: 0 }],
        ["", { mystery: 0, news: 0 }],
    ])("%s", (text, expected) => {
        const d = genreDensities(text);
        expect({ mystery: d.mystery, news: d.news }).toEqual(expected);
    });

    it("lists the distinct years 1000 to 2029", () => {
        expect(yearsNamed("In 1066, 1066 again, 2029, 2030, 999 and 1990s")).toEqual([1066, 2029]);
    });
});

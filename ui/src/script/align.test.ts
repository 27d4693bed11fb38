import { describe, expect, it } from "vitest";
import { matchTokens, splitTimedWords, tidyTranscript, timeScriptWords } from "./align";
import { timed } from "./timedWords.fixture";

describe("transcript tidying", () => {
    it.each([
        [
            "a dollar sign the transcriber kept only in its words",
            "It cost 5 dollars.",
            [
                ["It", 0],
                ["cost", 1],
                ["$5", 2],
                ["dollars.", 3],
            ],
            "It cost $5 dollars.",
        ],
        [
            "a percent sign",
            "Up 20 today",
            [
                ["Up", 0],
                ["20%", 1],
                ["today", 2],
            ],
            "Up 20% today",
        ],
        [
            "a sign after leading punctuation",
            "(5) items",
            [
                ["(€5)", 0],
                ["items", 1],
            ],
            "(€5) items",
        ],
        [
            "skipped number pieces join the token before",
            "It was 1 today",
            [
                ["It", 0],
                ["was", 1],
                ["1", 2],
                [",000", 3],
                ["today", 4],
            ],
            "It was 1,000 today",
        ],
    ])("%s", (_, text, ws, expected) => {
        const words = (ws as [string, number][]).map(([w, i]) => ({ word: w, startMs: i * 400, endMs: i * 400 + 300 }));
        expect(tidyTranscript(text as string, words)).toBe(expected);
    });

    it("splits a timed word with spaces by letter counts", () => {
        expect(splitTimedWords([{ word: "ab cdef", startMs: 0, endMs: 600 }])).toEqual([
            { word: "ab", startMs: 0, endMs: 200 },
            { word: "cdef", startMs: 200, endMs: 600 },
        ]);
    });
});

describe("token matching", () => {
    it("widens the search window after each miss", () => {
        // The script's first words are never said; "target" lies 20 words into the recording.
        const heard = timed(`${Array.from({ length: 20 }, (_, i) => `w${i}`).join(" ")} target after`);
        // One miss gives a window of 16 words: too short. Two misses give 32.
        expect(matchTokens(["nope1", "target"], heard)).toEqual([-1, -1]);
        expect(matchTokens(["nope1", "nope2", "target"], heard)).toEqual([-1, -1, 20]);
    });

    it("prefers a candidate confirmed by the next tokens", () => {
        const heard = timed("the cat sat on the dog ran");
        expect(matchTokens(["the", "dog", "ran"], heard)).toEqual([4, 5, 6]);
    });
});

describe("timing the script", () => {
    it("times every word", () => {
        expect(timeScriptWords("alpha beta", timed("alpha beta"), 1000)).toEqual([
            { word: "alpha", startMs: 0, endMs: 300 },
            { word: "beta", startMs: 400, endMs: 700 },
        ]);
    });
});

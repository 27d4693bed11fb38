import { describe, expect, it } from "vitest";
import { fileTitle, scriptStatsLine } from "./scriptStats";

describe("scriptStatsLine", () => {
    it.each([
        ["", ""],
        ["   \n\n ", ""],
        ["Hello.", "1 word · 1 sentence · 1 paragraph · 0.4s narration · 6 characters"],
        [
            "Rome was not built in a day. It took ages!\n\nThe walls came first.\n\nThen the roads. Then the rest.",
            "20 words · 5 sentences · 3 paragraphs · 8.0s narration · 97 characters",
        ],
        // Mr. does not end a sentence; a list of unpunctuated lines is one sentence and paragraph per line.
        ["Mr. Smith went home.\nHe slept.", "6 words · 2 sentences · 1 paragraph · 2.4s narration · 30 characters"],
        ["Bread\nMilk\nEggs", "3 words · 3 sentences · 1 paragraph · 1.2s narration · 15 characters"],
    ])("%j", (script, line) => {
        expect(scriptStatsLine(script)).toBe(line);
    });
});

describe("fileTitle", () => {
    it.each([
        ["/home/ana/Scripts/The fall of Rome.txt", "The fall of Rome"],
        ["C:\\Users\\ana\\talk.final.srt", "talk.final"],
        ["/tmp/notes", "notes"],
        ["/tmp/.hidden", ".hidden"],
    ])("%s", (path, title) => {
        expect(fileTitle(path)).toBe(title);
    });
});

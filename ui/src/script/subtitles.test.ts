import { describe, expect, it } from "vitest";
import { scriptFromFile, NO_SUBTITLE_TEXT } from "./subtitles";
import { titleFromScript } from "../project/document";

describe("title and loaded files", () => {
    it.each([
        ["the first line", "My film\nrest", "My film"],
        ["60 characters and an ellipsis", "x".repeat(70), `${"x".repeat(60)}…`],
        ["empty", "  ", "Untitled video"],
    ])("title from %s", (_, text, title) => {
        expect(titleFromScript(text)).toBe(title);
    });

    it("keeps only the cue texts of subtitles, tags removed", () => {
        const srt =
            "1\n00:00:01,000 --> 00:00:02,000\n<i>Hello</i> there\n\n2\n00:00:02,500 --> 00:00:04,000\n{\\an8}General Kenobi.\n";
        expect(scriptFromFile("/a/b.SRT", srt)).toEqual({ script: "Hello there General Kenobi." });
    });

    it("refuses subtitles without text and passes other files through", () => {
        expect(scriptFromFile("x.srt", "1\n00:00:01,000 --> 00:00:02,000\n\n")).toEqual({ error: NO_SUBTITLE_TEXT });
        expect(scriptFromFile("x.txt", "1\n00:00:01,000 --> 00:00:02,000")).toEqual({
            script: "1\n00:00:01,000 --> 00:00:02,000",
        });
    });
});

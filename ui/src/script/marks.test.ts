import { describe, expect, it } from "vitest";
import { cleanScript, copiedMarks, copiedNotice } from "./marks";

describe("copied text", () => {
    const pasted =
        "The bridge opened in 1890.[1] It was long 【3†source】.\nBritannica\n+2\nhttps://example.com/page\nSources:\nIt still stands (source: city records) today .";

    it("marks chips, links, source headings, source names and footnotes", () => {
        expect(copiedMarks(pasted).found).toEqual([
            "[1]",
            "【3†source】",
            "Britannica",
            "+2",
            "https://example.com/page",
            "Sources:",
            "(source: city records)",
        ]);
    });

    it("cleans them away and tidies the spacing", () => {
        expect(cleanScript(pasted)).toBe("The bridge opened in 1890. It was long.\nIt still stands today.");
    });

    it("says how many bits and shows up to three examples", () => {
        expect(copiedNotice(copiedMarks("Hello.[1]"))).toBe(
            "1 bit of this script look copied from an AI chat or a web page — source names, “+1” chips or footnote marks (“[1]”). The voice would read them aloud.",
        );
        expect(copiedNotice(copiedMarks("Clean."))).toBe("");
    });
});

import { describe, expect, it } from "vitest";
import { cutSentences, scriptStats, sentences, wordCount } from "./sentences";

describe("sentences", () => {
    it.each([
        [
            "an abbreviation and a lower-case piece stay one sentence",
            "Dr. Reyes met Mr. Hale. then they left. It rained.",
            ["Dr. Reyes met Mr. Hale. then they left.", "It rained."],
        ],
        ["an initial stays with its name", "J. Smith arrived. He sat.", ["J. Smith arrived.", "He sat."]],
        ["closing quotes stay with their sentence", "He said “go.” She went.", ["He said “go.”", "She went."]],
        [
            "Arabic, Urdu and Devanagari marks end sentences",
            "أين هو؟ هنا. یہ ہے۔ وہ ہے। यह॥ वह",
            ["أين هو؟", "هنا.", "یہ ہے۔", "وہ ہے।", "यह॥", "वह"],
        ],
        [
            "CJK marks end a sentence without a space",
            "你好。我很好！真的吗？是",
            ["你好。", "我很好！", "真的吗？", "是"],
        ],
    ])("%s", (_, text, expected) => {
        expect(cutSentences(text)).toEqual(expected);
    });

    it("reads short unpunctuated lines one by one, each its own paragraph", () => {
        const list = sentences("Apples\nPears\nPlums");
        expect(list.map((s) => [s.text, s.para])).toEqual([
            ["Apples", 0],
            ["Pears", 1],
            ["Plums", 2],
        ]);
    });

    it("joins the lines of a paragraph and numbers paragraphs after blank lines", () => {
        const list = sentences("One line\ncontinues here. Next one.\n \n\nSecond para.");
        expect(list.map((s) => [s.text, s.para])).toEqual([
            ["One line continues here.", 0],
            ["Next one.", 0],
            ["Second para.", 1],
        ]);
    });

    it.each([
        ["plain words", "one two three", 3],
        ["Chinese counts half a word per character, rounded up", "我们今天去", 3],
        ["mixed text", "AI 模型 works", 3],
        ["empty", "  ", 0],
    ])("word count: %s", (_, text, n) => {
        expect(wordCount(text)).toBe(n);
    });

    it("gives the script's statistics", () => {
        expect(scriptStats("One two. Three four five!\n\nSix.")).toEqual({
            characters: 31,
            words: 6,
            sentences: 3,
            paragraphs: 2,
            narrationMs: 2400,
        });
    });
});

import { describe, expect, it } from "vitest";
import { countPhrases, guessTemplate } from "./template";

const words = (n: number, w = "word") => Array.from({ length: n }, () => w).join(" ");

describe("template guess", () => {
    const filler = (n: number) => words(n, "plain");
    it.each([
        ["a numbered list", "Number 3: A.\n\nNumber 2: B.\n\nNumber 1: C.", "top10"],
        ["a short script", "A short script about bread.", "shorts-explainer"],
        [
            "mystery words",
            `${filler(180)} The mystery of the vanished ship is unsolved, a secret and strange.`,
            "mystery",
        ],
        ["years named", `${filler(180)} In 1912, 1945 and 1969 and 2001 things happened.`, "history"],
        [
            "news words",
            `${filler(180)} Officials announced the company price rose according to reports.`,
            "news-explainer",
        ],
        ["nothing special", filler(200), undefined],
    ])("%s", (_, text, template) => {
        expect(guessTemplate(text)?.template).toBe(template);
    });

    it("labels a list by its count", () => {
        expect(guessTemplate("Number 3: A.\n\nNumber 2: B.\n\nNumber 1: C.")?.label).toBe("Top 3");
    });
});

describe("phrase counting", () => {
    it.each([
        ["any letter case", "MYSTERY, Mystery and mystery", ["mystery"], 3],
        ["whole words only", "mysteries, a mysterymaker, unmystery", ["mystery"], 0],
        ["a long s read as s", "a ſecret kept", ["secret"], 1],
        ["the Kelvin sign read as k", "no one \u212Anows", ["no one knows"], 1],
        ["a hyphen kept", "a cover-up, a cover up, a coverup", ["cover-up", "coverup"], 2],
        ["a per cent sign after a number", "up 40% and 3 %", ["%"], 2],
        ["a phrase whose words lie apart", "the case went cold", ["cold case"], 0],
    ])("%s", (_, text, phrases, n) => {
        expect(countPhrases(text, phrases)).toBe(n);
    });
});

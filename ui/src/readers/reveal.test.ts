import { describe, expect, it } from "vitest";
import { hasRevealPhrase, mysteryReveal } from "./reveal";

const scenes = (...texts: string[]) => texts.map((narration) => ({ narration }));

describe("hasRevealPhrase", () => {
    it.each([
        ["The truth was far simpler.", true],
        ["As it turned out, nobody left.", true],
        ["Police later discovered the car.", true],
        ["Investigators eventually identified him.", true],
        ["DNA tests later matched the hair.", true],
        ["The mystery was finally solved in 1990.", true],
        ["It was all a hoax.", true],
        ["He confessed.", true],
        ["The real killer was never named.", true],
        ["In reality it was a bird.", true],
        ["The truthful man was silent.", false],
        ["Police searched the house.", false],
        ["Nobody knew the answer.", false],
    ])("%s", (sentence, reveals) => {
        expect(hasRevealPhrase(sentence)).toBe(reveals);
    });
});

describe("mysteryReveal", () => {
    it("skips a reveal in the first third and takes the revealing sentence with the next", () => {
        const s = scenes(
            "The truth was out there. Or was it?",
            "A ship left port.",
            "Nobody saw it again.",
            "Years passed. Then the truth came out. A storm sank it. Nobody survived.",
            "The end.",
            "Credits.",
        );
        expect(mysteryReveal(s)).toEqual({ scene: 3, line: "Then the truth came out. A storm sank it." });
    });

    it("starts at the second scene in short videos and finds nothing without a phrase", () => {
        expect(mysteryReveal(scenes("It turned out fine.", "It turned out badly!"))).toEqual({
            scene: 1,
            line: "It turned out badly!",
        });
        expect(mysteryReveal(scenes("A.", "B.", "C."))).toBeUndefined();
    });
});

import { describe, expect, it } from "vitest";
import { cutReason } from "./cutReasons";

const words = (line: string) => line.split(" ");

describe("cutReason", () => {
    it.each([
        ["Ten years later, the town had changed.", "time", "Ten years later"],
        ["Meanwhile the army waited.", "time", "Meanwhile"],
        ["Back in 1969 nobody knew.", "time", "Back in 1969"],
        ["And that night the storm came.", "time", "And that night"],
        ["Now, the story turns.", "time", "Now"],
        ["In 1850 the railway arrived.", "time", "In 1850"],
        ["कई साल बीत गए और गाँव बदल गया", "time", "कई साल"],
        ["آج ہم یہاں ہیں", "time", "آج"],
        ["On the other side of the world, a ship sailed.", "place", "On the other side of"],
        ["Suddenly the wall collapsed.", "action", "Suddenly"],
        ["अचानक सब बदल गया", "action", "अचानक"],
        ["اچانک دروازہ کھلا", "action", "اچانک"],
        ["Deep inside the mountain, water ran.", "inside", "Deep inside"],
        ["Under a microscope the cells glowed.", "inside", "microscope"],
        ["The hackers broke into the bank.", "tech", "hackers"],
        ["They climbed the signal tower at dawn.", undefined, undefined],
        ["The signal faded into static.", "tech", "signal"],
        ["Suddenly he was alone.", "quiet", "alone"],
        ["He died in 1902 far from home, never seen again.", "quiet", "died"],
        ["The price of bread rose again.", undefined, undefined],
    ])("%s", (line, id, matched) => {
        const r = cutReason(words(line));
        expect(r?.id).toBe(id);
        if (matched) expect(r?.words).toBe(matched);
    });

    it("reads the line-start forms only at the start, and most forms only in the first nine words", () => {
        expect(cutReason(words("The king said that night would fall"))).toBeUndefined();
        expect(cutReason(words("one two three four five six seven eight nine suddenly"))).toBeUndefined();
        expect(cutReason(words("one two three four five six seven eight nine ten and then she wept"))?.id).toBe(
            "quiet",
        );
        expect(cutReason(words("Nowhere to go"))).toBeUndefined();
    });
});

import { describe, expect, it } from "vitest";
import { anchorsValid, normaliseAnchors, reanchorShots, shotWords, weightsFromAnchors } from "./anchors";
import { repairAnchors, splitPoints } from "./splits";
import type { Shot } from "./document";

const at = (...anchors: (number | undefined)[]) =>
    anchors.map((a, i) => (a === undefined ? { id: "s" + i } : { id: "s" + i, fromWord: a }));
const anchorsOf = (shots: { fromWord?: number }[]) => shots.map((s) => s.fromWord);

describe("anchor checks and normalising", () => {
    it.each([
        [[0, 5, 9], 20, true],
        [[0, 5, 5], 20, false],
        [[0, 5, 20], 20, false],
        [[-1, 5], 20, false],
        [[0, 1.5], 20, true],
    ])("anchors %j in %i words valid: %s", (a, n, ok) => {
        expect(anchorsValid(at(...a), n)).toBe(ok);
    });

    it.each([
        ["repeated anchors", [0, 5, 5], 20, [0, 5, 6]],
        ["a missing anchor is put midway", [0, undefined, 10], 20, [0, 5, 10]],
        ["the first anchor becomes 0 and the last fits", [3, 25, 30], 20, [0, 18, 19]],
        ["too few anchors are all removed", [0, undefined, undefined], 20, [undefined, undefined, undefined]],
        ["no words removes them", [0, 1], 0, [undefined, undefined]],
        ["out-of-order anchors are sorted", [0, 9, 4], 20, [0, 4, 9]],
    ])("%s", (_n, a, n, expected) => {
        expect(anchorsOf(normaliseAnchors(at(...a), n))).toEqual(expected);
    });

    it("keeps only as many shots as there are words", () => {
        expect(normaliseAnchors(at(0, 1, 2, 3), 2)).toHaveLength(2);
    });
});

describe("re-anchoring after a narration edit", () => {
    const words40 = Array.from({ length: 40 }, (_, i) => "w" + i);
    const text = words40.join(" ");

    it("keeps every anchor on the same spoken word when one word is edited", () => {
        const edited = words40.map((w, i) => (i === 12 ? "changed" : w));
        edited.splice(3, 0, "inserted");
        const shots = at(0, 10, 20, 30);
        const moved = reanchorShots(shots, text, edited.join(" "));
        expect(moved.map((s) => edited[s.fromWord!])).toEqual(["w0", "w10", "w20", "w30"]);
    });

    it("moves an anchor on a replaced word to the next kept word", () => {
        const edited = words40.map((w, i) => (i === 10 ? "other" : w));
        expect(anchorsOf(reanchorShots(at(0, 10, 20), text, edited.join(" ")))).toEqual([0, 11, 20]);
    });

    it("removes the anchors when the whole narration is replaced", () => {
        const other = Array.from({ length: 40 }, (_, i) => "x" + i).join(" ");
        expect(anchorsOf(reanchorShots(at(0, 10, 20), text, other))).toEqual([undefined, undefined, undefined]);
    });

    it("changes nothing for equal words or invalid anchors", () => {
        const shots = at(0, 10);
        expect(reanchorShots(shots, text, text.toUpperCase().replace(/ /g, ", "))).toEqual(shots);
        const bad = at(0, 0);
        expect(reanchorShots(bad, text, "new text")).toEqual(bad);
    });
});

describe("shot words, cut moves and weights", () => {
    const text = "a b c d e f g h";
    it("gives the words of each shot", () => {
        const shots = at(0, 3, 6);
        expect([0, 1, 2].map((k) => shotWords(shots, text, k))).toEqual(["a b c", "d e f", "g h"]);
        expect(shotWords(at(0, 0), text, 0)).toBeUndefined();
    });

    it("weighs shots by the time between their anchor words", () => {
        expect(weightsFromAnchors(at(0, 2, 4), [0, 500, 1000, 1500, 2000], 3000)).toEqual([1000, 1000, 1000]);
        expect(weightsFromAnchors(at(0, 1), [0, 3000], 3000)).toEqual([3000, 1]);
    });
});

const shot = (id: string, extra: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: id,
    weight: 1,
    ...extra,
});

describe("anchor repair of the director's shots", () => {
    it("moves a data shot to where its data is said, and to its sentence start", () => {
        const text = "Long ago the empire grew. By 1900 France had 40 million people, more than ever.";
        // words: 0 Long 1 ago 2 the 3 empire 4 grew. 5 By 6 1900 7 France 8 had 9 40 10 million ...
        const shots = [
            shot("a", { fromWord: 0 }),
            shot("map", { footage: "map", fromWord: 2, map: { places: ["France"] } }),
            shot("b", { fromWord: 12 }),
        ];
        const out = repairAnchors(shots, text);
        // France is said inside the map's range (2..11) but its sentence starts at word 5
        expect(out.map((s) => [s.id, s.fromWord])).toEqual([
            ["a", 0],
            ["map", 5],
            ["b", 12],
        ]);
    });

    it("drops a card that only repeats the chart beside it, keeps one with new numbers or none", () => {
        const text = "Sales rose to 40 and then 70 units in the year that followed";
        const chart = shot("c", { footage: "chart", fromWord: 0, chart: { points: [{ value: 40 }, { value: 70 }] } });
        const out = repairAnchors(
            [
                chart,
                shot("dup", { footage: "motion-graphic", graphicText: "70 units", fromWord: 8 }),
                shot("new", { footage: "motion-graphic", graphicText: "up 75%", fromWord: 10 }),
                shot("words", { footage: "motion-graphic", graphicText: "A record year", fromWord: 11 }),
            ],
            text,
        );
        expect(out.map((s) => s.id)).toEqual(["c", "new", "words"]);
    });

    it("moves a shot out of a data shot's spoken span and drops one left with too few words", () => {
        const text =
            "In 1990 it was 10, in 2000 it was 20. Then the town grew quickly and kept growing for years after that";
        const chart = shot("c", { footage: "chart", fromWord: 0, chart: { points: [{ value: 10 }, { value: 20 }] } });
        const out = repairAnchors([chart, shot("p", { fromWord: 6 }), shot("q", { fromWord: 10 })], text);
        // "20." (word 9) ends the chart's spoken data: "p" would move to word 10 where "q" starts, so it goes
        expect(out.map((s) => [s.id, s.fromWord])).toEqual([
            ["c", 0],
            ["q", 10],
        ]);
        // with room after the data, the shot moves instead
        const roomy = repairAnchors([chart, shot("p", { fromWord: 6 }), shot("q", { fromWord: 15 })], text);
        expect(roomy.map((s) => [s.id, s.fromWord])).toEqual([
            ["c", 0],
            ["p", 10],
            ["q", 15],
        ]);
    });

    it("orders unanchored data shots by when their data is said and opens a late one with a picture", () => {
        const text = "Far away from here and long ago in Spain and later in France things changed";
        const words = text.split(" ").map((_, i) => i * 400);
        const out = repairAnchors(
            [
                shot("fr", { footage: "map", map: { places: ["France"] } }),
                shot("es", { footage: "map", map: { places: ["Spain"] } }),
                shot("pic"),
            ],
            text,
            words,
        );
        expect(out.map((s) => s.id)).toEqual(["pic", "es", "fr"]);
    });
});

describe("splitting a long picture shot", () => {
    const timed = (text: string, step = 400) => text.split(" ").map((word, i) => ({ word, startMs: i * step }));

    it("prefers a word after a comma or one opening a clause near the middle", () => {
        const w = timed("the ship left the harbour at first light, and the crew watched the coast fade into grey mist");
        // the even share of 0..7200 in two is 3600 ("the", 0 − 140); "and" at 3200 follows a comma: 400 − 700 wins
        expect(splitPoints(w, 0, 7200, 2)).toEqual([8]);
    });

    // Words as "word@ms".
    const words = (spec: string) =>
        spec
            .split(" ")
            .map((w) => ({ word: w.slice(0, w.lastIndexOf("@")), startMs: Number(w.slice(w.lastIndexOf("@") + 1)) }));
    it.each([
        // "Then" follows a full stop (|1000 − 2000| − 700 = 300) and beats "deep" (400), but leaves 1000 ms before it
        ["a cut too near the start", "It@0 sank.@400 Then@1000 the@1300 deep@2400 sea@3200", 2, "deep"],
        // "and" follows a comma (|2900 − 2000| − 700 = 200) and beats "ship" (400), but leaves 1100 ms after it
        ["a cut too near the end", "The@0 old@800 ship@1600 sailed,@2500 and@2900 sank@3500", 2, "ship"],
        // in three parts of 6 s, "d" follows a comma (|3100 − 2000| − 700 = 400) and beats "b" (500), but leaves
        // 2900 ms for the two parts after it
        ["a cut that crowds the parts to come", "a@0 b@1500 c,@2500 d@3100 e@4600 f@5000", 3, "b"],
    ])("keeps 1500 ms on each side of a cut: %s", (_, spec, parts, want) => {
        const w = words(spec);
        expect(w[splitPoints(w, 0, parts * 2000, parts)![0]!]!.word).toBe(want);
    });

    it("counts an article, preposition or other joining word 140 ms nearer", () => {
        // "the" lies 100 ms past the even share and "harbour" 50 ms before it: 100 − 140 beats 50
        const w = words("ships@0 left@700 harbour@1950 the@2100 next@2900 day@3400");
        expect(w[splitPoints(w, 0, 4000, 2)![0]!]!.word).toBe("the");
        // a word that joins nothing wins on time alone
        const plain = words("ships@0 left@700 harbour@1950 slowly@2100 next@2900 day@3400");
        expect(plain[splitPoints(plain, 0, 4000, 2)![0]!]!.word).toBe("harbour");
    });

    // The 1500 ms on each side of a cut are held by the table above; when no word keeps them, the nearest word is cut
    // at all the same, and only a shot with no word to cut at is not split.
    it("cuts at the nearest word when none leaves 1500 ms on each side, and refuses when no word is left", () => {
        // "b" leaves 1000 ms before it and "c" 500 ms after it: "b" is the nearer to the even share (2000)
        const w = words("a@0 b@1000 c@3500");
        expect(w[splitPoints(w, 0, 4000, 2)![0]!]!.word).toBe("b");
        expect(splitPoints(timed("single"), 0, 4000, 2)).toBeUndefined();
    });
});

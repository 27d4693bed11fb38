import { describe, expect, it } from "vitest";
import { sentences, wordCount } from "./sentences";
import { autoSceneCount, manualSplit, maxSceneCount, pictureCount, scriptSentences, splitScript } from "./split";
import { entryTitle, LIST_WORDS, lineRank, numberedList } from "./lists";

const words = (n: number, w = "word") => Array.from({ length: n }, () => w).join(" ");

describe("scene split", () => {
    it("folds a 5-word paragraph into a 30-word one across the break", () => {
        const text = `${words(29)} end.\n\nFive words in this one.`;
        const scenes = splitScript(text, "auto", 0);
        expect(scenes).toHaveLength(1);
        expect(wordCount(scenes[0]!)).toBe(35);
    });

    it("closes scenes near 24 words and never splits a sentence", () => {
        const s10 = `Word ${words(8)} ten.`;
        const text = Array.from({ length: 6 }, () => s10).join(" ");
        const scenes = splitScript(text, "auto", 0);
        expect(scenes.map(wordCount)).toEqual([20, 20, 20]);
        expect(autoSceneCount(text)).toBe(3);
        expect(maxSceneCount(text)).toBe(6);
    });

    it.each([
        ["more scenes than sentences gives one per sentence", 10, 3],
        ["one scene keeps everything", 1, 1],
        ["two scenes", 2, 2],
    ])("manual: %s", (_, target, n) => {
        const text = "First one here. Second one here. Third one here.";
        expect(splitScript(text, "manual", target)).toHaveLength(n);
    });

    it("manual cuts prefer paragraph ends", () => {
        const list = sentences(`${words(5)} a.\n\n${words(5)} b. ${words(5)} c. ${words(5)} d.`);
        expect(manualSplit(list, 2)[0]).toBe(`${words(5)} a.`);
    });

    it("manual with target 0 splits automatically", () => {
        const text = `${words(29)} end.\n\nFive words in this one.`;
        expect(splitScript(text, "manual", 0)).toEqual(splitScript(text, "auto", 0));
    });

    const entry = (n: number, name: string) =>
        `Number ${n}: ${name}.\n${name} is a place worth seeing for its long history and its people.`;

    it("entries of a 3-2-1 countdown each start their own scene", () => {
        const text = [entry(3, "Alton"), entry(2, "Brill"), entry(1, "Corda")].join("\n\n");
        const scenes = splitScript(text, "auto", 0);
        expect(scenes).toHaveLength(3);
        expect(scenes.map((s) => s.split(":")[0])).toEqual(["Number 3", "Number 2", "Number 1"]);
    });

    it("a 5-4-3 countdown takes a later line beginning with finally as number 1", () => {
        const text = [
            "Here are the top five towns to visit.",
            entry(5, "Alton"),
            entry(4, "Brill"),
            entry(3, "Corda"),
            "Finally, Delmont.\nDelmont is the town that tops them all for its long history.",
        ].join("\n\n");
        const list = numberedList(text)!;
        expect(list.entries.map((e) => e.rank)).toEqual([5, 4, 3, 1]);
        expect(list.order).toBe("down");
        expect(list.count).toBe(5);
        expect(list.promise).toBe("Here are the top five towns to visit.");
        expect(list.entries.map((e) => e.title)).toEqual(["Alton", "Brill", "Corda", "Delmont"]);
        const flagged = scriptSentences(text)
            .filter((s) => s.entry)
            .map((s) => s.text.slice(0, 9));
        expect(flagged).toEqual(["Number 5:", "Number 4:", "Number 3:", "Finally, "]);
    });

    it("an entry line without closing punctuation that ends its paragraph gains a full stop", () => {
        const text = [
            "Number 3: Alton",
            "Alton is old.",
            "Number 2: Brill",
            "Brill is new.",
            "Number 1: Corda",
            "Corda is best.",
        ].join("\n\n");
        expect(
            scriptSentences(text)
                .filter((s) => s.entry)
                .map((s) => s.text),
        ).toEqual(["Number 3: Alton.", "Number 2: Brill.", "Number 1: Corda."]);
    });

    it.each([
        ["Number 7: The Vault", 7],
        ["And now, number twelve, The Vault", 12],
        ["Coming in at #4: The Vault", 4],
        ["In fifth place, the Vault", 5],
        ["3) The Vault", 3],
        ["At the top of our list, the Vault", 1],
        ["The number of visitors rose", undefined],
        ["It was 1999. The Vault", undefined],
    ])("rank of %j", (line, rank) => {
        expect(lineRank(line)?.rank).toBe(rank);
    });

    it("a rising list must start at 1 or 2, and needs 60 % of its entries", () => {
        expect(numberedList(["Number 1: A.", "Number 2: B.", "Number 3: C."].join("\n"))?.order).toBe("up");
        expect(numberedList(["Number 4: A.", "Number 5: B.", "Number 6: C."].join("\n"))).toBeUndefined();
        expect(numberedList(["Number 10: A.", "Number 9: B.", "Number 8: C."].join("\n"))).toBeUndefined();
    });

    it.each(LIST_WORDS.titleOpeners.map((o) => [o]))("the title drops the leading phrase %j", (opener) => {
        expect(entryTitle(`: ${opener} the Iron Bridge, which spans the river.`)).toBe("the Iron Bridge");
    });

    it.each(LIST_WORDS.clauseOpeners.map((o) => [o]))("the title drops a trailing clause opened by %j", (opener) => {
        expect(entryTitle(`The Iron Bridge, ${opener} it spans the river`)).toBe("The Iron Bridge");
    });

    it.each(LIST_WORDS.leadIns.map((w) => [w]))("the lead-in word %j may come before a rank", (w) => {
        expect(lineRank(`${w} number 4: The Vault`)?.rank).toBe(4);
    });

    it.each(LIST_WORDS.tops.map((t) => [t]))("%j names the top of the list", (t) => {
        expect(lineRank(`${t.charAt(0).toUpperCase()}${t.slice(1)}, the Vault`)).toMatchObject({ rank: 1, top: true });
    });

    it.each(LIST_WORDS.promiseNouns.map((n) => [n]))("a promise may name %j", (noun) => {
        const text = [`Here are three ${noun} you should know.`, "Number 3: A.", "Number 2: B.", "Number 1: C."].join(
            "\n\n",
        );
        expect(numberedList(text)?.promise).toBe(`Here are three ${noun} you should know.`);
    });
});

describe("pictures in a scene", () => {
    it.each([
        ["a short line is one picture", "The sun rose.", 1600, 1],
        [
            "clauses become pictures",
            "The town woke early, the bakers lit their ovens, and the streets filled with carts and noise.",
            6800,
            2,
        ],
        ["a long clause is cut into parts", `${words(24)}.`, 9600, 3],
        [
            "the cap by time merges pictures",
            "The town woke early, the bakers lit their ovens, and the streets filled with carts and noise.",
            2400,
            1,
        ],
        ["empty narration has none", "", 0, 0],
    ])("%s", (_, text, ms, n) => {
        expect(pictureCount(text, ms)).toBe(n);
    });
});

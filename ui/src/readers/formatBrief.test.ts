import { describe, expect, it } from "vitest";
import { formatBrief, listEntries, type NumberedList } from "./formatBrief";
import { findTemplate } from "../tables/templates";

const countdown: NumberedList = {
    order: "down",
    count: 3,
    promise: "Here are the top 3 strangest ships.",
    entries: [
        { rank: 3, title: "The Ghost Ship", header: "Number 3: The Ghost Ship", sentence: "Number 3: The Ghost Ship." },
        { rank: 2, title: "", header: "Number 2 sailed alone", sentence: "Number 2 sailed alone for years." },
        { rank: 1, title: "The Iron Duke", header: "Number 1: The Iron Duke", sentence: "Number 1: The Iron Duke." },
    ],
};
const scenes = [
    "Here are the top 3 strangest ships.",
    "Number 3: The Ghost Ship. It drifted for decades.",
    "Nobody was aboard.",
    "Number 2 sailed alone for years.",
    "Number 1: The Iron Duke. It never sank.",
].map((narration) => ({ narration }));

describe("listEntries", () => {
    it("maps each entry to the scene where it starts", () => {
        expect(listEntries(countdown, scenes).map((e) => [e.rank, e.scene])).toEqual([
            [3, 1],
            [2, 3],
            [1, 4],
        ]);
    });
});

describe("formatBrief", () => {
    const base = { scenes, readList: () => countdown, guessTemplate: () => undefined };

    it("writes the countdown brief byte for byte", () => {
        expect(formatBrief({ ...base, from: 1, count: 3 })).toBe(
            "The narration is a countdown of 3 entries, from 3 down to 1. The app puts each entry's number and name on " +
                "screen itself, over the entry's first picture: so start every entry on a picture of that entry's own " +
                'subject (never a card), and never make a card, stat or chart of a rank number ("Number 4", "#3"). ' +
                "Keep each entry's pictures on that entry; a figure inside an entry still gets its chart. " +
                "Entries start in scenes: 1 (#3 The Ghost Ship), 3 (#2).",
        );
    });

    it("starts with the template's brief, guessed when the project has none, and says nothing without either", () => {
        const top10 = findTemplate("top10")!.brief;
        const upList = { ...countdown, order: "up" as const };
        const brief = formatBrief({ ...base, from: 0, count: 1, readList: () => upList, guessTemplate: () => "top10" });
        expect(brief.startsWith(top10 + " The narration is a list of 3 entries, 1 to 3. ")).toBe(true);
        expect(brief.endsWith("gets its chart.")).toBe(true);
        expect(formatBrief({ ...base, from: 0, count: 5, readList: () => null })).toBe("");
    });

    it("tells where a mystery reveals its answer", () => {
        const mystery = [
            "A ship vanished.",
            "Nobody knew why.",
            "Search parties failed.",
            "Then the truth came out. A whale hit it.",
            "End.",
        ];
        const req = {
            scenes: mystery.map((narration) => ({ narration })),
            template: "mystery",
            readList: () => null,
            guessTemplate: () => undefined,
        };
        const rule =
            " Before that, no picture may show what it reveals — keep to the question, the evidence and the places, faces half seen.";
        const brief = findTemplate("mystery")!.brief;
        expect(formatBrief({ ...req, from: 2, count: 3 })).toBe(
            brief + ' The answer is revealed in scene 2: "Then the truth came out. A whale hit it."' + rule,
        );
        expect(formatBrief({ ...req, from: 0, count: 2 })).toBe(
            brief + ' The answer is revealed after these scenes: "Then the truth came out. A whale hit it."' + rule,
        );
    });
});

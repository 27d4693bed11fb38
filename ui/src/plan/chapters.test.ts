import { describe, expect, it } from "vitest";
import { chapterHeads, chapterSceneIds, chaptersOf, replanDone, replanQuestion, shotsIn } from "./chapters";

describe("chapters", () => {
    it("run from their first scene to the one before the next chapter", () => {
        const chapters = chaptersOf(
            {
                chapters: [
                    { from: 6, title: "The storm" },
                    { from: 1, title: "" },
                    { from: 12, title: "Too far" },
                    { from: 6, title: "Again" },
                ],
            },
            10,
        );
        expect(chapters.map((c) => [c.number, c.title, c.scenes])).toEqual([
            ["01", "Chapter 1", "Scenes 1–5"],
            ["02", "The storm", "Scenes 6–10"],
        ]);
        expect(replanQuestion({ from: 3, to: 3 })).toBe(
            "New shots for this scene replace the ones there now, pictures included. The rest of the video is not touched.",
        );
        expect(replanQuestion(chapters[0]!)).toMatch(/^New shots for these 5 scenes replace/);
        expect([replanDone(1), replanDone(4)]).toEqual([
            "Planned 1 shot for this chapter — Auto-fill draws their pictures.",
            "Planned 4 shots for this chapter — Auto-fill draws their pictures.",
        ]);
    });
});

describe("chapter headers in the scene list", () => {
    const chapters = chaptersOf(
        {
            chapters: [
                { from: 1, title: "Dawn" },
                { from: 4, title: "Storm" },
                { from: 7, title: "Home" },
            ],
        },
        9,
    );
    it.each([
        [
            "every scene shown",
            [1, 2, 3, 4, 5, 6, 7, 8, 9],
            [
                [1, "01"],
                [4, "02"],
                [7, "03"],
            ],
        ],
        [
            "a chapter's first scene filtered out",
            [2, 3, 5, 8],
            [
                [2, "01"],
                [5, "02"],
                [8, "03"],
            ],
        ],
        [
            "a chapter with no scene shown",
            [1, 2, 8],
            [
                [1, "01"],
                [8, "03"],
            ],
        ],
        ["nothing shown", [], []],
    ])("%s", (_, shown, heads) => {
        expect([...chapterHeads(chapters, shown)].map(([n, c]) => [n, c.number])).toEqual(heads);
    });

    it("re-plans a chapter's own scenes and counts their shots after", () => {
        const scenes = Array.from({ length: 9 }, (_, i) => ({
            id: `s${i + 1}`,
            shots: Array.from({ length: i % 3 }, (_, k) => ({ id: `x${k}` })),
        }));
        const p = { scenes } as never;
        const ids = chapterSceneIds(p, chapters[1]!);
        expect(ids).toEqual(["s4", "s5", "s6"]);
        expect(shotsIn(p, ids)).toBe(0 + 1 + 2);
        expect(shotsIn(null, ids)).toBe(0);
    });
});

import { describe, expect, it } from "vitest";
import { chaptersOf, replanDone, replanQuestion } from "./chaptersModel";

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

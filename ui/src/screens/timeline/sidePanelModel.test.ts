import { describe, expect, it } from "vitest";
import { newProject } from "../../project/document";
import { captionWordEdit, cutNotes, sceneLengthNote, transitionBadge } from "./sidePanelModel";
import { timelineHeightAfterDrag } from "./timelineModel";

const director = newProject().director;
const words = [
    { word: "Hello", startMs: 0, endMs: 300 },
    { word: "world.", startMs: 400, endMs: 700 },
];

describe("timeline inspector texts", () => {
    it.each([
        {
            cut: { kind: "fade", transitionMs: 350, auto: true, shot: { id: "s" } },
            want: ["Renders as Dip to black over 0.35s.", "Auto lets the editor choose (Cuts, on the Visuals screen)."],
        },
        {
            cut: { kind: "none", transitionMs: 0, auto: false, shot: { id: "s", transition: "none" } },
            want: ["A hard cut."],
        },
        {
            cut: { kind: "none", transitionMs: 0, auto: false, shot: { id: "s", transition: "dissolve" } },
            want: ["These shots are too short to hold this transition, so it cuts hard."],
        },
    ])("notes of a $cut.kind cut", ({ cut, want }) => {
        expect(cutNotes(cut as never, { director })).toEqual(want);
    });

    it("names who chose a transition", () => {
        expect(
            [
                {},
                { transition: "fade", transitionBy: "user" },
                { transition: "whip", transitionBy: "editor" },
                { transition: "fade" },
            ].map(transitionBadge),
        ).toEqual(["Auto", "Your pick", "Editor", "Director"]);
    });

    it("says whether a scene follows its narration", () => {
        const audio = { path: "/a.mp3", durationMs: 4000 };
        expect([
            sceneLengthNote({ audio }),
            sceneLengthNote({ audio, durationMs: 4000 }),
            sceneLengthNote({ audio, durationMs: 5000 }),
        ]).toEqual(["Follows the narration", "Follows the narration", "Held longer than the narration"]);
    });

    it("replaces a caption word, and reverts a blank or unchanged entry", () => {
        expect(captionWordEdit(words, 1, " planet. ")?.map((w) => w.word)).toEqual(["Hello", "planet."]);
        expect([
            captionWordEdit(words, 1, "  "),
            captionWordEdit(words, 0, "Hello"),
            captionWordEdit(words, 5, "x"),
        ]).toEqual([undefined, undefined, undefined]);
    });

    it("keeps the resized timeline at 180 px or more with 180 px left above it", () => {
        expect([
            timelineHeightAfterDrag(300, 50, 800),
            timelineHeightAfterDrag(300, -500, 800),
            timelineHeightAfterDrag(300, 900, 800),
        ]).toEqual([350, 180, 620]);
    });
});

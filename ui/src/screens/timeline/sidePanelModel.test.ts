import { describe, expect, it } from "vitest";
import { newProject } from "../../project/document";
import {
    captionJump,
    captionWordEdit,
    cutNotes,
    SCENE_TABS,
    sceneLengthNote,
    shotDetails,
    shotInFocus,
    transitionBadge,
} from "./sidePanelModel";
import { timelineHeightAfterDrag } from "./timelineModel";
import { systemClock } from "../../store/clock";

const director = newProject(systemClock).director;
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

    const wipe = { kind: "scribble", transitionMs: 800, auto: false, shot: { id: "s", transition: "scribble" } };
    const undrawn = "The wipe is drawn when you press Cuts on the Visuals screen; until then it dissolves.";
    it.each<[string, unknown, string[]]>([
        ["no drawn clips at all", undefined, ["Renders as Scribble wipe over 0.8s.", undrawn]],
        [
            "only another kind drawn",
            { ink: { path: "/v/ink.mp4", key: "k" } },
            ["Renders as Scribble wipe over 0.8s.", undrawn],
        ],
        [
            "an entry without a file",
            { scribble: { path: " ", key: "k" } },
            ["Renders as Scribble wipe over 0.8s.", undrawn],
        ],
        [
            "its clip drawn",
            { scribble: { path: "/v/scribble.mp4", key: "k" } },
            ["Renders as Scribble wipe over 0.8s."],
        ],
    ])("a wipe with %s", (_, doodleClips, want) => {
        expect(cutNotes(wipe as never, { director, doodleClips })).toEqual(want);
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

    const visual = (source: string) => ({ kind: "image", source, path: "/v/p.png" });
    it.each([
        [
            "a made picture",
            { footage: "ai-image", visualPrompt: "a lighthouse at dusk", visual: visual("ai") },
            { source: "AI picture", wordsLabel: "Prompt", words: "a lighthouse at dusk" },
        ],
        [
            "a picture the user uploaded",
            { footage: "ai-image", visualPrompt: "a lighthouse", visual: visual("upload") },
            { source: "Your file", wordsLabel: "Prompt", words: "a lighthouse" },
        ],
        [
            "a stock photo without a picture yet",
            { footage: "stock-image", visualPrompt: "harbour fog" },
            { source: "Stock photo", wordsLabel: "Search words", words: "harbour fog" },
        ],
        [
            "a stock clip from a named source",
            { footage: "stock-video", visualPrompt: "waves", visual: visual("pexels") },
            { source: "Stock clip · Pexels", wordsLabel: "Search words", words: "waves" },
        ],
        [
            "a text card",
            { footage: "motion-graphic", visualPrompt: "a card", graphicText: "1,200 ships" },
            {
                source: "Text card",
                wordsLabel: "Card words",
                words: "1,200 ships",
                note: "A text card is drawn from its words when the video renders; change it on the Visuals screen.",
            },
        ],
        [
            "an unknown kind by its id",
            { footage: "hologram", visualPrompt: "x" },
            { source: "hologram", wordsLabel: "Prompt", words: "x" },
        ],
    ])("details of %s", (_, shot, want) => {
        expect(shotDetails(shot as never)).toEqual(want);
    });

    it("details the selected shot while it is in the scene, else the first", () => {
        const shots = [{ id: "a" }, { id: "b" }, { id: "c" }];
        expect([shotInFocus(shots, "c"), shotInFocus(shots, undefined), shotInFocus(shots, "gone")]).toEqual([2, 0, 0]);
    });
});

describe("a selected caption's jumps to its scene", () => {
    it.each([
        ["Caption style opens the shared caption settings", "style", "captions", true],
        ["the scene jump opens the scene's own settings", "scene", "scene", false],
    ] as const)("%s", (_, to, tab, shared) => {
        const jump = captionJump({ sceneIndex: 3 }, to);
        expect(jump).toEqual({ selection: { type: "scene", index: 3 }, tab });
        expect(SCENE_TABS.find((t) => t.id === jump.tab)?.everyScene).toBe(shared);
    });
});

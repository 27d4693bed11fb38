import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot } from "../project/document";
import type { NumberedList } from "../readers/formatBrief";
import {
    balanceTreatments,
    placeStoryMarks,
    reHookTargets,
    storyMarkSettings,
    storyMarksNote,
    timeJumpText,
    type MarkCounts,
    type StoryMarkSettings,
} from "./storyMarks";
import type { Treatment } from "./treatments";

const none: StoryMarkSettings = {
    chapterTitles: false,
    timeJumps: false,
    reHooks: false,
    reHookEverySec: 75,
    openingHook: false,
    nameTags: false,
};
const noList = () => null;

/** A scene of one or more picture shots; `cuts` are the word anchors of the shots after the first. */
function scene(
    id: string,
    narration: string,
    durationMs: number,
    prompts: string[] = [id],
    cuts: number[] = [],
): Scene {
    const shots: Shot[] = prompts.map((visualPrompt, i) => ({
        id: `${id}-${i}`,
        footage: "ai-image",
        visualPrompt,
        weight: 1,
        fromWord: i === 0 ? 0 : cuts[i - 1]!,
    }));
    return { id, index: 0, narration, visualPrompt: "", durationMs, shots };
}

function project(scenes: Scene[], template?: string): Project {
    const p = newProject({ now: () => 1, random: () => 0.5 });
    const out: Project = { ...p, sourceMode: "ai-director", scenes };
    if (template) out.template = template;
    return out;
}

const treatments = (scenes: Scene[]) =>
    scenes.flatMap((s) =>
        s.shots!.map((sh) => sh.photoTreatment as Treatment | undefined).filter((t): t is Treatment => !!t),
    );
const ids = (p: Project) => p.scenes.map((s) => s.id);

describe("story mark settings", () => {
    it("are read only in AI-director mode, re-hooks every 75 s unless set", () => {
        const p = project([]);
        p.director = { ...p.director, chapterTitles: true, reHooks: true, reHookEverySec: 0 };
        expect(storyMarkSettings(p)).toMatchObject({ chapterTitles: true, reHooks: true, reHookEverySec: 0 });
        expect(storyMarkSettings({ ...p, sourceMode: "ai-image" }).chapterTitles).toBe(false);
        expect(storyMarkSettings({ ...p, director: { ...p.director, reHookEverySec: undefined } }).reHookEverySec).toBe(
            75,
        );
    });
});

describe("chapter titles", () => {
    const chapters = [
        { from: 2, title: "The Long Night" },
        { from: 3, title: "Dawn Breaks" },
    ];
    it("places one of two chapters that start 15 seconds apart", () => {
        const p = project([
            scene("a", "It began quietly.", 10000),
            scene("b", "The long night. It was cold.", 15000),
            scene("c", "Dawn breaks. Birds sang.", 15000),
        ]);
        const out = placeStoryMarks(p, { chapters }, ids(p), { ...none, chapterTitles: true }, false, noList);
        expect(out.counts.chapter).toBe(1);
        expect(treatments(out.scenes)).toEqual([
            { kind: "chapter", text: "The Long Night", kicker: "01", mark: "chapter" },
        ]);
    });

    it("falls back to a number alone on a long shot when the title is not said", () => {
        const p = project([
            scene("a", "It began.", 10000),
            scene("b", "Then nothing at all happened for a while", 3000),
        ]);
        const out = placeStoryMarks(
            p,
            { chapters: [{ from: 2, title: "Silence" }] },
            ids(p),
            { ...none, chapterTitles: true },
            false,
            noList,
        );
        expect(treatments(out.scenes)).toEqual([{ kind: "chapter", kicker: "01", mark: "chapter" }]);
    });
});

describe("entry titles", () => {
    it("titles each entry of a countdown on the shot where its header is said", () => {
        const list: NumberedList = {
            order: "down",
            count: 3,
            promise: "The top three ships.",
            entries: [
                {
                    rank: 3,
                    title: "The Ghost Ship",
                    header: "Number three: The Ghost Ship",
                    sentence: "Number three: The Ghost Ship.",
                },
                {
                    rank: 2,
                    title: "The Iron Duke",
                    header: "Number two: The Iron Duke",
                    sentence: "Number two: The Iron Duke.",
                },
                {
                    rank: 1,
                    title: "The Silent Queen",
                    header: "Number one: The Silent Queen",
                    sentence: "Number one: The Silent Queen.",
                },
            ],
        };
        const p = project([
            scene("a", "The top three ships.", 3000),
            scene("b", "It drifted for decades. Number three: The Ghost Ship.", 6000, ["sea", "ship"], [4]),
            scene("c", "Number two: The Iron Duke. It never sank.", 5000),
            scene("d", "Number one: The Silent Queen.", 5000),
        ]);
        const out = placeStoryMarks(p, undefined, ["b", "c"], { ...none, chapterTitles: true }, false, () => list);
        expect(
            out.scenes.map((s) => s.shots!.map((sh) => (sh.photoTreatment as Treatment | undefined)?.text ?? "-")),
        ).toEqual([["-", "The Ghost Ship"], ["The Iron Duke"]]);
        expect(treatments(out.scenes)[0]).toMatchObject({ kicker: "3", mark: "rank" });
        expect(storyMarksNote(out.counts)).toBe("Story marks: 2 entry titles placed.");
    });
});

describe("re-hooks", () => {
    it.each([
        [300000, 75, [75000, 150000, 225000], 26250],
        [300000, 0, [150000], 60000],
        [15000, 0, [], 3000],
        [100000, 75, [], 26250],
    ])("a %i ms video every %i s", (L, every, targets, windowMs) => {
        expect(reHookTargets(L, every)).toEqual({ targets, windowMs });
    });

    it("puts the most dramatic line near the middle on the shot that says it early", () => {
        const p = project([
            scene("a", "It began.", 10000),
            scene("b", "Boats came and went.", 10000),
            scene("c", "Nobody had ever seen the biggest wave of all. Then it passed.", 6000),
            scene("d", "The end.", 10000),
        ]);
        const out = placeStoryMarks(p, undefined, ids(p), { ...none, reHooks: true, reHookEverySec: 0 }, false, noList);
        expect(treatments(out.scenes)).toEqual([
            { kind: "pull-quote", text: "Nobody had ever seen the biggest wave of all", mark: "re-hook" },
        ]);
    });
});

describe("time jumps", () => {
    it.each([
        ["Two years later, the company collapsed.", "Two years later"],
        ['"The next morning they left.', "The next morning"],
        ["After three days the rain stopped.", "After three days"],
        ["Years went by.", "Years went by"],
        ["In March 1921 it rained.", "March 1921"],
        ["By the end of 1921 it was over.", "By the end of 1921"],
        ["They left two years later.", undefined],
        ["The storm of 1921 came.", undefined],
    ])("%s", (sentence, text) => {
        expect(timeJumpText(sentence)).toBe(text);
    });

    it("marks a shot whose words open with the time phrase", () => {
        const p = project([
            scene("a", "It began.", 4000),
            scene("b", "Far away. Two years later, the company collapsed.", 6000, ["x", "y"], [2]),
        ]);
        const out = placeStoryMarks(p, undefined, ids(p), { ...none, timeJumps: true }, false, noList);
        expect(treatments(out.scenes)).toEqual([{ kind: "place-stamp", text: "Two years later", mark: "time-jump" }]);
    });
});

describe("name tags", () => {
    it("tags one-word names as role and name, longer ones as name over role, when the picture shows the person", () => {
        const p = project([
            scene("a", "President Harlan spoke first.", 4000, ["Harlan at a podium"]),
            scene("b", "The town was silent.", 4000),
            scene("c", "Mara Lind, the chief engineer, left.", 4000, ["an empty office"]),
            scene("d", "Then Mara Lind, the chief engineer, came back.", 5000, ["Lind in a hard hat"]),
        ]);
        const out = placeStoryMarks(p, undefined, ids(p), { ...none, nameTags: true }, false, noList);
        expect(treatments(out.scenes)).toEqual([{ kind: "lower-third", text: "President Harlan", mark: "name-tag" }]);
        // the first scene naming Lind shows no one, and a person is tagged only in that scene
        expect(out.counts["name-tag"]).toBe(1);
        const q = project([p.scenes[0]!, p.scenes[3]!]);
        expect(
            treatments(placeStoryMarks(q, undefined, ids(q), { ...none, nameTags: true }, false, noList).scenes),
        ).toEqual([
            { kind: "lower-third", text: "President Harlan", mark: "name-tag" },
            { kind: "lower-third", text: "Mara Lind", sub: "the chief", mark: "name-tag" },
        ]);
    });

    it("finds a name with an apostrophe in the narration", () => {
        const p = project([scene("a", "Then Sean O'Neil, the pilot, took off.", 4000, ["O'Neil in a cockpit"])]);
        expect(
            treatments(placeStoryMarks(p, undefined, ids(p), { ...none, nameTags: true }, false, noList).scenes),
        ).toEqual([{ kind: "lower-third", text: "Sean O'Neil", sub: "the pilot", mark: "name-tag" }]);
    });

    it("clears the batch's old marks first when asked", () => {
        const p = project([scene("a", "President Harlan spoke first.", 4000, ["Harlan at a podium"])]);
        p.scenes[0]!.shots![0]!.photoTreatment = { kind: "pull-quote", text: "spoke first", mark: "re-hook" };
        expect(
            placeStoryMarks(p, undefined, ids(p), { ...none, nameTags: true }, false, noList).counts["name-tag"],
        ).toBe(0);
        const out = placeStoryMarks(p, undefined, ids(p), { ...none, nameTags: true }, true, noList);
        expect(treatments(out.scenes)).toEqual([{ kind: "lower-third", text: "President Harlan", mark: "name-tag" }]);
    });
});

describe("storyMarksNote", () => {
    const counts = (c: Partial<MarkCounts>): MarkCounts => ({
        chapter: 0,
        rank: 0,
        "time-jump": 0,
        "re-hook": 0,
        "name-tag": 0,
        ...c,
    });
    it.each([
        [{}, undefined],
        [{ "re-hook": 1 }, "Story marks: 1 re-hook placed."],
        [{ chapter: 2, "name-tag": 1 }, "Story marks: 1 name tag and 2 chapter titles placed."],
        [
            { chapter: 1, rank: 3, "time-jump": 2, "re-hook": 2, "name-tag": 2 },
            "Story marks: 3 entry titles, 2 name tags, 1 chapter title, 2 time jumps and 2 re-hooks placed.",
        ],
    ])("%j", (c, note) => {
        expect(storyMarksNote(counts(c))).toBe(note);
    });
});

describe("balanceTreatments", () => {
    const pic = (id: string, t?: Treatment): Shot => ({
        id,
        footage: "ai-image",
        visualPrompt: "",
        weight: 1,
        ...(t ? { photoTreatment: t } : {}),
    });
    const card = (id: string): Shot => ({ id, footage: "motion-graphic", visualPrompt: "", weight: 1 });
    const sc = (id: string, shots: Shot[]): Scene => ({
        id,
        index: 0,
        narration: "one two three four five six",
        visualPrompt: "",
        durationMs: 4000 * shots.length,
        shots,
    });

    it("takes off headings beside a mark and repeats, and reports runs of graphics", () => {
        const p = project([
            sc("a", [
                pic("a1", { kind: "chapter", kicker: "01", mark: "chapter" }),
                pic("a2", { kind: "headline", text: "x" }),
            ]),
            sc("b", [pic("b1", { kind: "polaroid" }), pic("b2", { kind: "polaroid" })]),
            sc("c", [card("c1")]),
            sc("d", [card("d1"), { ...card("d2"), footage: "chart" }]),
            sc("e", [card("e1")]),
            sc("f", [pic("f1")]),
        ]);
        const out = balanceTreatments(p, ids(p));
        expect(out.notes).toEqual([
            "Balance: 1 heading taken off beside a chapter title, time jump or re-hook.",
            "Balance: 1 treatment taken off that repeated the one before.",
            "Balance: scenes 3–5 are graphics one after another — a picture between them may read better.",
        ]);
        expect(treatments(out.scenes).map((t) => t.kind)).toEqual(["chapter", "polaroid"]);
        // repeats outside the batch stay, and runs away from the batch are not reported
        expect(balanceTreatments(p, ["a"]).notes).toEqual([
            "Balance: 1 heading taken off beside a chapter title, time jump or re-hook.",
        ]);
    });
});

import { describe, expect, it } from "vitest";
import { newProject, newScene, type Scene } from "../../project/document";
import { bibleHash } from "../../plan/bible/storyBible";
import {
    bibleLine,
    hookHasLastLine,
    hookLeadLabel,
    hookPunchLabel,
    hookText,
    missedText,
    planAgainText,
    planMissingLabel,
    rapidFirePunch,
    stripHover,
} from "./planModel";

const clock = { now: () => 1, random: () => 0.5 };

function scenes(n: number, withPictures: number[]): Scene[] {
    return Array.from({ length: n }, (_, i) => {
        const s = newScene(`Scene ${i + 1} words.`, "", i, clock);
        s.shots = [{ id: `k${i}`, footage: "ai-image", visualPrompt: "p", weight: 1 }];
        if (withPictures.includes(i)) s.shots[0]!.visual = { kind: "image", source: "ai", path: `${i}.png` };
        return s;
    });
}

describe("Plan again?", () => {
    const all = scenes(5, [0, 1, 3]);
    it.each([
        [all, "Planning every scene again replaces 3 pictures, which will need filling again."],
        [
            [all[1]!],
            "Planning scene 2 again replaces 1 picture, which will need filling again. Every other scene stays as it is.",
        ],
        [
            [all[0]!, all[3]!, all[4]!],
            "Planning these 3 scenes again replaces 2 pictures, which will need filling again. Every other scene stays as it is.",
        ],
        [[all[2]!, all[4]!], undefined],
    ])("%#", (chosen, text) => expect(planAgainText(chosen, 5, "ai-director")).toBe(text));

    it("says board for boards", () => {
        expect(planAgainText([all[0]!], 5, "ai-director", "board")).toMatch(/^Planning board 1 again/);
    });
});

describe("plan texts", () => {
    it.each([
        [[4], "The plan missed scene", "", "Plan it"],
        [[2, 5], "The plan missed scenes", "", "Plan these 2"],
        [Array.from({ length: 15 }, (_, i) => i + 1), "The plan missed scenes", " and 3 more", "Plan these 15"],
    ])("missed %j", (numbers, label, more, button) => {
        const m = missedText(numbers);
        expect([m.label, m.shown.length, m.more, m.button]).toEqual([
            label,
            Math.min(12, numbers.length),
            more,
            button,
        ]);
    });

    it("names the missing scenes, hovered shots and the bible's state", () => {
        expect([planMissingLabel(1), planMissingLabel(3)]).toEqual(["Plan 1 missing scene", "Plan 3 missing scenes"]);
        expect(stripHover(2, 3, "stock-video", 2440)).toBe("Scene 2 · shot 3 · Stock video · 2.4s");
        const p = newProject(clock);
        p.scenes = scenes(2, []);
        expect(bibleLine(p)).toBe("Read on the first plan of a script longer than two Director requests, or now.");
        p.storyBible = { logline: "Ships sink", locations: [{}], characters: [], sequences: [{}, {}] };
        p.storyBibleHash = "old";
        expect(bibleLine(p)).toBe("The narration changed since this was read — it is read again on the next plan.");
        p.storyBibleHash = bibleHash(
            p.scenes.map((s) => s.narration),
            false,
        );
        expect(bibleLine(p)).toBe("Ships sink · 1 place · 0 characters · 2 sequences");
    });
});

describe("hook fields", () => {
    it.each([
        ["redacted", "Typed line", "Revealed line", false],
        ["countdown", "The threat", "The time (e.g. 15 MINUTES)", true],
        ["cold-open", "Line under the date (if no last line)", "The date", true],
        ["highlighter", "Start of the sentence", "Key words (highlighted)", false],
        ["number", "Lead", "The figure (e.g. 13 DAYS)", true],
        ["question", "Lead", "The question (ends with ?)", true],
        ["knockout", "Lead", "Giant words", true],
        ["statement", "Lead", "Punch", true],
        ["rapid-fire", "Lead", "Punch", false],
    ])("%s", (style, lead, punch, last) => {
        expect([hookLeadLabel(style), hookPunchLabel(style), hookHasLastLine(style)]).toEqual([lead, punch, last]);
    });

    it("shows a rapid-fire hook as its beats and takes its last beat as the punch", () => {
        expect(hookText({ style: "rapid-fire", beats: ["One", "", "Three"] })).toBe("One / Three");
        expect(hookText({ style: "statement", lead: "It began", punch: "in fire", sub: "" })).toBe("It began in fire");
        expect(rapidFirePunch(["One", "Two", " "])).toBe("Two");
    });
});

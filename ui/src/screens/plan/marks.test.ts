import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project } from "../../project/document";
import {
    chaptersWarning,
    CHAPTERS_NEED_CONTINUITY,
    marksLine,
    NEEDS_BIBLE,
    NONE_FREE,
    placeMarksNow,
    SWITCH_ON_FIRST,
    takeMarksOff,
} from "./marksModel";

const clock = { now: () => 1, random: () => 0.5 };

function project(marks: (string | undefined)[]): Project {
    const p = newProject(clock);
    p.sourceMode = "ai-director";
    p.scenes = marks.map((mark, i) => {
        const s = newScene(`Scene ${i + 1}.`, "", i, clock);
        s.shots = [{ id: `k${i}`, footage: "ai-image", visualPrompt: "p", weight: 1 }];
        if (mark) s.shots[0]!.photoTreatment = { kind: "chapter", mark };
        if (i === 0) s.shots[0]!.photoTreatment = mark ? s.shots[0]!.photoTreatment : { kind: "headline" };
        return s;
    });
    return p;
}

describe("story-marks panel", () => {
    it.each([
        [["chapter", "chapter", "name-tag"], {}, "2 chapter titles · 1 name tag"],
        [[undefined, "re-hook"], {}, "1 re-hook"],
        [[undefined], { timeJumps: true }, "None placed yet. Planning places them, or place them now."],
        [[undefined], {}, "Off. Chapter titles, time jumps and re-hooks can mark where the story turns."],
    ])("%j %j", (marks, switches, line) => {
        const p = project(marks);
        Object.assign(p.director, switches);
        expect(marksLine(p)).toBe(line);
    });

    it("takes marks off and keeps the user's own treatments", () => {
        const p = takeMarksOff(project([undefined, "chapter", "time-jump"]));
        expect(p.scenes.map((s) => s.shots![0]!.photoTreatment)).toEqual([{ kind: "headline" }, undefined, undefined]);
    });

    it("needs a kind switched on, and says when chapters lack the bible", () => {
        expect(placeMarksNow(project([undefined]), () => undefined)).toEqual({ report: SWITCH_ON_FIRST });
        const p = project([undefined, undefined]);
        p.director.chapterTitles = true;
        const out = placeMarksNow(p, () => undefined);
        expect(out.report).toBe(NONE_FREE + NEEDS_BIBLE);
    });
});

describe("story-mark switches", () => {
    it.each([
        [{ chapterTitles: true, storyContinuity: false }, CHAPTERS_NEED_CONTINUITY],
        [{ chapterTitles: true, storyContinuity: true }, undefined],
        [{ chapterTitles: false, storyContinuity: false }, undefined],
    ])("chapter titles with %j warn %j", (switches, warning) => {
        const p = project([undefined]);
        expect(chaptersWarning({ ...p.director, ...switches })).toBe(warning);
    });
});

import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot } from "../project/document";
import { TREATMENT_KINDS, cueWordsHeld } from "./treatmentKinds";
import { treatmentClipMs, treatmentPace, treatmentPictures } from "../draw/treatments/treatmentTiming";
import {
    autoTreatments,
    chapterNumber,
    cleanTreatment,
    clausePhrases,
    readDate,
    readFigure,
    treatmentFits,
    treatmentProblems,
    treatmentSuggestions,
    treatmentText,
    type Treatment,
} from "./treatments";
import { SOUND_IDS } from "./soundIds.fixture";

const words = (s: string) => s.split(" ");

describe("treatment kinds", () => {
    it("are 31 with unique ids, and every cue is a sound of the library", () => {
        expect(SOUND_IDS).toHaveLength(114);
        expect(new Set(TREATMENT_KINDS.map((k) => k.id)).size).toBe(31);
        for (const k of TREATMENT_KINDS) for (const c of k.cues) expect(SOUND_IDS, `${k.id}: ${c.id}`).toContain(c.id);
    });

    it.each([
        ["cctv", "Caught on camera at the bank", true],
        ["cctv", "The police arrived", true],
        ["cctv", "Policemen arrived", false],
        ["phone", "She posted it on social media", true],
        ["browser", "He searched online for hours", true],
        ["darkroom", "He took the picture at dawn", true],
        ["wanted", "He was on the run", true],
        ["contact-sheet", "He took a shot of the crowd", true],
        ["postcard", "They travelled abroad", true],
        ["print", "anything at all", false],
    ])("%s cue words in %s", (kind, text, held) => {
        expect(cueWordsHeld(kind, text)).toBe(held);
    });
});

describe("treatmentProblems", () => {
    const narration = "In 1969 the crew landed. Nobody expected it.";
    it.each<[Treatment, string[]]>([
        [
            { kind: "chapter", kicker: "2024", text: "the crew landed" },
            ["The number is a chapter number, like 01 or 3."],
        ],
        [{ kind: "chapter", kicker: "03" }, []],
        [{ kind: "polaroid", text: "one two three four five six" }, ["The caption is too long — 5 words at most."]],
        [{ kind: "polaroid", text: "the crew landed." }, []],
        [{ kind: "polaroid", text: "the ship landed" }, ["\"the ship landed\" isn't said in this scene's narration."]],
        [{ kind: "chapter", kicker: "1 2" }, ["The number is too long — 1 word at most."]],
        [{ kind: "lower-third", text: "Nobody", sub: "expected it" }, []],
        // slots the kind does not have are not checked
        [{ kind: "print", text: "anything else" }, []],
    ])("%j", (t, messages) => {
        expect(treatmentProblems(t, narration)).toEqual(messages);
    });

    it("cleaning keeps the kind's fields and the texts that pass", () => {
        const t = {
            kind: "point-label",
            text: "the crew",
            sub: "not said here",
            spot: "top",
            sketch: true,
            kicker: "x",
            off: true,
        };
        expect(cleanTreatment(t, "In 1969 the crew landed.")).toEqual({
            kind: "point-label",
            text: "the crew",
            spot: "top",
            off: true,
        });
        expect(cleanTreatment({ kind: "point-label", spot: "middle" }, "")).toEqual({ kind: "point-label" });
        expect(cleanTreatment({ kind: "sketch-reveal", sketch: true, mark: "chapter" }, "")).toEqual({
            kind: "sketch-reveal",
            sketch: true,
            mark: "chapter",
        });
    });
});

describe("treatmentFits", () => {
    it.each([
        [{ kind: "headline", text: "a b c d" }, 2000, true],
        [{ kind: "headline", text: "a b c d" }, 1900, false],
        // a numeral kicker is not read as a word
        [{ kind: "chapter", text: "a b", kicker: "03" }, 1400, true],
        [{ kind: "headline", text: "a b", kicker: "c" }, 1400, false],
        [{ kind: "print" }, 100, true],
    ])("%j in %i ms", (t, ms, fits) => {
        expect(treatmentFits(t, ms)).toBe(fits);
    });
});

describe("clip length and pace", () => {
    it.each([
        ["polaroid", 400, 500, 2],
        ["polaroid", 2600, 2600, 2000 / 2600],
        ["polaroid", 20000, 2600, 1],
        ["old-tv", 400, 500, 4.5],
        ["old-tv", 2600, 2600, 4500 / 2600],
        ["old-tv", 20000, 15000, 1],
    ])("%s in a %i ms shot", (kind, shotMs, clipMs, pace) => {
        expect(treatmentClipMs(kind, shotMs)).toBe(clipMs);
        expect(treatmentPace(kind, shotMs)).toBeCloseTo(Math.max(1, pace), 9);
    });
});

describe("reading dates and figures", () => {
    it.each([
        ["On July 4, 1776 the declaration was signed", "July 4, 1776"],
        ["on the 4th of July 1776", "4th of July 1776"],
        ["in 1990 and in Sept 2001", "Sept 2001"],
        ["you may go", undefined],
        ["nothing here", undefined],
    ])("date in %s", (text, date) => {
        expect(readDate(text)).toBe(date);
    });

    it.each([
        ["In 1990 sales hit $2.5 million.", "$2.5 million"],
        ["Number 3 is 40% of 12:30 pm traffic", "40%"],
        ["Call +44 now, 5,000 people did", "5,000"],
        ["On May 4 2001 they left", undefined],
        ["It rose by 12 percent", "12 percent"],
    ])("figure in %s", (text, figure) => {
        expect(readFigure(text)).toBe(figure);
    });
});

describe("treatmentText", () => {
    it.each([
        ["place-stamp", "On July 4, 1776 the declaration was signed", "July 4, 1776"],
        ["wanted", "He was a fugitive and an outlaw", "Outlaw"],
        ["headline", "Yes, the city burned for three days, and nobody came", "the city burned for three days"],
        ["pull-quote", "He left. Why did nobody stop him? Nobody knows.", "Why did nobody stop him?"],
        ["big-stat", "Over 40% of them left", "40%"],
        ["evidence", "By then 3 men had died", "3 men had died"],
        ["lower-third", "Mara Lind spoke", undefined],
        // a clause longer than the slot is not used
        ["boxed-words", "one two three four five six seven eight nine ten eleven", undefined],
    ])("%s from %s", (kind, text, picked) => {
        expect(treatmentText(kind, words(text))).toBe(picked);
    });

    it("suggests phrases, names and dates", () => {
        expect(treatmentSuggestions("name", words("Then Mara Lind met Tom. They"), 4)).toEqual(["Mara Lind", "Tom"]);
        expect(treatmentSuggestions("date", words("In March 1945 Paris fell"), 6)).toEqual([
            "March 1945",
            "1945",
            "Paris",
        ]);
        expect(clausePhrases(words("The old bridge collapsed into the river during the storm"), 8)[0]).toBe(
            "The old bridge collapsed into the river",
        );
    });
});

function pic(id: string, path?: string, extra: Partial<Shot> = {}): Shot {
    const s: Shot = { id, footage: "ai-image", visualPrompt: id, weight: 1, ...extra };
    if (path) s.visual = { kind: "image", source: "ai", path };
    return s;
}

function project(scenes: Scene[], director: Partial<Project["director"]> = {}): Project {
    const p = newProject({ now: () => 1, random: () => 0.5 });
    return { ...p, sourceMode: "ai-director", scenes, director: { ...p.director, ...director } };
}

function scene(id: string, narration: string, shots: Shot[], durationMs = 4000): Scene {
    return { id, index: 0, narration, visualPrompt: "", shots, durationMs };
}

describe("treatmentPictures and chapterNumber", () => {
    const shots = [pic("a", "a.png"), pic("b", "b.png"), pic("c", "c.png"), pic("d", "a.png"), pic("e", "e.png")];
    const p = project([scene("s1", "x", shots.slice(0, 3)), scene("s2", "y", shots.slice(3))]);

    it.each([
        ["print", "c", ["c.png"]],
        ["torn-reveal", "c", ["b.png", "c.png"]],
        ["torn-reveal", "a", ["a.png"]],
        // a repeated picture is skipped, not a repeated shot
        ["scrapbook", "c", ["c.png", "a.png", "e.png"]],
        ["film-strip", "b", ["b.png", "c.png", "a.png", "e.png"]],
    ])("%s on %s", (kind, id, pictures) => {
        const shot = p.scenes.flatMap((s) => s.shots!).find((s) => s.id === id)!;
        expect(treatmentPictures(p, shot, kind)).toEqual(pictures);
    });

    it("numbers chapters, not counting entry titles or ones switched off", () => {
        const c = (t: Treatment) => ({ photoTreatment: t });
        const q = project([
            scene("s1", "x", [
                pic("a", "a", c({ kind: "chapter" })),
                pic("b", "b", c({ kind: "chapter", mark: "rank" })),
            ]),
            scene("s2", "y", [pic("c", "c", c({ kind: "chapter", off: true })), pic("d", "d")]),
        ]);
        expect(chapterNumber(q, q.scenes[1]!.shots![1]!)).toBe("02");
        expect(chapterNumber(q, q.scenes[0]!.shots![0]!)).toBe("01");
    });
});

describe("autoTreatments", () => {
    // one shot per scene; each scene says its own words
    const texts = [
        "A quiet morning came.",
        "The town woke slowly.",
        "Shops opened their doors.",
        "Then the police arrived at noon.",
        "Everyone watched them closely.",
        "Nobody said a single word.",
        "The market stayed closed.",
        "On March 3 1921 it rained.",
        "Nobody left their homes then.",
        "The streets were empty now.",
    ];
    const scenes = texts.map((t, i) => scene(`s${i}`, t, [pic(`p${i}`, `${i}.png`, { fromWord: 0 })]));
    const kinds = (ss: Scene[]) => ss.map((s) => (s.shots![0]!.photoTreatment as Treatment | undefined)?.kind ?? "-");

    it("treats every fourth picture, by cue words first, a date on a polaroid", () => {
        const p = project(scenes, { photoTreatments: true });
        expect(
            kinds(
                autoTreatments(
                    p,
                    scenes.map((s) => s.id),
                ),
            ),
        ).toEqual(["-", "-", "-", "cctv", "-", "-", "-", "polaroid", "-", "-"]);
        const out = autoTreatments(
            p,
            scenes.map((s) => s.id),
        );
        expect(out[7]!.shots![0]!.photoTreatment).toEqual({ kind: "polaroid", text: "March 3 1921" });
    });

    it("draws from the allowed kinds only, the date fallback too, and counts shots before the batch", () => {
        const p = project(scenes, { photoTreatments: true, treatmentKinds: ["print", "torn"] });
        expect(
            kinds(
                autoTreatments(
                    p,
                    scenes.map((s) => s.id),
                ),
            ),
        ).toEqual(["-", "-", "-", "print", "-", "-", "-", "torn", "-", "-"]);
        // six untreated pictures before the batch: its first picture is due
        expect(kinds(autoTreatments(p, ["s6", "s7", "s8", "s9"]))).toEqual([
            "-",
            "-",
            "-",
            "-",
            "-",
            "-",
            "print",
            "-",
            "-",
            "-",
        ]);
    });

    it("puts a heading on the fifth picture without a text treatment when it fits", () => {
        const p = project(scenes, { pictureHeadings: true });
        const out = autoTreatments(
            p,
            scenes.map((s) => s.id),
        );
        expect(kinds(out)).toEqual(["-", "-", "-", "-", "headline", "-", "-", "-", "-", "boxed-words"]);
        expect(out[4]!.shots![0]!.photoTreatment).toEqual({ kind: "headline", text: "Everyone watched them closely" });
        expect(
            autoTreatments(
                { ...p, sourceMode: "ai-image" },
                scenes.map((s) => s.id),
            ),
        ).toEqual(scenes);
    });
});

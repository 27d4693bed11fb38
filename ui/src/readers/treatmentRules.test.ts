import { describe, expect, it } from "vitest";
import { newProject, type Project, type Shot } from "../project/document";
import { screenProject } from "../project/screenText";
import { clipKind, listDrawnClipJobs } from "../draw/clips/clipKinds";
import type { TreatmentInputs } from "../draw/treatments/treatmentInputs";

const NARRATION = "In 1969 the crew landed on the Moon. Nobody expected the quiet that followed.";

function treated(treatment: Record<string, unknown>, screenText?: Project["screenText"]): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    if (screenText) p.screenText = screenText;
    const shot: Shot = {
        id: "a",
        footage: "ai-image",
        visualPrompt: "",
        weight: 1,
        visual: { kind: "image", source: "ai", path: "/media/a.png" },
        photoTreatment: treatment,
    };
    p.scenes = [{ id: "s1", index: 0, narration: NARRATION, visualPrompt: "", durationMs: 6000, shots: [shot] }];
    return p;
}

const row = clipKind("treatment")!;
/** The inputs the treatment's clip is drawn from, for the project as the drawing sees it. */
function drawnInputs(p: Project): TreatmentInputs {
    const place = row.places(p)[0]!;
    return row.inputs(p, place) as TreatmentInputs;
}

describe("a treatment's texts as drawn", () => {
    it.each([
        ["a headline said in the scene", { kind: "headline", text: "the crew landed" }, { text: "the crew landed" }],
        ["a headline never said", { kind: "headline", text: "Aliens are real" }, { text: "" }],
        ["a headline over its eight words", { kind: "headline", text: NARRATION.slice(0, 60) }, { text: "" }],
        ["a chapter number", { kind: "chapter", text: "the Moon", kicker: "01" }, { text: "the Moon", kicker: "01" }],
        ["a year as a chapter number", { kind: "chapter", text: "the Moon", kicker: "1969" }, { text: "the Moon" }],
        [
            "a line under that is not said",
            { kind: "headline", text: "the quiet", sub: "A new age" },
            { text: "the quiet" },
        ],
        ["a polaroid caption of six words", { kind: "polaroid", text: "the crew landed on the Moon" }, { text: "" }],
    ])("%s", (_, treatment, expected) => {
        const inputs = drawnInputs(treated(treatment));
        expect(inputs).toMatchObject(expected);
        for (const slot of ["kicker", "sub"] as const) if (!(slot in expected)) expect(inputs).not.toHaveProperty(slot);
    });

    it("judges words shown in another language by the words they were converted from", () => {
        const spanish = {
            mode: "translate",
            target: "Spanish",
            madeFor: "translate:Spanish",
            strings: { "the crew landed": "la tripulación aterrizó", "Aliens are real": "Los alienígenas existen" },
        };
        const said = screenProject(treated({ kind: "headline", text: "the crew landed" }, spanish));
        expect(drawnInputs(said).text).toBe("la tripulación aterrizó");
        const unsaid = screenProject(treated({ kind: "headline", text: "Aliens are real" }, spanish));
        expect(drawnInputs(unsaid).text).toBe("");
    });

    it("keeps a clip drawn without the broken text current, so the video plays it", () => {
        const p = treated({ kind: "headline", text: "the quiet", sub: "A new age" });
        const shot = p.scenes[0]!.shots![0]!;
        shot.treatmentClip = { path: "/v/a_photo.mp4", key: row.key(drawnInputs(p)) };
        expect(listDrawnClipJobs(p).find((j) => j.kind === "treatment")?.drawn).toBe(true);
        // The key holds no trace of the text left off: typing another unsaid line draws nothing again.
        shot.photoTreatment = { ...shot.photoTreatment, sub: "Another invention" };
        expect(listDrawnClipJobs(p).find((j) => j.kind === "treatment")?.drawn).toBe(true);
        shot.photoTreatment = { ...shot.photoTreatment, sub: "Nobody expected" };
        expect(listDrawnClipJobs(p).find((j) => j.kind === "treatment")?.drawn).toBe(false);
    });
});

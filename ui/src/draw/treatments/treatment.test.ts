import { beforeAll, describe, expect, it, vi } from "vitest";
import { newProject, type DrawnClip, type Project, type Shot } from "../../project/document";
import { clipKind } from "../clips/clipKinds";
import { RecordingCanvas, recordingContext } from "../testing/recordingContext";
import { drawTreatment } from "./drawTreatment";
import { loadTreatment, type TreatmentState } from "./loadTreatment";
import { bigStatText } from "./textKinds";
import { sketchBoard, sketchSurface, sketchTiming } from "./sketchReveal";
import { treatmentInputs, treatmentKey } from "./treatmentInputs";

/** The shot's treatment clip when it was drawn from the treatment's inputs as they stand. */
function treatmentClipPath(project: Project, shot: Shot, shotMs: number): string | undefined {
    const clip = shot.treatmentClip as DrawnClip | undefined;
    return clip?.path && clip.key === treatmentKey(treatmentInputs(project, shot, shotMs)) ? clip.path : undefined;
}

// Shading layers and kept copies are drawn on canvases of their own: here they record like the frame.
beforeAll(() => {
    vi.stubGlobal("OffscreenCanvas", RecordingCanvas);
});

const shot = (id: string, over: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: "",
    weight: 1,
    visual: { kind: "image", source: "ai", path: `/media/${id}.png` },
    ...over,
});

function treated(treatment: Record<string, unknown>): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.cardBackground = "#101018";
    p.scenes = [
        {
            id: "s1",
            index: 0,
            narration: "one two three",
            visualPrompt: "",
            durationMs: 6000,
            shots: [shot("a"), shot("b", { photoTreatment: treatment })],
        },
    ];
    return p;
}

const inputsOf = (t: Record<string, unknown>, shotMs: number) => {
    const p = treated(t);
    return treatmentInputs(p, p.scenes[0]!.shots![1]!, shotMs);
};

describe("treatment inputs", () => {
    it("are the clip's key, with the words the kind takes and the text kinds' colours", () => {
        expect(treatmentKey(inputsOf({ kind: "print", text: "ignored" }, 4000))).toBe(
            '{"v":3,"kind":"print","pictures":["/media/b.png"],"w":1920,"h":1080,"clipMs":2600,"pace":1,' +
                '"latin":true,"rtl":false,"font":"Arial Black"}',
        );
        const headline = inputsOf({ kind: "headline", text: " Big news ", kicker: " ", sub: "Later" }, 3000);
        expect(headline).toMatchObject({
            text: "Big news",
            sub: "Later",
            accent: "#FFE44D",
            panel: "#101018",
            exit: true,
        });
        expect(headline).not.toHaveProperty("kicker");
        expect(inputsOf({ kind: "point-label", text: "Here" }, 3000).spot).toBe("center");
        const p = treated({ kind: "print" });
        const b = p.scenes[0]!.shots![1]!;
        b.treatmentClip = { path: "/v/b_photo.mp4", key: treatmentKey(treatmentInputs(p, b, 4000)) };
        expect(treatmentClipPath(p, b, 4000)).toBe("/v/b_photo.mp4");
        expect(treatmentClipPath(p, b, 2000)).toBeUndefined();
    });

    it.each([
        ["print", 4000, 2600, 1, false],
        ["print", 1500, 1500, 1.333, false],
        ["print", 300, 500, 2, false],
        ["old-tv", 20000, 15000, 1, false],
        ["old-tv", 3000, 3000, 1.5, false],
        ["headline", 20000, 15000, 1, false],
        ["headline", 7000, 7000, 1, true],
        ["headline", 2999, 2999, 1.501, true],
    ])("%s over a %i ms shot lasts %i ms at pace %f (exit %s)", (kind, shotMs, clipMs, pace, exit) => {
        const i = inputsOf({ kind, text: "Words" }, shotMs);
        expect([i.clipMs, i.pace, i.exit ?? false]).toEqual([clipMs, pace, exit]);
    });

    it("places every drawn kind, the whiteboard sketch too, but not a treatment switched off", () => {
        expect(clipKind("treatment")!.places(treated({ kind: "print" }))).toHaveLength(1);
        expect(clipKind("treatment")!.places(treated({ kind: "sketch-reveal" }))).toHaveLength(1);
        expect(clipKind("treatment")!.places(treated({ kind: "print", off: true }))).toEqual([]);
    });
});

describe("treatment drawing", () => {
    it("fails when a kept clip's first picture will not load", async () => {
        const fail = async () => {
            throw new Error("Could not load the picture /media/b.png: the file is empty");
        };
        await expect(loadTreatment(inputsOf({ kind: "print" }, 3000), fail, true)).rejects.toThrow("the file is empty");
    });

    it.each([
        ["1,500", 1, "1,500", ""],
        ["1,500", 0, "0", ""],
        ["$1,250,000 raised", 1, "$1,250,000", "raised"],
        ["$40 a month", 0.5, "$35", "a month"],
        ["12000 feet", 1, "12,000", "feet"],
        ["1500 feet", 1, "1500", "feet"],
        ["No number", 0.5, "No number", ""],
    ])("big-stat %j at %f of its count reads %j then %j", (heading, share, number, rest) => {
        expect(bigStatText(heading, share)).toEqual({ number, rest });
    });

    it("clears every line of a text kind with exit before the shot ends, and keeps them without", () => {
        const state: TreatmentState = {
            pictures: [{ width: 4, height: 3 } as ImageBitmap],
            placeholder: false,
            copies: {},
        };
        const texts = (kind: string, shotMs: number, tMs: number) => {
            const i = inputsOf(
                { kind, text: "A big headline in three lines of words", kicker: "News", sub: "The line under" },
                shotMs,
            );
            const { ctx, log } = recordingContext();
            drawTreatment(ctx, i, tMs, state);
            return log.filter((c) => c[0] === "fillText" || c[0] === "strokeText").length;
        };
        for (const kind of [
            "headline",
            "split-panel",
            "boxed-words",
            "lower-third",
            "pull-quote",
            "big-stat",
            "chapter",
        ]) {
            expect(texts(kind, 6000, 3000), `${kind} in the middle`).toBeGreaterThan(0);
            expect(texts(kind, 6000, 5990), `${kind} at the end`).toBe(0);
            expect(texts(kind, 20000, 14990), `${kind} ending before its shot`).toBeGreaterThan(0);
        }
    });
});

describe("sketch reveal", () => {
    it("draws with the marker, washed in colour, by the tool alone unless the shot chooses otherwise", () => {
        expect(inputsOf({ kind: "sketch-reveal" }, 4000)).toMatchObject({
            sketch: { pen: "marker", colour: "wash", draws: "tool", skin: "light" },
            wb: 3,
        });
        expect(
            inputsOf({ kind: "sketch-reveal", sketch: { pen: "chalk", draws: "hand", skin: " " } }, 4000).sketch,
        ).toEqual({ pen: "chalk", colour: "wash", draws: "hand", skin: "light" });
        expect(inputsOf({ kind: "print", sketch: { pen: "chalk" } }, 4000)).not.toHaveProperty("sketch");
    });

    it.each([
        // [total s, colour, draws, start, drawing, colouring, final]
        [4.5, "wash", "tool", 0.5, 1.9, 0.9, 4.3],
        [15, "hand", "hand", 0.5, 7, 2.2, 10.7],
        [8, "wash", "tool", 0.5, 4.7, 1.6, 7.8],
        [2, "none", "none", 0.15, 1.5, 0, 2.15],
    ] as const)("over %f s with colour %s drawn by %s", (total, colour, draws, start, drawing, colouring, final) => {
        const t = sketchTiming(total, { colour, draws });
        expect([t.start, t.drawing, t.colouring, t.final].map((v) => Math.round(v * 1000) / 1000)).toEqual([
            start,
            drawing,
            colouring,
            final,
        ]);
    });

    it.each([
        ["pencil", "paper"],
        ["chalk", "chalk"],
        ["neon", "glass"],
        ["marker", "whiteboard"],
        ["brush", "whiteboard"],
    ])("a %s draws on %s", (pen, surface) => expect(sketchSurface(pen)).toBe(surface));

    it("draws the shot's picture as one board element from the start, over the treatment's own time", () => {
        const i = inputsOf({ kind: "sketch-reveal", sketch: { pen: "pencil", colour: "hand" } }, 3000);
        const board = sketchBoard(i);
        expect(board).toMatchObject({ w: 1920, h: 1080, durMs: 4500 });
        expect(board.look).toMatchObject({ board: "paper", colour: "hand", draws: "tool", sleeve: "white" });
        expect(board.elements).toEqual([
            expect.objectContaining({
                kind: "picture",
                picture: "/media/b.png",
                slot: "frame",
                at: 0.5,
                colourDur: 0.9,
            }),
        ]);
        expect(board.elements[0]!.draw).toBeCloseTo(1.9, 9);
    });
});

import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import { loadFaces } from "../fonts/loadFaces";
import { expectGolden, pixelHash } from "../testing/golden";
import { drawTreatment, TREATMENT_PAINTERS } from "./drawTreatment";

/** The kinds the app draws. */
const DRAWN_TREATMENT_KINDS = Object.keys(TREATMENT_PAINTERS);
import { loadTreatment, PLACEHOLDER_COLOUR, treatmentFaces } from "./loadTreatment";
import { TEXT_KINDS } from "./textKinds";
import type { TreatmentInputs } from "./treatmentInputs";

// Sheets of the photo kinds, the text kinds and the sketch, each kind at three times of a 4 s shot, 256 × 144 each.
const W = 256;
const H = 144;
const TIMES = [600, 1700, 3500];

/** A picture of our own, in one of a few colourings. */
function picture(k: number): AnyCanvas {
    const c = makeCanvas(480, 320);
    const ctx = context2d(c);
    const sky = ctx.createLinearGradient(0, 0, 0, 320);
    sky.addColorStop(0, ["#2a5d9f", "#7a3f8f", "#2f7f6f"][k % 3]!);
    sky.addColorStop(1, "#f0b36b");
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, 480, 320);
    ctx.fillStyle = "#fff3c4";
    ctx.beginPath();
    ctx.arc(150 + 80 * k, 120, 50, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = "#203a22";
    ctx.fillRect(0, 230, 480, 90);
    return c;
}

const TEXTS: Record<string, Partial<TreatmentInputs>> = {
    headline: { text: "The river rose overnight", kicker: "Breaking", sub: "Nobody was ready" },
    chapter: { text: "The long winter", kicker: "02", sub: "1816" },
    "place-stamp": { text: "Paris, 1889", sub: "World fair" },
    "point-label": { text: "The old mill", sub: "built 1820", spot: "bottom-right" },
    "lower-third": { text: "Ada Lovelace", sub: "Mathematician" },
    "pull-quote": { text: "We will never give up this land", sub: "A farmer" },
    "split-panel": { text: "Two rivers, one city", kicker: "Geography", sub: "Where they meet" },
    "big-stat": { text: "$1,500 a year", kicker: "Cost", sub: "for every family" },
    "boxed-words": { text: "Nobody saw it coming", kicker: "Now" },
};

function inputs(kind: string): TreatmentInputs {
    const text = kind in TEXT_KINDS;
    return {
        v: 3,
        kind,
        ...(text ? {} : { text: "Summer 1969" }),
        pictures: ["a.png", "b.png", "c.png"],
        w: W,
        h: H,
        clipMs: 4000,
        pace: 1,
        latin: true,
        rtl: false,
        font: "Arial",
        ...(text ? { accent: "#FFE44D", panel: "#111318", type: "impact", exit: true, ...TEXTS[kind] } : {}),
    };
}

async function sheet(kinds: string[]): Promise<AnyCanvas> {
    const out = makeCanvas(W * TIMES.length, H * kinds.length);
    const s = context2d(out);
    const frame = makeCanvas(W, H);
    const ctx = context2d(frame);
    for (const [row, kind] of kinds.entries()) {
        const i = inputs(kind);
        await loadFaces(treatmentFaces(i));
        const state = await loadTreatment(i, async (path) => picture(path.charCodeAt(0) - 97), true);
        for (const [col, t] of TIMES.entries()) {
            drawTreatment(ctx, i, t, state);
            s.drawImage(frame, col * W, row * H);
        }
        drawTreatment(ctx, i, TIMES[1]!, state);
        const again = await pixelHash(frame);
        drawTreatment(ctx, i, TIMES[2]!, state);
        drawTreatment(ctx, i, TIMES[1]!, state);
        expect(await pixelHash(frame), kind).toBe(again);
    }
    return out;
}

describe("photo treatments", () => {
    beforeAll(async () => {
        await loadFaces(treatmentFaces({ kind: "print", latin: true, font: "Arial" }));
    });

    it("draw each photo kind at three times as the golden sheet shows", async () => {
        const kinds = DRAWN_TREATMENT_KINDS.filter((k) => !(k in TEXT_KINDS) && k !== "sketch-reveal");
        expect(kinds).toHaveLength(21);
        await expectGolden("treatments-photo", await sheet(kinds));
    });

    it("draw the sketch on its board at three times as the golden sheet shows", async () => {
        expect(DRAWN_TREATMENT_KINDS).toContain("sketch-reveal");
        await expectGolden("treatments-sketch", await sheet(["sketch-reveal"]));
    });

    it("draw each text kind at three times as the golden sheet shows", async () => {
        await expectGolden("treatments-text", await sheet(Object.keys(TEXT_KINDS)));
    });

    it("build a preview on a grey placeholder when the first picture will not load", async () => {
        const state = await loadTreatment(inputs("old-tv"), async () => Promise.reject(new Error("gone")), false);
        expect(state.placeholder).toBe(true);
        const p = context2d(state.pictures[0] as AnyCanvas).getImageData(600, 400, 1, 1).data;
        expect([...p]).toEqual([0x3a, 0x3a, 0x3a, 255]);
        expect(PLACEHOLDER_COLOUR).toBe("#3a3a3a");
    });
});

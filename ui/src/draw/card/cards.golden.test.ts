import { beforeAll, describe, expect, it } from "vitest";
import { defaultCaption, type Shot } from "../../project/document";
import { BACKDROPS } from "../backdrops";
import { context2d, makeCanvas } from "../canvas";
import { loadFaces } from "../fonts/loadFaces";
import { expectGolden, isBlank, pixelHash } from "../testing/golden";
import { cardSpec, type CardSpec } from "./cardInputs";
import { ENTRANCES, TEMPLATES, TYPE_STYLES } from "./cardTypes";
import { cardAssets, cardFaces, drawCardFrame } from "./drawCardFrame";

// Goldens are drawn at 480 × 270; the caption size shrinks with the frame.
const W = 480;
const H = 270;
const TIMES = [150, 600, 1500, 2800];

const CARDS: Record<string, Record<string, unknown>> = {
    statement: { graphicText: "Rivers shape the land", graphicEmphasis: "the land" },
    stat: { graphicText: "Ninety percent fresh water", graphicIcon: "droplet" },
    quote: { graphicText: "The best way out is always through", graphicSub: "Robert Frost, 1915" },
    "underline-title": { graphicText: "The long road home", graphicKicker: "Chapter two" },
    "two-tone": { graphicText: "Old roads for new cities", graphicEmphasis: "new" },
    boxed: { graphicText: "Nobody saw it coming", graphicEmphasis: "Nobody" },
    framed: { graphicText: "A frame of mind" },
    rise: { graphicText: "The tide turns" },
    slide: { graphicText: "Slide into the story", graphicIcon: "rocket" },
    drop: { graphicText: "Then everything dropped" },
    "icon-title": { graphicText: "Winners take all", graphicIcon: "trophy" },
    "number-label": { graphicText: "$1,250,000 raised" },
    list: { graphicItems: ["Clean water", "Good roads", "Fair courts"] },
    rank: { graphicText: "7 Wonders" },
    flow: { graphicItems: ["Seed", "Sprout", "Harvest"] },
    date: { graphicText: "July 4, 1776" },
};

const project = (typeIndex: number) => ({
    aspectRatio: "16:9" as const,
    cardBackground: "#101018",
    graphicsType: TYPE_STYLES[typeIndex % TYPE_STYLES.length]!.id,
    caption: { ...defaultCaption(), highlight: "#f5b800", size: 16 },
});

function spec(template: string, entrance: string, index: number): CardSpec {
    const shot: Shot = {
        id: `shot_${template}`,
        footage: "motion-graphic",
        visualPrompt: "",
        weight: 1,
        graphicTemplate: template,
        graphicEntrance: entrance,
        graphicBackdrop: "plain",
        ...CARDS[template],
    };
    const said = "one two three";
    const base = cardSpec(project(index), shot, 3000, {
        spoken: said.split(" ").map((text, i) => ({ text, startMs: 100 + 300 * i })),
    });
    return { ...base, w: W, h: H };
}

function frame(s: CardSpec, t: number, assets = cardAssets(s)) {
    const canvas = makeCanvas(W, H);
    drawCardFrame(context2d(canvas), s, t, assets);
    return canvas;
}

beforeAll(async () => {
    await loadFaces(TYPE_STYLES.flatMap((style) => cardFaces({ type: style } as CardSpec)));
});

describe("card goldens", () => {
    it.each(TEMPLATES.map((row, i) => [row.id, i] as const))(
        "%s: five entrances at four times",
        async (template, index) => {
            // One sheet per template: a row per entrance, a column per time.
            const sheet = makeCanvas(W * TIMES.length, H * ENTRANCES.length);
            const ctx = context2d(sheet);
            ENTRANCES.forEach((entrance, row) => {
                const s = spec(template, entrance, index);
                const assets = cardAssets(s);
                TIMES.forEach((t, col) => ctx.drawImage(frame(s, t, assets), col * W, row * H));
            });
            await expectGolden(`card-${template}`, sheet);
        },
    );
});

describe("right-to-left cards", () => {
    it("mirror a list's bullets and slide", async () => {
        const s = { ...spec("list", "auto", 0), rtl: true };
        const sheet = makeCanvas(W * TIMES.length, H);
        const ctx = context2d(sheet);
        const assets = cardAssets(s);
        TIMES.forEach((t, col) => ctx.drawImage(frame(s, t, assets), col * W, 0));
        await expectGolden("card-list-rtl", sheet);
        // The bullets (accent pixels) stand right of the text.
        const pixels = context2d(frame(s, 1500)).getImageData(0, 0, W, H).data;
        const accentXs: number[] = [];
        for (let i = 0; i < pixels.length; i += 4)
            if (pixels[i]! > 200 && pixels[i + 1]! > 150 && pixels[i + 2]! < 60) accentXs.push((i / 4) % W);
        expect(accentXs.length).toBeGreaterThan(0);
        expect(Math.min(...accentXs)).toBeGreaterThan(W / 2);
    });
});

describe("backdrop goldens", () => {
    // Gradients are dithered, so these pictures are small: 240 × 135, two times each.
    it("every backdrop at two times", async () => {
        const [w, h] = [240, 135];
        const sheet = makeCanvas(w * 2, h * BACKDROPS.length);
        const ctx = context2d(sheet);
        BACKDROPS.forEach((backdrop, row) => {
            const s = { ...spec("statement", "auto", 0), backdrop, text: "", w, h };
            [400, 2600].forEach((t, col) => {
                const cell = makeCanvas(w, h);
                drawCardFrame(context2d(cell), s, t, cardAssets(s));
                ctx.drawImage(cell, col * w, row * h);
            });
        });
        await expectGolden("backdrops", sheet);
    });
});

describe("card frames", () => {
    it("come out the same drawn again or out of order, backdrops and scrambling included", async () => {
        for (const [template, backdrop] of [
            ["statement", "grain"],
            ["rank", "shapes"],
            ["list", "gradient"],
            ["flow", "sweep"],
            ["two-tone", "grid"],
        ] as const) {
            const s = { ...spec(template, "scramble", 0), backdrop };
            const assets = cardAssets(s);
            const first = await pixelHash(frame(s, 420, assets));
            await pixelHash(frame(s, 2500, assets));
            await pixelHash(frame(s, 90, assets));
            expect(await pixelHash(frame(s, 420, assets)), `${template} on ${backdrop}`).toBe(first);
            expect(await pixelHash(frame(s, 420)), `${template} with fresh assets`).toBe(first);
            expect(isBlank(frame(s, 420))).toBe(false);
        }
    });

    it("move with time on animated backdrops and hold still on plain ones", async () => {
        const grain = { ...spec("statement", "auto", 0), backdrop: "grain" };
        expect(await pixelHash(frame(grain, 2000))).not.toBe(await pixelHash(frame(grain, 2070)));
        const plain = { ...spec("statement", "auto", 0), backdrop: "plain" };
        expect(await pixelHash(frame(plain, 1000))).toBe(await pixelHash(frame(plain, 1100)));
    });
});

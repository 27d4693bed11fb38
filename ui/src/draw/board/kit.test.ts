import { describe, expect, it } from "vitest";
import { barLayout, shapeAspect, valueLabel } from "./figures";
import { fitAspect, pageCell, SLOTS, slotRect } from "./layout";
import { handFont, textLines } from "./lettering";
import { drawTool, keyOwnHand } from "./sprites";
import { recordingContext } from "../testing/recordingContext";
import { picture } from "./strokes/strokes.fixture";
import { surfaceOf } from "./surfaces";
import { pictureBoardInputs } from "./pictureBoard";
import { LIMITS } from "../../project/limits";

const near = (a: readonly number[], b: readonly number[]) => a.forEach((v, k) => expect(v).toBeCloseTo(b[k]!, 6));

describe("board surfaces", () => {
    it.each([
        ["chalk", "chalk", true],
        ["glass", "neon", true],
        ["no-such-board", "marker", false],
        [undefined, "marker", false],
    ])("%s has pen %s", (id, pen, dark) => {
        expect(surfaceOf(id).pen).toBe(pen);
        expect(surfaceOf(id).dark).toBe(dark);
    });

    it("draws the whiteboard for a surface it does not know", () => {
        expect(surfaceOf("plywood").id).toBe("whiteboard");
    });
});

describe("tools", () => {
    /** The length of the part of a tool whose shading starts from the given colour. */
    function partLength(tool: Parameters<typeof drawTool>[1], light: string): number | undefined {
        const { ctx, log } = recordingContext();
        drawTool(ctx, tool, "#1d2330");
        const at = log.findIndex((r) => r[0] === "addColorStop" && r[1] === 0 && r[2] === light);
        const rect = log.slice(at).find((r) => r[0] === "fillRect");
        return at < 0 || !rect ? undefined : (rect[3] as number);
    }

    it.each([
        ["marker", "its white barrel 300 long", "#ffffff", 300],
        ["pencil", "its yellow body 250 long", "#ffd34d", 250],
        ["chalk", "its stick 150 long", "#f6f4ec", 150],
    ] as const)("draws the %s with %s", (tool, _, light, length) => {
        expect(partLength(tool, light)).toBe(length);
    });
});

describe("pages and slots", () => {
    it("places pages on a grid 14 % of a frame apart, across, down or square", () => {
        near(pageCell(100, 50, 4, 4, undefined), [114, 57, 100, 50]);
        near(pageCell(100, 50, 3, 3, "across"), [228, 0, 100, 50]);
        near(pageCell(100, 50, 3, 3, "down"), [0, 114, 100, 50]);
    });

    it.each([
        { name: "wide title", w: 1000, h: 500, slot: "title", rect: [60, 25, 880, 80] },
        { name: "tall title", w: 500, h: 1000, slot: "title", rect: [35, 50, 430, 100] },
        { name: "unknown slot is the centre", w: 1000, h: 500, slot: "nowhere", rect: [160, 120, 680, 290] },
        {
            name: "wide left with a top band of 0.1 and a host at the right taking 0.3",
            w: 1000,
            h: 500,
            slot: "left",
            band: { edge: "top", share: 0.1 },
            host: { edge: "right", share: 0.3 },
            rect: [35, 50 + 0.25 * 450, 280, 0.56 * 450],
        },
        {
            name: "the larger bottom share of band and host",
            w: 1000,
            h: 500,
            slot: "hero",
            band: { edge: "bottom", share: 0.1 },
            host: { edge: "center", share: 0.2 },
            rect: [100, 0.08 * 400, 800, 0.76 * 400],
        },
    ])("$name", ({ w, h, slot, band, host, rect }) => {
        near(slotRect(w, h, 1, 1, slot, undefined, band, host), rect);
    });

    it("lets a page hold one thing in each of its slots (the whole frame is a treatment's, not a board's)", () => {
        expect(Object.keys(SLOTS).filter((slot) => slot !== "frame")).toHaveLength(LIMITS.pageThings);
    });

    it("fits the largest rect of an aspect, centred", () => {
        near(fitAspect([0, 0, 200, 100], 1), [50, 0, 100, 100]);
        near(fitAspect([0, 0, 100, 200], 2), [0, 75, 100, 50]);
    });
});

describe("handwriting", () => {
    it.each([
        {
            text: "Sleep, water, sunlight, and friends",
            caption: false,
            emphasis: undefined,
            lines: ["Sleep", "water", "sunlight", "friends"],
        },
        { text: "Prices rose 3,5 percent", caption: false, emphasis: undefined, lines: ["Prices rose", "3,5 percent"] },
        {
            text: "the one habit that changes everything for you",
            caption: false,
            emphasis: "changes everything",
            lines: ["the one", "habit that", "changes everything", "for you"],
        },
        // Caption lines hold about five words, other lines about three.
        {
            text: "a b c d e f g h i j k l",
            caption: true,
            emphasis: undefined,
            lines: ["a b c d", "e f g h", "i j k l"],
        },
        { text: "a b c d e f g h", caption: false, emphasis: undefined, lines: ["a b c", "d e f", "g h"] },
    ])("$text", ({ text, caption, emphasis, lines }) => {
        expect(textLines(text, caption, emphasis)).toEqual(lines);
    });

    it.each([
        { text: "یہ ایک نوٹ ہے", family: "Noto Nastaliq Urdu", factor: 1.9 },
        { text: "هذه ملاحظة", family: "Noto Naskh Arabic", factor: 1.45 },
        { text: "A longer sentence in the classic hand", family: "Caveat", factor: 1.1 },
        { text: "Short note", family: "Permanent Marker", factor: 1.1 },
    ])("$text is written in $family", ({ text, family, factor }) => {
        const font = handFont("classic", text, [text], false);
        expect(font.family.startsWith(`"${family}"`)).toBe(true);
        expect(font.factor).toBe(factor);
    });
});

describe("own hand picture", () => {
    const hand = (border: [number, number, number, number]) =>
        picture(60, 60, (x, y) => (x < 10 || y < 10 || x >= 50 || y >= 50 ? border : [200, 150, 120, 255]));

    it("keys an opaque white border off the hand", () => {
        const px = hand([255, 255, 255, 255]);
        expect(keyOwnHand(px)).toBe(true);
        expect(px.data[3]).toBe(0);
        expect(px.data[(30 * 60 + 30) * 4 + 3]).toBe(255);
    });

    it("uses a transparent picture as it is", () => {
        const px = hand([255, 255, 255, 0]);
        expect(keyOwnHand(px)).toBe(false);
        expect(px.data[(30 * 60 + 30) * 4 + 3]).toBe(255);
    });
});

describe("shapes and charts", () => {
    it.each([
        ["arrow", false, 1.8],
        ["arrow", true, 0.6],
        ["underline", false, 4],
        ["highlight", false, 4.5],
        ["box", false, 1.4],
        ["circle", true, 1],
    ] as const)("%s (tall %s) has aspect %d", (shape, tall, aspect) => {
        expect(shapeAspect(shape, tall)).toBe(aspect);
    });

    it("makes bar heights proportional to the values, at least 3 line widths", () => {
        const chart = { points: [10, 40, 20, 0].map((value, k) => ({ label: `q${k}`, value })) };
        const L = barLayout(chart, 800, 500, false);
        const heights = L.bars.map((b) => b.rect[3]);
        expect(heights[1]).toBeCloseTo(0.6 * 500);
        expect(heights[0]! / heights[1]!).toBeCloseTo(0.25);
        expect(heights[3]).toBeCloseTo(3 * L.p);
        // Bars share 90 % of the width from the left; right to left they start from the right.
        expect(L.bars[0]!.rect[0]).toBeLessThan(L.bars[1]!.rect[0]);
        const rtl = barLayout(chart, 800, 500, true);
        expect(rtl.bars[0]!.rect[0]).toBeGreaterThan(rtl.bars[1]!.rect[0]);
    });

    it("labels values with at most one decimal, thousands separators, prefix and unit", () => {
        expect(valueLabel({ points: [], prefix: "$", unit: "k" }, 12345.678)).toBe("$12,345.7k");
    });

    // A value near the largest number keeps its bar inside the chart and its label short: the height
    // of a bar is a share of the tallest, and what a bar makes (hatching, label) follows its size.
    it.each([1e308, 1.7976931348623157e308, 1e21, 2.1e13])("draws a bar of %d as the tallest, in bounds", (big) => {
        const chart = { points: [5, big].map((value, k) => ({ label: `q${k}`, value })) };
        const L = barLayout(chart, 800, 500, false);
        expect(L.bars[1]!.rect[3]).toBeCloseTo(0.6 * 500);
        expect(L.bars[0]!.rect[3]).toBeCloseTo(3 * L.p);
        expect(valueLabel(chart, big).length).toBeLessThanOrEqual(30);
    });

    it("lays out a value beyond a double as it lays out none", () => {
        const chart = { points: [5, Infinity, NaN].map((value, k) => ({ label: `q${k}`, value })) };
        const L = barLayout(chart, 800, 500, false);
        for (const bar of L.bars) for (const v of bar.rect) expect(Number.isFinite(v)).toBe(true);
        expect(L.bars[0]!.rect[3]).toBeCloseTo(0.6 * 500);
    });
});

describe("one picture as a board", () => {
    it("is a single picture element from the start, drawn for 60 % and coloured for 25 % of the length", () => {
        const inputs = pictureBoardInputs("/p.png", 1920, 1080, 5000, { look: { board: "paper" } });
        expect(inputs).toMatchObject({
            wb: 3,
            w: 1920,
            h: 1080,
            durMs: 5000,
            look: { board: "paper", pullBack: false },
        });
        expect(inputs.elements).toEqual([
            { kind: "picture", page: 1, slot: "hero", at: 0, draw: 3, colourDur: 1.25, picture: "/p.png" },
        ]);
    });
});

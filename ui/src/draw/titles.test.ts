import { describe, expect, it } from "vitest";
import { frameBox } from "./frameBox";
import { recordingContext } from "./testing/recordingContext";
import type { Shot } from "../project/document";
import { drawGraphicTitle, drawnTitle } from "./titles";

const FACE = '"Space Grotesk Variable", "Space Grotesk", Inter, sans-serif';
// Half the font size per character.
const measure = (text: string, font: string) => text.length * 0.5 * Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1]);

describe("chart and timeline title", () => {
    it.each([
        [
            "fades in and rises: a quarter way",
            1920,
            1080,
            "Rainfall by month",
            125,
            64,
            0.578125,
            960,
            108 + 56 + 24 * 0.421875,
        ],
        ["half way", 1920, 1080, "Rainfall by month", 250, 64, 0.875, 960, 108 + 56 + 24 * 0.125],
        ["in place from 500 ms", 1920, 1080, "Rainfall by month", 4000, 64, 1, 960, 164],
        ["a long title is fitted to the box width", 1920, 1080, "x".repeat(60), 500, 51.2, 1, 960, 164],
        ["portrait box, trimmed", 1080, 1920, "  Rainfall  ", 500, 64, 1, 540, 307.2 + 56],
        ["scales with the unit", 960, 540, "Rainfall", 500, 32, 1, 480, 54 + 28],
    ])("%s", (_, w, h, text, t, size, alpha, x, y) => {
        const { ctx, log } = recordingContext(measure);
        drawGraphicTitle(ctx, text, { ink: "#ffffff" }, frameBox(w, h), t);
        const font = log.filter(([name]) => name === "font=").at(-1)?.[1];
        expect(font).toBe(`700 ${size}px ${FACE}`);
        const drawn = log.filter(([name]) => name !== "font=");
        expect(drawn).toEqual([
            ["save"],
            ["fillStyle=", "#ffffff"],
            ["globalAlpha=", expect.closeTo(alpha, 9)],
            ["textAlign=", "center"],
            ["textBaseline=", "middle"],
            ["fillText", text.trim(), expect.closeTo(x, 9), expect.closeTo(y, 9)],
            ["restore"],
        ]);
    });

    it.each([
        ["before the clip starts", "Rainfall", -1],
        ["at the first frame", "Rainfall", 0],
        ["without a title", "   ", 800],
    ])("paints nothing %s", (_, text, t) => {
        const { ctx, log } = recordingContext(measure);
        drawGraphicTitle(ctx, text, { ink: "#ffffff" }, frameBox(1920, 1080), t);
        expect(log).toEqual([]);
    });
});

describe("the title a data shot draws", () => {
    it.each([
        ["a chart without a title of its own draws the prompt", { footage: "chart", chart: { kind: "bar" } }, "Rain"],
        ["a chart's own title", { footage: "chart", chart: { kind: "bar", title: " Rainfall " } }, "Rainfall"],
        ["a chart whose title was emptied", { footage: "chart", chart: { kind: "bar", title: "  " } }, "Rain"],
        ["a timeline without a title of its own", { footage: "timeline", timeline: { events: [] } }, "Rain"],
        ["a timeline's own title", { footage: "timeline", timeline: { title: "The storm" } }, "The storm"],
        ["a map without a caption draws the prompt", { footage: "map", map: { kind: "route" } }, "Rain"],
        ["a map's caption", { footage: "map", map: { kind: "route", label: "Around Africa" } }, "Around Africa"],
        ["a figure scene's corner tag", { footage: "figures", figures: { groups: [], tag: "Day one" } }, "Day one"],
        ["a figure scene without a tag draws none", { footage: "figures", figures: { groups: [] } }, ""],
        ["a picture draws no title", { footage: "ai-image" }, ""],
    ])("%s", (_, fields, title) => {
        expect(drawnTitle({ visualPrompt: " Rain ", ...fields } as unknown as Shot)).toBe(title);
    });
});

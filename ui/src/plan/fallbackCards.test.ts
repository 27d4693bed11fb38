import { describe, expect, it } from "vitest";
import { fallbackCard, type PlannedShot } from "./fallbackCards";

const planned = (over: Partial<PlannedShot>): PlannedShot => ({
    footage: "chart",
    visualPrompt: "Rainfall doubled in ten years",
    weight: 2,
    fromWord: 4,
    motion: "push-in",
    transition: "fade",
    loc: "harbour",
    cast: ["mayor"],
    ...over,
});

const KEPT = { weight: 2, fromWord: 4, motion: "push-in", transition: "fade", loc: "harbour", cast: ["mayor"] };

describe("fallback cards", () => {
    it.each([
        [
            "a chart becomes a stat of its title",
            { chart: { kind: "bar", title: " Rainfall by decade ", points: [] } },
            { template: "stat", visualPrompt: "Rainfall by decade" },
        ],
        [
            "a chart without a title keeps the planned text",
            { chart: { kind: "bar", points: [{ label: "1990", value: 4 }] } },
            { template: "stat", visualPrompt: "Rainfall doubled in ten years" },
        ],
        [
            "a blank chart title counts as none",
            { chart: { kind: "bar", title: "   " } },
            { template: "stat", visualPrompt: "Rainfall doubled in ten years" },
        ],
        [
            "a title that is no text counts as none",
            { chart: { kind: "bar", title: 1990 } },
            { template: "stat", visualPrompt: "Rainfall doubled in ten years" },
        ],
        [
            "a map becomes a statement of its label",
            { footage: "map", map: { kind: "pins", places: ["Lisbon"], label: "The old port" } },
            { template: "statement", visualPrompt: "The old port" },
        ],
        [
            "a map without a label keeps the planned text",
            { footage: "map", map: { kind: "pins", places: ["Atlantis"] } },
            { template: "statement", visualPrompt: "Rainfall doubled in ten years" },
        ],
        [
            "a timeline becomes an underline-title of its title",
            { footage: "timeline", timeline: { title: "The war years", events: [] } },
            { template: "underline-title", visualPrompt: "The war years" },
        ],
        [
            "a timeline without a title keeps the planned text",
            { footage: "timeline", timeline: { events: [{ when: "1914", label: "War" }] } },
            { template: "underline-title", visualPrompt: "Rainfall doubled in ten years" },
        ],
        [
            "a stick-figure scene becomes an underline-title of the planned text, never its tag",
            { footage: "figures", figures: { tag: "1850 London", groups: [] } },
            { template: "underline-title", visualPrompt: "Rainfall doubled in ten years" },
        ],
        [
            "a template planned on the graphic is replaced",
            { template: "list", items: ["a", "b"], chart: { title: "Rain" } },
            { template: "stat", visualPrompt: "Rain", items: ["a", "b"] },
        ],
    ])("%s", (_, over, want) => {
        const card = fallbackCard(planned(over as Partial<PlannedShot>));
        expect(card).toEqual({ ...KEPT, footage: "motion-graphic", ...want });
    });

    it.each(["ai-image", "motion-graphic", "constructor"])("leaves %s footage as planned", (footage) => {
        const shot = planned({ footage, template: "stat" });
        expect(fallbackCard(shot)).toBe(shot);
    });
});

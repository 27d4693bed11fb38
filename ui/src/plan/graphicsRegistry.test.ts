import { describe, expect, it } from "vitest";
import type { Palette } from "../draw/backdrops";
import { NO_CHART_DATA } from "../draw/charts/drawChart";
import { GRAPHIC_DRAWERS } from "../draw/clips/graphicClip";
import { NO_TIMELINE_EVENTS } from "../draw/timelines/drawTimeline";
import { frameBox } from "../draw/frameBox";
import type { Scene, Shot } from "../project/document";
import type { PlannedShot } from "./fallbackCards";
import { GRAPHIC_FOOTAGE, graphicFootage, type GraphicClipPlan } from "./graphicsRegistry";

const scene = (narration: string): Scene => ({ id: "s1", index: 0, narration, visualPrompt: "" });
const planned = (over: Partial<PlannedShot>): PlannedShot => ({
    footage: "chart",
    visualPrompt: "Rain",
    weight: 2,
    motion: "zoom-in",
    ...over,
});
const shot = (over: Partial<Shot>): Shot => ({
    id: "c1",
    footage: "chart",
    visualPrompt: "Rain by month",
    weight: 1,
    ...over,
});
const palette: Palette = {
    bg: "#000000",
    accent: "#ff0000",
    ink: "#ffffff",
    muted: "#888888",
    faint: "#222222",
    mapTheme: "clean",
};

describe("graphics registry", () => {
    it("holds the chart, timeline, map and figures entries, each drawn by the clip streaming", () => {
        expect(GRAPHIC_FOOTAGE.map((e) => e.footage)).toEqual(["chart", "timeline", "map", "figures"]);
        for (const entry of GRAPHIC_FOOTAGE) expect(GRAPHIC_DRAWERS.map((d) => d.footage)).toContain(entry.footage);
        expect(graphicFootage("timeline")?.footage).toBe("timeline");
        expect(graphicFootage("motion-graphic")).toBeUndefined();
        expect(graphicFootage("figures")?.footage).toBe("figures");
    });

    it("keeps checked data, or turns the shot into its fallback card", () => {
        const chart = graphicFootage("chart")!;
        const rain = (june: number) =>
            planned({
                chart: {
                    kind: "bar",
                    title: "Rain",
                    points: [
                        { label: "May", value: 3 },
                        { label: "June", value: june },
                    ],
                },
            });
        const said = chart.check(rain(7), scene("3 in May, 7 in June"), undefined);
        expect(said).toMatchObject({ footage: "chart", motion: "zoom-in", chart: { kind: "bar", title: "Rain" } });
        const unsaid = chart.check(rain(8), scene("3 in May, 7 in June"), undefined);
        expect(unsaid).toMatchObject({
            footage: "motion-graphic",
            template: "stat",
            visualPrompt: "Rain",
            motion: "zoom-in",
        });
        expect(unsaid.chart).toBeUndefined();
        const timeline = graphicFootage("timeline")!;
        const short = timeline.check(
            planned({
                footage: "timeline",
                timeline: {
                    title: "The wall",
                    events: [
                        { when: "1961", label: "up" },
                        { when: "1975", label: "?" },
                    ],
                },
            }),
            scene("In 1961 it went up."),
            undefined,
        );
        expect(short).toMatchObject({
            footage: "motion-graphic",
            template: "underline-title",
            visualPrompt: "The wall",
        });
    });

    it("adopts the checked data onto the shot", () => {
        const checked = planned({ chart: { kind: "counter", points: [{ label: "", value: 3 }] } });
        expect(graphicFootage("chart")!.adopt(checked, shot({ graphicText: "x" }))).toMatchObject({
            id: "c1",
            graphicText: "x",
            chart: checked.chart,
        });
        const events = {
            events: [
                { when: "1961", label: "a" },
                { when: "1989", label: "b" },
            ],
        };
        expect(
            graphicFootage("timeline")!.adopt(planned({ timeline: events }), shot({ footage: "timeline" })).timeline,
        ).toEqual(events);
    });

    it.each([
        ["a chart without data", "chart", shot({}), NO_CHART_DATA],
        ["a chart without points", "chart", shot({ chart: { kind: "bar", points: [] } }), NO_CHART_DATA],
        [
            "a chart of an unknown kind",
            "chart",
            shot({ chart: { kind: "radar", points: [{ value: 1 }] } }),
            NO_CHART_DATA,
        ],
        [
            "a timeline without events",
            "timeline",
            shot({ footage: "timeline", timeline: { events: [] } }),
            NO_TIMELINE_EVENTS,
        ],
    ] as const)("fails to plan %s", async (_, footage, s, sentence) => {
        expect(await graphicFootage(footage)!.plan(s, 4000, frameBox(1920, 1080), palette, undefined)).toBe(sentence);
    });

    it("plans PNG clips of the chart and timeline lengths", async () => {
        const chart = (await graphicFootage("chart")!.plan(
            shot({ chart: { kind: "bar", points: [{ value: 1 }, { value: 2 }] } }),
            30000,
            frameBox(1920, 1080),
            palette,
            undefined,
        )) as GraphicClipPlan;
        expect([chart.clipMs, chart.jpeg]).toEqual([12000, false]);
        const timeline = (await graphicFootage("timeline")!.plan(
            shot({ footage: "timeline", timeline: { events: [{ when: "1961" }, { when: "1989" }] } }),
            4000,
            frameBox(1920, 1080),
            palette,
            undefined,
        )) as GraphicClipPlan;
        expect([timeline.clipMs, timeline.jpeg]).toEqual([3100, false]);
    });
});

import { describe, expect, it } from "vitest";
import {
    buttonZoom,
    contentWidth,
    dropLaneMarks,
    fitScale,
    followPlayhead,
    laneAt,
    laneList,
    laneRows,
    rulerStep,
    seekTime,
    sliderPosition,
    sliderScale,
    timelineEndMs,
    wheelZoom,
    zoomPercent,
} from "./view";
import type { Track } from "../project/document";

describe("zoom", () => {
    it.each([
        { name: "wheel up", got: wheelZoom(60, true), want: 69 },
        { name: "wheel down", got: wheelZoom(69, false), want: 60 },
        { name: "button in", got: buttonZoom(60, true), want: 84 },
        { name: "button out", got: buttonZoom(84, false), want: 60 },
        { name: "never above 400", got: buttonZoom(350, true), want: 400 },
        { name: "never below 2", got: wheelZoom(2.1, false), want: 2 },
        { name: "slider at 0", got: sliderScale(0), want: 2 },
        { name: "slider at 1", got: sliderScale(1), want: 400 },
        { name: "slider halfway is the geometric middle", got: sliderScale(0.5), want: Math.sqrt(800) },
        { name: "fit 10 minutes into 1392 px", got: fitScale(1392, 600_000), want: 2 },
        { name: "fit 60 s into 1392 px", got: fitScale(1392, 60_000), want: 20 },
        { name: "fit an empty video keeps the default", got: fitScale(1392, 0), want: 60 },
    ])("$name", ({ got, want }) => {
        expect(got).toBeCloseTo(want, 6);
    });

    it("shows the scale as a percentage of 60 px/s and the slider round-trips", () => {
        expect([zoomPercent(60), zoomPercent(84), zoomPercent(2)]).toEqual([100, 140, 3]);
        expect(sliderScale(sliderPosition(123))).toBeCloseTo(123, 6);
    });
});

describe("ruler", () => {
    it.each([
        [400, 0.5],
        [140, 0.5],
        [139, 1],
        [60, 2],
        [14, 5],
        [7, 10],
        [4, 30],
        [2, 60],
        [0.5, 300],
        [0.1, 300],
    ])("at %f px/s steps %f s", (scale, step) => {
        expect(rulerStep(scale)).toEqual({ stepSec: step, minorSec: step / 5 });
    });
});

describe("content and scrolling", () => {
    const track = (clips: [number, number][]): Track => ({
        id: "t",
        kind: "overlay",
        name: "o",
        muted: false,
        locked: false,
        clips: clips.map(([startMs, durationMs], i) => ({
            id: `c${i}`,
            kind: "image",
            label: "",
            startMs,
            durationMs,
            sourceInMs: 0,
            volume: 1,
            fadeMs: 0,
            x: 0.5,
            y: 0.5,
            scale: 0.35,
            opacity: 1,
        })),
    });

    it.each([
        { name: "video end", end: timelineEndMs(10_000, [track([[1000, 2000]])]), scale: 60, want: 840 },
        {
            name: "a layer clip past the end",
            end: timelineEndMs(10_000, [track([[9000, 6000]])]),
            scale: 60,
            want: 1140,
        },
        { name: "never under 320", end: timelineEndMs(0, []), scale: 60, want: 320 },
    ])("content width: $name", ({ end, scale, want }) => {
        expect(contentWidth(end, scale)).toBe(want);
    });

    it.each([
        { name: "inside the view", px: 500, scroll: 0, width: 1000, dragging: false, want: undefined },
        { name: "exactly 40 px from the right", px: 960, scroll: 0, width: 1000, dragging: false, want: undefined },
        { name: "within 40 px of the right", px: 961, scroll: 0, width: 1000, dragging: false, want: 841 },
        { name: "left of the view", px: 100, scroll: 400, width: 1000, dragging: false, want: 0 },
        { name: "left of the view, far in", px: 3000, scroll: 4000, width: 1000, dragging: false, want: 2880 },
        { name: "while dragging", px: 5000, scroll: 0, width: 1000, dragging: true, want: undefined },
    ])("follows the playhead: $name", ({ px, scroll, width, dragging, want }) => {
        expect(followPlayhead(px, scroll, width, dragging)).toBe(want);
    });

    it("seeks within the video", () => {
        expect([seekTime(-10, 60, 5000), seekTime(120, 60, 5000), seekTime(900, 60, 5000)]).toEqual([0, 2000, 5000]);
    });
});

describe("lanes", () => {
    const t = (id: string, kind: Track["kind"]): Track => ({
        id,
        kind,
        name: id,
        muted: false,
        locked: false,
        clips: [],
    });
    const tracks = [t("o1", "overlay"), t("a1", "audio"), t("o2", "overlay"), t("a2", "audio")];

    it("marks the lanes that take dropped files with their kind, layer and scale", () => {
        const marks = laneList({ tracks: [t("o1", "overlay"), t("a1", "audio")] }, []).map((l) => [
            l.id,
            dropLaneMarks(l, 80),
        ]);
        const layer = (id: string) => ({ "data-drop-lane": "layer", "data-px-per-second": "80", "data-track-id": id });
        expect(Object.fromEntries(marks)).toEqual({
            o1: layer("o1"),
            captions: {},
            visual: { "data-drop-lane": "scene", "data-px-per-second": "80" },
            transitions: {},
            light: {},
            narration: { "data-drop-lane": "narration", "data-px-per-second": "80" },
            sfx: {},
            a1: layer("a1"),
            music: { "data-drop-lane": "music", "data-px-per-second": "80" },
        });
    });

    it("orders the groups and layers and leaves out hidden lanes", () => {
        expect(laneList({ tracks }, []).map((l) => `${l.group}:${l.id}:${l.height}`)).toEqual([
            "Picture:o2:54",
            "Picture:o1:54",
            "Picture:captions:32",
            "Picture:visual:54",
            "Cuts:transitions:28",
            "Cuts:light:28",
            "Sound:narration:54",
            "Sound:sfx:28",
            "Sound:a1:54",
            "Sound:a2:54",
            "Sound:music:54",
        ]);
        const hidden = laneList({ tracks: [] }, ["captions", "transitions", "light", "sfx"]);
        expect(hidden.map((l) => l.id)).toEqual(["visual", "narration", "music"]);
    });

    it("puts a header over each group and finds the lane under a height", () => {
        const rows = laneRows(laneList({ tracks: [] }, ["captions", "light", "sfx"]));
        expect(rows.map((r) => [r.header ?? r.lane!.id, r.top])).toEqual([
            ["Picture", 28],
            ["visual", 46],
            ["Cuts", 100],
            ["transitions", 118],
            ["Sound", 146],
            ["narration", 164],
            ["music", 218],
        ]);
        expect([laneAt(rows, 50)?.id, laneAt(rows, 110)?.id, laneAt(rows, 271)?.id]).toEqual([
            "visual",
            undefined,
            "music",
        ]);
    });
});

import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project, type Shot } from "../../../project/document";
import {
    backdropChoices,
    backgroundOnAll,
    chooseBackdrop,
    chooseMove,
    MAP_MOVES,
    mapWritesFigures,
    placesText,
    readPlaces,
    withDistance,
    withPointNumber,
    withStage,
    type MapData,
} from "./graphicFields";

const clock = { now: () => 1, random: () => 0.5 };
const drawn = (path: string) => ({ kind: "video", source: "graphic", path });
const clip = { path: "/c.webm", key: "k" };

function shot(id: string, fields: Partial<Shot>): Shot {
    return { id, footage: "ai-image", visualPrompt: "", weight: 1, ...fields };
}

describe("card background and backdrop", () => {
    it("the backdrop list starts with the project's", () => {
        const p = { cardBackdrop: "grain" };
        expect(backdropChoices(p)[0]).toEqual(["", "Backdrop: project (Film grain)"]);
        expect(backdropChoices({})[0]).toEqual(["", "Backdrop: project (Plain)"]);
        expect(chooseBackdrop("")).toEqual({ graphicBackdrop: undefined, cardClip: undefined });
        expect(chooseBackdrop("sweep")).toEqual({ graphicBackdrop: "sweep", cardClip: undefined });
    });

    it("Use on all: the colour becomes the project's; graphics whose colour changes are drawn again", () => {
        const p: Project = newProject(clock);
        p.cardBackground = "#101018";
        const scene = newScene("words", "prompt", 0, clock);
        scene.shots = [
            // its own colour, the one chosen: keeps its drawing, loses nothing
            shot("same", { footage: "motion-graphic", graphicBg: "#FF0000", cardClip: clip }),
            // its own other colour: loses it and its drawing
            shot("own", { footage: "chart", graphicBg: "#00ff00", visual: drawn("/chart.webm") }),
            // the project's old colour: drawn again
            shot("project", { footage: "map", visual: drawn("/map.webm") }),
            // not a card, chart or map: untouched
            shot("photo", { graphicBg: "#00ff00", visual: { kind: "image", source: "ai", path: "/a.png" } }),
            shot("timeline", { footage: "timeline", graphicBg: "#00ff00", visual: drawn("/t.webm") }),
        ];
        p.scenes = [scene];
        const out = backgroundOnAll(p, "#ff0000");
        expect(out.cardBackground).toBe("#ff0000");
        const [same, own, project, photo, timeline] = out.scenes[0]!.shots!;
        expect(same).toBe(scene.shots[0]);
        expect(own).toEqual(shot("own", { footage: "chart" }));
        expect(project).toEqual(shot("project", { footage: "map" }));
        expect(photo).toBe(scene.shots[3]);
        expect(timeline).toBe(scene.shots[4]);
    });
});

describe("chart fields", () => {
    it("a race's stages and start values", () => {
        const chart = {
            kind: "race",
            points: [
                { label: "A", value: 5 },
                { label: "B", value: 7, from: 2 },
            ],
        };
        expect(withStage(chart, 1, "2020").stages).toEqual(["", "2020"]);
        expect(withStage({ ...chart, stages: ["2000", "2020"] }, 0, "1990").stages).toEqual(["1990", "2020"]);
        expect(withPointNumber(chart, 0, "from", "3").points).toEqual([
            { label: "A", value: 5, from: 3 },
            { label: "B", value: 7, from: 2 },
        ]);
        expect(withPointNumber(chart, 1, "from", "").points![1]).toEqual({ label: "B", value: 7 });
        expect(withPointNumber(chart, 1, "value", "x").points![1]).toEqual({ label: "B", value: 0, from: 2 });
    });
});

describe("map fields", () => {
    it("offers a prefix and unit only on the moves that write figures", () => {
        const withFigures = MAP_MOVES.filter(([kind]) => mapWritesFigures(kind)).map(([kind]) => kind);
        expect(withFigures).toEqual(["shade", "bubbles", "distance"]);
    });

    it.each<[string, string, Pick<MapData, "places" | "values">]>([
        ["pins", "Paris, Rome , ,Oslo", { places: ["Paris", "Rome", "Oslo"] }],
        ["shade", "Brazil: 42, India: 31, China: 18", { places: ["Brazil", "India", "China"], values: [42, 31, 18] }],
        // a thousands separator is part of the value, not a new place
        ["bubbles", "India: 1,200, Peru: 7.5", { places: ["India", "Peru"], values: [1200, 7.5] }],
        // a place still without its value stores no values yet
        ["shade", "Brazil: 42, India", { places: ["Brazil", "India"] }],
        // no more places than the move shows
        ["truesize", "Greenland, Africa, Peru", { places: ["Greenland", "Africa"] }],
        ["focus", "Paris, Rome", { places: ["Paris"] }],
    ])("%s: %s", (kind, text, want) => {
        expect(readPlaces(kind, text)).toEqual(want);
    });

    it("the box shows what was stored", () => {
        expect(placesText({ kind: "shade", places: ["Brazil", "India"], values: [42, 31] })).toBe(
            "Brazil: 42, India: 31",
        );
        expect(placesText({ kind: "pins", places: ["Paris", "Rome"], values: [1, 2] })).toBe("Paris, Rome");
    });

    it.each<[string, MapData, string, MapData]>([
        [
            "a vehicle only on routes",
            { kind: "route", places: ["A", "B"], vehicle: "ship" },
            "pins",
            {
                kind: "pins",
                places: ["A", "B"],
            },
        ],
        [
            "values kept between valued moves",
            { kind: "shade", places: ["A", "B"], values: [1, 2] },
            "bubbles",
            {
                kind: "bubbles",
                places: ["A", "B"],
                values: [1, 2],
            },
        ],
        [
            "a distance is not a place's value",
            { kind: "distance", places: ["A", "B"], values: [300] },
            "shade",
            {
                kind: "shade",
                places: ["A", "B"],
            },
        ],
        [
            "places cut to the move's count",
            { kind: "pins", places: ["A", "B", "C"] },
            "globe",
            {
                kind: "globe",
                places: ["A"],
            },
        ],
    ])("%s", (_name, map, kind, want) => {
        expect(chooseMove(map, kind)).toEqual(want);
    });

    it("a distance as typed", () => {
        expect(withDistance({ kind: "distance" }, "344").values).toEqual([344]);
        expect(withDistance({ kind: "distance", values: [3] }, "")).not.toHaveProperty("values");
    });
});

import { describe, expect, it } from "vitest";
import { frameBox } from "../../draw/frameBox";
import { paletteOf } from "../../draw/card/palette";
import type { Scene, Shot } from "../../project/document";
import type { PlannedShot } from "../fallbackCards";
import { mapFootage } from "./mapFootage";

// The first load transforms the country file, which takes a while on a busy machine.
const LOAD_MS = 60_000;

const scene = { id: "s1", index: 0, narration: "Paris and Lima.", visualPrompt: "" } as Scene;
const planned = (map: PlannedShot["map"]): PlannedShot => ({
    footage: "map",
    visualPrompt: "Two capitals",
    weight: 1,
    map,
});

describe("the map footage", () => {
    it(
        "keeps a map that holds up and turns one that does not into a card with its label",
        async () => {
            const world = await mapFootage.prepare!();
            expect(world).toBeDefined();
            const good = mapFootage.check(
                planned({ kind: "pins", places: ["Paris", "Atlantis", "Lima"] }),
                scene,
                world,
            );
            expect(good.map).toEqual({ kind: "pins", places: ["Paris", "Lima"] });
            const bad = mapFootage.check(planned({ kind: "route", places: ["Atlantis"], label: "Lost" }), scene, world);
            expect(bad).toMatchObject({ footage: "motion-graphic", template: "statement", visualPrompt: "Lost" });
            expect(bad.map).toBeUndefined();
            // Without the world (a failed load) nothing can be checked.
            expect(mapFootage.check(good, scene, undefined)).toMatchObject({ footage: "motion-graphic" });
        },
        LOAD_MS,
    );

    it("copies the checked map onto the shot", () => {
        const shot: Shot = { id: "a", footage: "map", visualPrompt: "", weight: 1 };
        const map = { kind: "focus", places: ["Lima"] };
        expect(mapFootage.adopt(planned(map), shot).map).toEqual(map);
    });

    it.each([
        ["no map", undefined, "This map has no places to show."],
        ["an unknown place", { kind: "focus", places: ["Atlantis"] }, "Could not find Atlantis on the map."],
    ])(
        "does not plan a shot with %s",
        async (_, map, sentence) => {
            const shot: Shot = { id: "a", footage: "map", visualPrompt: "", weight: 1, map };
            const palette = paletteOf({ bg: "#101018", accent: "#f5b800", ink: "#ffffff" }, "clean");
            expect(await mapFootage.plan(shot, 20000, frameBox(1920, 1080), palette, {})).toBe(sentence);
        },
        LOAD_MS,
    );
});

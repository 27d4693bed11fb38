import { describe, expect, it } from "vitest";
import type { ResolvedPlace } from "./places";
import { NO_PLACES, shotMap } from "./shotMap";

// A world of one town is enough to tell the sentences apart.
const world = {
    resolve: (name: string): ResolvedPlace | undefined =>
        name === "Lima" ? { kind: "city", name, country: "Peru", lat: -12, lon: -77 } : undefined,
};

describe("shotMap", () => {
    it.each([
        ["no map", {}, NO_PLACES],
        ["no places", { map: { kind: "pins", places: [] } }, "Could not find any place on the map."],
        ["an unknown place", { map: { kind: "focus", places: ["Atlantis"] } }, "Could not find Atlantis on the map."],
        [
            "too few places that resolve",
            { map: { kind: "route", places: ["Atlantis", "Lima"] } },
            "Could not find Atlantis, Lima on the map.",
        ],
        ["an unknown kind", { map: { kind: "heatmap", places: ["Lima"] } }, "Could not find Lima on the map."],
    ])("%s: %s", (_, shot, sentence) => {
        expect(shotMap(shot, world)).toBe(sentence);
    });

    it("resolves a map that holds up", () => {
        expect(shotMap({ map: { kind: "focus", places: ["Lima"] } }, world)).toMatchObject({ names: ["Lima"] });
    });
});

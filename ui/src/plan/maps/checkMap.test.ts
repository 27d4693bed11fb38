import { beforeAll, describe, expect, it } from "vitest";
import { loadWorld, type World } from "../../draw/maps/world";
import { checkPlannedMap } from "./checkMap";

// The first load transforms the country file, which takes a while on a busy machine.
const LOAD_MS = 60_000;
let world: World;
beforeAll(async () => {
    world = await loadWorld();
}, LOAD_MS);

const NARRATION =
    "Brazil grew 40 percent and Argentina 25, while Chile stayed at 12. Paris is 344 kilometres from London.";

describe("checkPlannedMap", () => {
    it.each([
        ["an unknown kind", { kind: "heatmap", places: ["France"] }, undefined],
        ["no places", { kind: "focus", places: [] }, undefined],
        ["only unknown places", { kind: "pins", places: ["Atlantis", "El Dorado"] }, undefined],
        [
            "unknown places dropped",
            { kind: "pins", places: ["Atlantis", "Paris", "Lima"] },
            { kind: "pins", places: ["Paris", "Lima"] },
        ],
        [
            "places beyond the kind's maximum dropped",
            { kind: "focus", places: ["Paris", "Lima"] },
            { kind: "focus", places: ["Paris"] },
        ],
        ["too few places for the kind", { kind: "route", places: ["Paris", "Atlantis"] }, undefined],
        [
            "a known vehicle kept on a route",
            { kind: "route", places: ["Paris", "Lima"], vehicle: "ship" },
            { kind: "route", places: ["Paris", "Lima"], vehicle: "ship" },
        ],
        [
            "an unknown vehicle dropped",
            { kind: "route", places: ["Paris", "Lima"], vehicle: "zeppelin" },
            { kind: "route", places: ["Paris", "Lima"] },
        ],
        [
            "shade of said values",
            { kind: "shade", places: ["Brazil", "Argentina", "Chile"], values: [40, "25", 13], unit: "%" },
            { kind: "shade", places: ["Brazil", "Argentina"], values: [40, 25], unit: "%" },
        ],
        [
            "shade of one country becomes spread",
            { kind: "shade", places: ["Brazil"], values: [40], label: "Growth" },
            { kind: "spread", places: ["Brazil"], label: "Growth" },
        ],
        [
            "shade of towns becomes spread",
            { kind: "shade", places: ["Paris", "London"], values: [40, 25] },
            { kind: "spread", places: ["Paris", "London"] },
        ],
        [
            "bubbles without positive said values become pins",
            { kind: "bubbles", places: ["Paris", "London"], values: [40, 7] },
            { kind: "pins", places: ["Paris", "London"] },
        ],
        [
            "a said distance",
            { kind: "distance", places: ["Paris", "London"], values: [344], unit: "kilometres long" },
            { kind: "distance", places: ["Paris", "London"], values: [344], unit: "kilometres l" },
        ],
        [
            "an unsaid distance becomes a route",
            { kind: "distance", places: ["Paris", "London"], values: [350], unit: "km" },
            { kind: "route", places: ["Paris", "London"] },
        ],
        ["a distance with one place", { kind: "distance", places: ["Paris"], values: [344] }, undefined],
        [
            "true size of two countries",
            { kind: "truesize", places: ["Brazil", "Paris", "Chile"] },
            { kind: "truesize", places: ["Brazil", "Chile"] },
        ],
        [
            "true size of England and Scotland becomes spread",
            { kind: "truesize", places: ["England", "Scotland"] },
            { kind: "spread", places: ["England", "Scotland"] },
        ],
        [
            "a label with % dropped",
            { kind: "focus", places: ["Chile"], label: "12% of the vote" },
            { kind: "focus", places: ["Chile"] },
        ],
        [
            "a long label cut to 40 characters, a known theme kept",
            { kind: "focus", places: ["Chile"], label: "A".repeat(50), theme: "vintage" },
            { kind: "focus", places: ["Chile"], label: "A".repeat(40), theme: "vintage" },
        ],
        [
            "an unknown theme dropped",
            { kind: "focus", places: ["Chile"], theme: "sepia" },
            { kind: "focus", places: ["Chile"] },
        ],
    ])("%s", (_, planned, expected) => {
        expect(checkPlannedMap(planned, world, NARRATION)).toEqual(expected);
    });

    it("cuts place names to 60 characters before resolving them", () => {
        expect(checkPlannedMap({ kind: "focus", places: ["Chile" + " ".repeat(60) + "x"] }, world, "")).toEqual({
            kind: "focus",
            places: ["Chile"],
        });
    });
});

import { beforeAll, describe, expect, it } from "vitest";
import type { MapSpec } from "./mapKinds";
import { loadWorld, type World } from "./world";
import { resolveMap } from "./resolveMap";

// The first load transforms the country file, which takes a while on a busy machine.
const LOAD_MS = 60_000;
let world: World;
beforeAll(async () => {
    world = await loadWorld();
}, LOAD_MS);

describe("resolveMap", () => {
    it.each<[string, MapSpec, string[] | undefined, number[]?]>([
        ["unknown places dropped", { kind: "pins", places: ["Atlantis", "Lima"] }, ["Lima"]],
        ["too few places left", { kind: "route", places: ["Atlantis", "Lima"] }, undefined],
        [
            "shade keeps countries with values",
            { kind: "shade", places: ["Peru", "Lima", "Chile", "Bolivia"], values: [1, 2, 3, NaN] },
            ["Peru", "Chile"],
            [1, 3],
        ],
        [
            "bubbles keep positive values",
            { kind: "bubbles", places: ["Lima", "Quito", "Cusco"], values: [5, 0, 2] },
            ["Lima", "Cusco"],
            [5, 2],
        ],
        ["true size keeps countries", { kind: "truesize", places: ["Lima", "Peru", "Chile"] }, ["Peru", "Chile"]],
        ["the first places up to the maximum", { kind: "globe", places: ["Peru", "Chile"] }, ["Peru"]],
    ])("%s", (_, map, names, values = []) => {
        const resolved = resolveMap(map, world);
        expect(resolved?.names).toEqual(names);
        if (!resolved) return;
        expect(resolved.values).toEqual(values);
        expect(resolved.places).toHaveLength(names?.length ?? 0);
        expect(resolved.spec).toBe(map);
    });
});

import { describe, expect, it } from "vitest";
import { loadWorld, worldLoader, type WorldFiles } from "./world";

describe("loadWorld", () => {
    it("loads every country but Antarctica and the whole town list, largest town first", async () => {
        const world = await loadWorld();
        expect(world.countries).toHaveLength(240);
        expect(world.countries.map((c) => c.name)).not.toContain("Antarctica");
        expect(world.resolve("Shanghai")).toMatchObject({ kind: "city", country: "China" });
        expect(await loadWorld()).toBe(world);
    });

    it("forgets a failed load, so the next use tries again", async () => {
        let calls = 0;
        const files = await import("world-atlas/countries-50m.json");
        const load = worldLoader(async () => {
            calls += 1;
            if (calls === 1) throw new Error("offline");
            return {
                topology: files.default as unknown as WorldFiles["topology"],
                towns: [["Oslo", "Norway", 59.9, 10.7, 580000]],
            };
        });
        await expect(load()).rejects.toThrow("offline");
        const world = await load();
        expect(world.resolve("Oslo, Norway")).toMatchObject({ kind: "city", name: "Oslo" });
        expect(calls).toBe(2);
    });
});

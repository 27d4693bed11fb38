import { describe, expect, it } from "vitest";
import { OVERVIEW, RELIEF, RELIEF_TOP, ReliefCache, clipTiles, needsTiles, tilesUnder } from "./relief";

describe("the relief picture", () => {
    it("spans 84° N to the projection's southern edge at 10240 × 9909", () => {
        const bottom = RELIEF_TOP + (RELIEF.height / RELIEF.width) * 2 * Math.PI;
        const south = (Math.atan(Math.sinh(-bottom)) * 180) / Math.PI;
        expect(south).toBeCloseTo(-85.05, 1);
        expect(RELIEF.overviewHeight).toBe(Math.round((RELIEF.height * RELIEF.overviewWidth) / RELIEF.width));
    });

    it("needs tiles only once the overview would be enlarged", () => {
        expect(needsTiles({ x: 0, y: 0, width: 2 * Math.PI }, 1920)).toBe(false);
        expect(needsTiles({ x: 0, y: 0, width: 0.5 }, 1920)).toBe(true);
    });

    it("lists the tiles under a view, wrapping at the antimeridian", () => {
        // A narrow view centred on 180° (meridian 180): the last and first columns.
        const tiles = tilesUnder({ x: 0, y: 0, width: 0.3 }, 180, 1920, 1080);
        expect(new Set(tiles.map((t) => t.replace(/^r\d+/, "")))).toEqual(new Set(["c9", "c0"]));
        // The equator lies in row 4 or 5.
        expect(tiles.every((t) => /^r[45]c/.test(t))).toBe(true);
    });

    it("lists the overview and each needed tile once for a clip", () => {
        const far = clipTiles(() => ({ x: 0, y: 0, width: 2 * Math.PI }), 4300, 0, 1920, 1080);
        expect(far).toEqual([OVERVIEW]);
        const near = clipTiles((t) => ({ x: 0, y: 0, width: t < 2000 ? 6 : 0.4 }), 4300, 0, 1920, 1080);
        expect(near[0]).toBe(OVERVIEW);
        expect(near.length).toBeGreaterThan(1);
        expect(new Set(near).size).toBe(near.length);
    });
});

describe("ReliefCache", () => {
    it("keeps at most 24 tiles and the overview, the newest asked for", async () => {
        const loads: string[] = [];
        const cache = new ReliefCache<string>(async (name) => {
            loads.push(name);
            return `picture ${name}`;
        });
        await cache.request(OVERVIEW);
        for (let i = 0; i < 30; i++) await cache.request(`t${i}`);
        expect(cache.names()).toHaveLength(25);
        expect(cache.names()).toContain(OVERVIEW);
        expect(cache.peek("t29")).toBe("picture t29");
        expect(cache.peek("t0")).toBeUndefined();
        // A hit moves the tile to the newest place, so it outlives the ones after it.
        await cache.request("t6");
        await cache.request("t30");
        expect(cache.names()).toContain("t6");
        expect(cache.names()).not.toContain("t7");
        expect(loads.filter((name) => name === "t6")).toHaveLength(1);
    });

    it("keeps a failed tile as missing and does not ask again", async () => {
        let asked = 0;
        const cache = new ReliefCache<string>(async () => {
            asked += 1;
            throw new Error("404");
        });
        expect(await cache.request("r1c1")).toBeUndefined();
        expect(await cache.request("r1c1")).toBeUndefined();
        expect(cache.peek("r1c1")).toBeUndefined();
        expect(asked).toBe(1);
    });

    it("peeks without loading", () => {
        let asked = 0;
        const cache = new ReliefCache<string>(async () => {
            asked += 1;
            return "x";
        });
        expect(cache.peek(OVERVIEW)).toBeUndefined();
        expect(asked).toBe(0);
    });
});

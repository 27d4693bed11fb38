import { describe, expect, it } from "vitest";
import { geoOrthographic } from "d3-geo";
import {
    OVERVIEW,
    RELIEF,
    RELIEF_TOP,
    ReliefCache,
    clipTiles,
    needsTiles,
    projectReliefOnGlobe,
    tilesUnder,
} from "./relief";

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

describe("the relief on a globe", () => {
    // A picture whose every pixel holds its own column and row, so a sample says where it was taken.
    const W = 720;
    const H = Math.round((720 * RELIEF.overviewHeight) / RELIEF.overviewWidth);
    const data = new Uint32Array(W * H);
    for (let r = 0; r < H; r++) for (let c = 0; c < W; c++) data[r * W + c] = (r << 12) | c | 0x80000000;
    const pixels = { width: W, height: H, data };

    /** The picture pixel a longitude and latitude fall on. */
    function expected(lon: number, lat: number): [number, number] {
        const perRadian = W / (2 * Math.PI);
        const y = -Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360));
        const row = Math.min(H - 1, Math.max(0, Math.floor((y - RELIEF_TOP) * perRadian)));
        return [Math.floor((((lon + 180) / 360) * W) % W), row];
    }

    it.each([[[0, 0]], [[36.8, -1.3]], [[139.7, 35.7]], [[-170, 60]], [[20, -75]]] as [number, number][][])(
        "samples the places d3's orthographic projection shows, turned to %j",
        ([lon, lat]) => {
            const radius = 200;
            const grid = { cx: 300, cy: 250, radius, rect: [100, 50, 400, 400] as const, cols: 400, rows: 400 };
            const out = new Uint32Array(grid.cols * grid.rows);
            projectReliefOnGlobe(pixels, [lon, lat], grid, out);
            const projection = geoOrthographic().scale(radius).translate([300, 250]).rotate([-lon, -lat]).clipAngle(90);
            let checked = 0;
            for (let j = 5; j < grid.rows; j += 37)
                for (let i = 5; i < grid.cols; i += 41) {
                    const sx = 100 + i + 0.5;
                    const sy = 50 + j + 0.5;
                    const word = out[j * grid.cols + i]!;
                    const onDisc = Math.hypot(sx - 300, sy - 250) < radius;
                    expect(word !== 0).toBe(onDisc);
                    // Near the rim a half-pixel step sweeps across many degrees: compare inside it.
                    if (Math.hypot(sx - 300, sy - 250) > 0.95 * radius) continue;
                    const [plon, plat] = projection.invert!([sx, sy])!;
                    const [col, row] = expected(plon, plat);
                    const gotCol = word & 0xfff;
                    const gotRow = (word >>> 12) & 0x7ffff;
                    const dc = Math.min(Math.abs(gotCol - col), W - Math.abs(gotCol - col));
                    expect(dc).toBeLessThanOrEqual(1);
                    expect(Math.abs(gotRow - row)).toBeLessThanOrEqual(1);
                    checked++;
                }
            expect(checked).toBeGreaterThan(40);
        },
    );
});

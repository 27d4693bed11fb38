import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { paletteOf } from "../card/palette";
import { frameBox } from "../frameBox";
import { pixelHash } from "../testing/golden";
import type { MapSpec } from "./mapKinds";
import { type MapScene, mapScene, paintBase, reliefOn } from "./mapFrame";
import { placement } from "./camera";
import { planMapClip } from "./planMap";
import { OVERVIEW, RELIEF, clipTiles, reliefCache, tileName } from "./relief";
import { shotMap } from "./shotMap";
import { loadWorld, type World } from "./world";

// Where the relief's opaque pictures cover a canvas whole, the land and sky under them (and the overview
// under the tiles) are left unpainted: every frame must come out exactly as if they were painted.
const W = 1920;
const H = 1080;
const SHOT_MS = 20000;

const MAPS: Record<string, MapSpec> = {
    // Flies into Iberia and France, where the overview's one copy covers every base.
    iberia: { kind: "route", places: ["Lisbon", "Madrid", "Paris"], theme: "relief" },
    // One town, close enough that the tiles alone (overlapping by pixels) cover the frame.
    lisbon: { kind: "pins", places: ["Lisbon"], theme: "relief" },
    // Centred on the Pacific: wide views show the seam where the overview's copies meet.
    pacific: { kind: "route", places: ["Tokyo", "Honolulu", "Los Angeles"], theme: "relief" },
};

let world: World;
beforeAll(async () => {
    world = await loadWorld();
});

async function sceneOf(name: string): Promise<MapScene> {
    const map = shotMap({ map: MAPS[name] }, world);
    if (typeof map === "string") throw new Error(map);
    const palette = paletteOf({ bg: "#101018", accent: "#f5b800", ink: "#ffffff" }, "relief");
    const input = { map, world, palette, box: frameBox(W, H), w: W, h: H, shotMs: SHOT_MS, title: name };
    const bare = mapScene(input);
    const camera = bare.camera!;
    const names = clipTiles(camera.at, bare.timing.clipMs, camera.meridian, W, H);
    await Promise.all(names.map((n) => reliefCache.request(n)));
    return mapScene({ ...input, relief: (n) => reliefCache.peek(n) });
}

/** The base at a placement painted as a frame paints it, and with everything under the relief painted too. */
async function bothWays(scene: MapScene, k: number, dx: number, dy: number, width: number, height: number) {
    const relief = reliefOn(scene, k, dx, dy, width, height)!;
    const canvases = [relief, { ...relief, hidesAll: false, tilesHideOverview: false }].map((way) => {
        const canvas = makeCanvas(width, height);
        paintBase(context2d(canvas), scene, k, dx, dy, width, height, way);
        return canvas;
    });
    return { relief, hashes: await Promise.all(canvases.map(pixelHash)) };
}

describe("painting under the relief", () => {
    it("leaves every base of a clip as it would be with the land and overview painted under the relief", async () => {
        let landLeftOut = 0;
        let overviewLeftOut = 0;
        for (const name of Object.keys(MAPS)) {
            const scene = await sceneOf(name);
            // The stretches' bases (first, middle, last) and frames painted in place.
            const spans = scene.spans;
            for (const span of [spans[0]!, spans[Math.floor(spans.length / 2)]!, spans.at(-1)!]) {
                const [x0, y0, x1, y1] = span.box;
                const [bw, bh] = [Math.ceil((x1 - x0) * span.k), Math.ceil((y1 - y0) * span.k)];
                const { relief, hashes } = await bothWays(scene, span.k, -x0 * span.k, -y0 * span.k, bw, bh);
                expect(hashes[0], `${name} stretch from ${span.from} ms`).toBe(hashes[1]);
                landLeftOut += relief.hidesAll ? 1 : 0;
                overviewLeftOut += relief.tilesHideOverview ? 1 : 0;
            }
            for (const t of [0, scene.timing.clipMs]) {
                const { k, dx, dy } = placement(scene.camera!.at(t), W, H);
                const { relief, hashes } = await bothWays(scene, k, dx, dy, W, H);
                expect(hashes[0], `${name} at ${t} ms`).toBe(hashes[1]);
                landLeftOut += relief.hidesAll ? 1 : 0;
                overviewLeftOut += relief.tilesHideOverview ? 1 : 0;
            }
        }
        // The cases above do leave things out (else they would prove nothing).
        expect(landLeftOut).toBeGreaterThan(2);
        expect(overviewLeftOut).toBeGreaterThan(0);
    });

    it("draws frames whose every pixel is painted, whatever the canvas held before", async () => {
        const palette = paletteOf({ bg: "#101018", accent: "#f5b800", ink: "#ffffff" }, "relief");
        for (const name of Object.keys(MAPS)) {
            const shot = { id: name, footage: "map" as const, visualPrompt: name, weight: 1, map: MAPS[name] };
            const plan = await planMapClip(shot, SHOT_MS, frameBox(W, H), palette);
            if (typeof plan === "string") throw new Error(plan);
            for (const t of [0, 0.4 * plan.clipMs, plan.clipMs]) {
                const hashes = await Promise.all(
                    ["#ff00ff", "#00ff00"].map((before) => {
                        const canvas = makeCanvas(W, H);
                        const ctx = context2d(canvas);
                        ctx.fillStyle = before;
                        ctx.fillRect(0, 0, W, H);
                        plan.frame(ctx, t);
                        return pixelHash(canvas);
                    }),
                );
                expect(hashes[0], `${name} at ${t} ms`).toBe(hashes[1]);
            }
        }
    });

    it("has opaque pictures only: no relief file carries an alpha channel", async () => {
        const names = [OVERVIEW];
        for (let row = 0; row < RELIEF.rows; row++)
            for (let col = 0; col < RELIEF.columns; col++) names.push(tileName(row, col));
        for (const name of names) {
            const head = new Uint8Array(await (await fetch(`/relief/${name}.webp`)).arrayBuffer()).subarray(0, 21);
            const chunk = String.fromCharCode(...head.subarray(12, 16));
            // Lossy WebP holds alpha only in an extended (VP8X) file whose alpha flag is set.
            expect(chunk === "VP8 " || (chunk === "VP8X" && (head[20]! & 0x10) === 0), name).toBe(true);
        }
    });
});

import { interpolateZoom } from "d3-interpolate";
import { beforeAll, describe, expect, it } from "vitest";
import { centralMeridian, mapCamera, placeGeometry, startView } from "./camera";
import { mapTiming } from "./mapTiming";
import type { ResolvedPlace } from "./places";
import { loadWorld, type World } from "./world";

// The first load transforms the country file, which takes a while on a busy machine.
const LOAD_MS = 60_000;
let world: World;
beforeAll(async () => {
    world = await loadWorld();
}, LOAD_MS);

const places = (...names: string[]) => names.map((name) => world.resolve(name)!);
const angle = (a: number, b: number) => Math.abs(((a - b + 540) % 360) - 180);
const timing = mapTiming(20000);

describe("central meridian", () => {
    it.each([
        [["Tokyo", "Los Angeles"], 180],
        [["Sydney", "Honolulu"], 180],
        [["Paris", "Berlin"], 8],
        [["Fiji"], 178],
    ])("of %j is within 30° of %i", (names, meridian) => {
        expect(angle(centralMeridian(places(...names).map(placeGeometry)), meridian)).toBeLessThan(30);
    });

    it("takes a region's box across the antimeridian", () => {
        const box: ResolvedPlace = { kind: "region", name: "r", bbox: [170, -10, -170, 10], lon: 180, lat: 0 };
        expect(angle(centralMeridian([placeGeometry(box)]), 180)).toBeLessThan(1);
    });
});

describe("mapCamera", () => {
    it("flies from the start view to the framing view along the smooth zoom path", () => {
        const camera = mapCamera("route", places("Tokyo", "Los Angeles"), timing, 1920, 1080);
        expect(camera.start).toEqual(startView(camera.target));
        expect(camera.at(0)).toEqual(camera.start);
        const path = interpolateZoom(
            [camera.start.x, camera.start.y, camera.start.width],
            [camera.target.x, camera.target.y, camera.target.width],
        );
        expect(path(0)).toEqual([camera.start.x, camera.start.y, camera.start.width]);
        const end = path(1);
        expect(end[0]).toBeCloseTo(camera.target.x, 12);
        expect(end[1]).toBeCloseTo(camera.target.y, 12);
        expect(end[2]).toBeCloseTo(camera.target.width, 12);
        // At the end of the flight the camera is over the places, already pushing in a little.
        const landed = camera.at(0.6 * timing.introMs);
        expect(landed.x).toBeCloseTo(camera.target.x, 9);
        expect(landed.y).toBeCloseTo(camera.target.y, 9);
        expect(landed.width).toBeLessThan(camera.target.width);
        expect(landed.width).toBeGreaterThan(0.99 * camera.target.width);
        // The push-in narrows the view by 1.2 % a second from 0.45 of the intro on (at most 6 %).
        const push = 0.012 * ((timing.clipMs - 0.45 * timing.introMs) / 1000);
        expect(camera.at(timing.clipMs).width).toBeCloseTo((1 - push) * camera.target.width, 9);
    });

    it("frames a single town at least 0.06 units wide, and never more than the world", () => {
        const town = mapCamera("focus", places("Lima"), timing, 1920, 1080);
        expect(town.target.width).toBeCloseTo(((0.06 * 1.12) / (0.7 * 1920)) * 1920, 9);
        const wide = mapCamera("spread", places("Russia", "Chile", "New Zealand"), timing, 1920, 1080);
        expect(wide.target.width).toBeLessThanOrEqual(2 * Math.PI);
        expect(wide.start.width).toBe(2 * Math.PI);
    });

    it("moves on for a true-size comparison to frame the carried country", () => {
        const camera = mapCamera("truesize", places("Greenland", "Brazil"), timing, 1920, 1080);
        const before = camera.at(0.7 * timing.introMs - 1);
        const after = camera.at(timing.clipMs);
        expect(after.y).toBeGreaterThan(before.y);
    });
});

import { describe, expect, it } from "vitest";
import { cameraFor, panOf, type CameraKey } from "./camera";

const keyed = (keys: CameraKey[]) => ({ enabled: true, startZoom: 1, endZoom: 1, keys });
const k = (ms: number, zoom: number, x = 0.5, y = 0.5): CameraKey => ({ ms, zoom, x, y });

describe("camera views over a shot", () => {
    it("puts keys on the 30 fps grid, a later key on the same frame replacing the earlier", () => {
        const cam = cameraFor(keyed([k(100, 1.2), k(110, 1.5), k(1000, 2)]), [], 0, 2000);
        // both first keys fall on frame 3 (100 ms): the second wins and holds from the start
        expect(cam.at(0).z).toBeCloseTo(1.5);
        expect(cam.at(100).z).toBeCloseTo(1.5);
        expect(cam.at(1000).z).toBeCloseTo(2);
    });

    it("uses at most 8 keys and holds the last of them", () => {
        const keys = Array.from({ length: 10 }, (_, i) => k(i * 500, 1 + i * 0.1));
        const cam = cameraFor(keyed(keys), [], 0, 6000);
        expect(cam.at(3500).z).toBeCloseTo(1.7);
        expect(cam.at(5000).z).toBeCloseTo(1.7);
    });

    it.each([
        [0, 1],
        [250, 1 + 0.15625],
        [500, 1.5],
        [750, 2 - 0.15625],
        [1500, 2],
    ])("moves by a smoothstep between keys: at %i ms zoom %f", (t, z) => {
        const cam = cameraFor(keyed([k(0, 1), k(1000, 2)]), [], 0, 2000);
        expect(cam.at(t).z).toBeCloseTo(z, 5);
    });

    it("times word keys from the word's start in the shot, clamped to the shot, and stores centres as pans", () => {
        const starts = [0, 4200, 5600];
        const move = keyed([
            { word: 1, offsetMs: -200, zoom: 2, x: 0.9, y: 0.5 },
            { word: 2, offsetMs: 5000, zoom: 1, x: 0.5, y: 0.5 },
        ]);
        const cam = cameraFor(move, starts, 3000, 3000);
        // word 1 at 4200 − 3000 − 200 = 1000 ms; the centre 0.9 at zoom 2 is the pan (0.9 − 0.25) / 0.5, clamped to 1
        expect(cam.at(1000)).toEqual({ z: 2, px: 1, py: 0.5 });
        expect(cam.at(3000)).toEqual({ z: 1, px: 0.5, py: 0.5 });
        expect(panOf(0.6, 2)).toBeCloseTo(0.7);
        expect(panOf(0.9, 1)).toBe(0.5);
    });

    it("gives hold windows before the first key, between equal views and after the last, merged when they touch", () => {
        const cam = cameraFor(keyed([k(0, 1), k(1000, 1.5), k(2000, 1.5), k(3000, 2)]), [], 0, 5000);
        expect(cam.holdFrom(0)).toEqual({ from: 1000, to: 2000 });
        expect(cam.holdFrom(1500)).toEqual({ from: 1500, to: 2000 });
        expect(cam.holdFrom(1999.5)).toEqual({ from: 3000, to: 5000 });
        expect(cam.holdFrom(4999.5)).toBeUndefined();
        const merged = cameraFor(keyed([k(500, 1.2), k(1500, 1.2), k(2500, 1.5)]), [], 0, 4000);
        expect(merged.holdFrom(0)).toEqual({ from: 0, to: 1500 });
    });

    it("holds a whole shot for a camera that is off or a plain move that stays; 2400 ms windows for one that moves", () => {
        const off = cameraFor({ enabled: false, startZoom: 1, endZoom: 1.2 }, [], 0, 4000);
        expect(off.holdFrom(1000)).toEqual({ from: 1000, to: 4000 });
        const stays = cameraFor({ enabled: true, startZoom: 1.1, endZoom: 1.1 }, [], 0, 4000);
        expect(stays.holdFrom(0)).toEqual({ from: 0, to: 4000 });
        const moves = cameraFor({ enabled: true, startZoom: 1, endZoom: 1.2 }, [], 0, 4000);
        expect(moves.holdFrom(500)).toEqual({ from: 500, to: 2900 });
        expect(moves.holdFrom(3000)).toEqual({ from: 3000, to: 4000 });
        expect(moves.at(2000).z).toBeCloseTo(1.1);
    });
});

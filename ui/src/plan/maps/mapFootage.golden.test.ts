import { describe, expect, it } from "vitest";
import { frameBox } from "../../draw/frameBox";
import { context2d, makeCanvas } from "../../draw/canvas";
import { paletteOf } from "../../draw/card/palette";
import { MAP_THEME_IDS } from "../../draw/card/palette";
import type { MapSpec } from "../../draw/maps/mapKinds";
import { expectGolden, isBlank, pixelHash } from "../../draw/testing/golden";
import type { Shot } from "../../project/document";
import type { GraphicClipPlan } from "../graphicsRegistry";
import { mapFootage } from "./mapFootage";

// Goldens are drawn very small, 60 frames a sheet of 12 (the frame box and every length scale with
// the frame; labels are then a few pixels high, which is enough to catch a change).
const W = 192;
const H = 108;
const SHOT_MS = 6000;
/** The relief imagery is noisy at this size, so a relief map may differ a little more. */
const RELIEF_TOLERANCE = 0.01;

const MAPS: Record<string, MapSpec> = {
    focus: { kind: "focus", places: ["Peru"], label: "Peru" },
    pins: { kind: "pins", places: ["Paris", "Berlin", "Rome"] },
    route: { kind: "route", places: ["Tokyo", "Honolulu", "Los Angeles"], vehicle: "plane" },
    spread: { kind: "spread", places: ["Brazil", "Argentina", "Chile"] },
    globe: { kind: "globe", places: ["Kenya"] },
    shade: { kind: "shade", places: ["France", "Spain", "Italy"], values: [40, 25, 12], unit: "%" },
    dive: { kind: "dive", places: ["Japan"] },
    flows: { kind: "flows", places: ["London", "New York", "Cape Town", "Mumbai"] },
    arrows: { kind: "arrows", places: ["Mongolia", "China", "Iran"] },
    truesize: { kind: "truesize", places: ["Greenland", "Brazil"] },
    bubbles: { kind: "bubbles", places: ["Shanghai", "Delhi", "Lagos"], values: [24, 32, 15], unit: "m" },
    distance: { kind: "distance", places: ["Paris", "London"], values: [344], unit: "km" },
};

async function planOf(kind: string, theme: string): Promise<GraphicClipPlan> {
    const shot: Shot = { id: `map_${kind}`, footage: "map", visualPrompt: `A ${kind} map`, weight: 1, map: MAPS[kind] };
    const palette = paletteOf({ bg: "#101018", accent: "#f5b800", ink: "#ffffff" }, theme);
    const plan = await mapFootage.plan(shot, SHOT_MS, frameBox(W, H), palette, {});
    if (typeof plan === "string") throw new Error(plan);
    return plan;
}

function frame(plan: GraphicClipPlan, t: number) {
    const canvas = makeCanvas(W, H);
    plan.frame(context2d(canvas), t);
    return canvas;
}

describe("map goldens", () => {
    it.each(Object.keys(MAPS))("%s: five themes at three times", async (kind) => {
        // One sheet per kind: a row per theme, a column per time (the flight, the places, the end).
        const plans = await Promise.all(MAP_THEME_IDS.map((theme) => planOf(kind, theme)));
        const clipMs = plans[0]!.clipMs;
        const times = [0.3 * (clipMs - 1100), clipMs - 1100, clipMs];
        const sheet = makeCanvas(W * times.length, H * plans.length);
        const ctx = context2d(sheet);
        plans.forEach((plan, row) => {
            expect(plan.jpeg).toBe(true);
            times.forEach((t, col) => {
                const canvas = frame(plan, t);
                expect(isBlank(canvas)).toBe(false);
                ctx.drawImage(canvas, col * W, row * H);
            });
        });
        await expectGolden(`map-${kind}`, sheet, RELIEF_TOLERANCE);
    });

    it("draws the same frame twice alike, relief tiles and all", async () => {
        const plan = await planOf("route", "relief");
        const t = plan.clipMs - 400;
        expect(await pixelHash(frame(plan, t))).toBe(await pixelHash(frame(plan, t)));
        // Whichever frames came before: the bases painted for other stretches of the clip change nothing.
        const early = await pixelHash(frame(plan, 150));
        const other = await planOf("route", "relief");
        frame(other, plan.clipMs);
        frame(other, 900);
        expect(await pixelHash(frame(other, 150))).toBe(early);
        const globe = await planOf("globe", "dark");
        expect(await pixelHash(frame(globe, 900))).toBe(await pixelHash(frame(globe, 900)));
    });
});

import { beforeAll, describe, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { GRAPHIC_FACES } from "../clips/graphicClip";
import { loadFaces } from "../fonts/loadFaces";
import { frameBox } from "../frameBox";
import { expectGolden } from "../testing/golden";
import { drawSceneFrame, sceneFrame } from "./drawScene";
import type { FigureScene } from "./sceneTypes";

// Stick-figure scenes at their cue times: the groups, props, highlight, labels and tag as they enter.
const SCENE: FigureScene = {
    groups: [{ who: "soldier", count: 9, action: "walk", highlight: { count: 3 } }],
    objects: [
        { name: "tank-ww2", motion: "drive" },
        { name: "factory", motion: "smoke" },
    ],
    labels: [
        { text: "Three lost", points: "highlight" },
        { text: "The front", points: "factory" },
    ],
    tag: "1944",
};

describe("stick-figure scene frames", () => {
    beforeAll(() => loadFaces(GRAPHIC_FACES));

    it.each([
        ["landscape", 1920, 1080, SCENE, [900, 2600, 6000]],
        [
            "portrait",
            1080,
            1920,
            { ...SCENE, board: "whiteboard" as const, groups: [{ who: "builder", count: 4, action: "celebrate" }] },
            [1500, 6000],
        ],
    ])("%s", async (name, w, h, scene, times) => {
        const f = sceneFrame(scene, 6000, frameBox(w, h), w, h);
        for (const t of times) {
            const canvas = makeCanvas(w / 2, h / 2);
            const ctx = context2d(canvas);
            ctx.scale(0.5, 0.5);
            drawSceneFrame(ctx, f, t);
            await expectGolden(`figures-scene-${name}-${t}`, canvas);
        }
    });
});

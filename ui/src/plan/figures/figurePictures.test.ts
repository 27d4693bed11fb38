import { describe, expect, it } from "vitest";
import { inkCutout, type Pixels } from "../../draw/figures/inkCutout";
import { loadFigurePictures, makeFigurePictures } from "./figurePictures";
import type { FigureScene } from "../../draw/figures/sceneTypes";

/** A white picture with a dark square at (2, 1), 2 × 3 pixels. */
function picture(): Pixels {
    const width = 6;
    const height = 5;
    const data = new Uint8ClampedArray(width * height * 4).fill(255);
    for (let y = 1; y < 4; y++) for (let x = 2; x < 4; x++) data.set([20, 30, 40, 255], (y * width + x) * 4);
    return { width, height, data };
}

describe("ink cut-out", () => {
    it("clears white, keeps ink and crops to it", () => {
        const out = inkCutout(picture())!;
        expect([out.width, out.height]).toEqual([2, 3]);
        expect(out.data[3]).toBe(255);
        expect(Array.from(out.data.slice(0, 3))).toEqual([20, 30, 40]);
    });

    it.each([
        ["light grey", 230, 15],
        ["mid grey", 200, 81],
    ])("turns %s into alpha (255 − 18 − min) × 2.2", (_, v, alpha) => {
        const p = { width: 1, height: 1, data: new Uint8ClampedArray([v, v, 250, 255]) };
        const out = inkCutout(p);
        if (alpha > 40) expect(out!.data[3]).toBe(alpha);
        else expect(out).toBeUndefined();
    });
});

const scene: FigureScene = {
    groups: [],
    objects: [
        { name: "tank-ww2" },
        { name: "zeppelin", picture: { prompt: "a zeppelin" } },
        { name: "done", picture: { prompt: "x", path: "/p/done.png" } },
    ],
    labels: [],
};

describe("substitute pictures", () => {
    it("generates each asked-for picture under fig_{shotId}_{i}", async () => {
        const asked: string[] = [];
        const out = await makeFigurePictures(
            { generate: async (id) => (asked.push(id), `/p/${id}.png`), logError: () => {} },
            scene,
            "shot7",
            2,
        );
        expect(asked).toEqual(["fig_shot7_1"]);
        expect(out.objects[1]!.picture).toEqual({ prompt: "a zeppelin", path: "/p/fig_shot7_1.png" });
    });

    it("marks a failed picture, logs it and does not ask again", async () => {
        const lines: string[] = [];
        let calls = 0;
        const deps = {
            generate: async () => {
                calls++;
                throw new Error("no credits");
            },
            logError: (m: string) => lines.push(m),
        };
        const once = await makeFigurePictures(deps, scene, "s", 3);
        expect(lines).toEqual(['stick-figure picture "zeppelin" in scene 3 could not be made; left out: no credits']);
        await makeFigurePictures(deps, once, "s", 3);
        expect(calls).toBe(1);
        expect(await loadFigurePictures({ load: async () => picture(), logError: () => {} }, once)).not.toHaveProperty(
            "zeppelin",
        );
    });

    it("loads pictures at 900 × 900 and leaves out one that will not load", async () => {
        const lines: string[] = [];
        const sizes: number[][] = [];
        const two: FigureScene = {
            ...scene,
            objects: [...scene.objects, { name: "broken", picture: { prompt: "b", path: "/p/broken.png" } }],
        };
        const out = await loadFigurePictures(
            {
                load: async (path, w, h) => {
                    sizes.push([w, h]);
                    if (path.includes("broken")) throw new Error("not an image");
                    return picture();
                },
                logError: (m) => lines.push(m),
            },
            two,
        );
        expect(Object.keys(out)).toEqual(["done"]);
        expect(sizes).toEqual([
            [900, 900],
            [900, 900],
        ]);
        expect(lines).toEqual(["stick-figure picture /p/broken.png would not load; left out: not an image"]);
    });
});

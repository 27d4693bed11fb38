import { describe, expect, it } from "vitest";
import { analyse } from "./analyse";
import { StrokeAnalyser } from "./client";
import { ringOnWhite } from "./strokes.fixture";
import type { PictureRequest } from "./types";

describe("stroke worker", () => {
    it("gives the same analysis as the page", async () => {
        const req: PictureRequest = { recipe: "onwhite", pixels: ringOnWhite(96), pen: "pencil", colour: "hand" };
        const analyser = new StrokeAnalyser();
        const fromWorker = await analyser.analyseStrokes("ring", () => req);
        expect(analyser.usesWorker()).toBe(true);
        const onPage = analyse(req);
        expect(fromWorker.strokes.length).toBeGreaterThan(0);
        expect(fromWorker.strokes).toEqual(onPage.strokes);
        expect(fromWorker.colourStrokes).toEqual(onPage.colourStrokes);
        expect(Array.from(fromWorker.inkMask)).toEqual(Array.from(onPage.inkMask));
        expect(Array.from(fromWorker.full!.data)).toEqual(Array.from(onPage.full!.data));
        // The request's own pixels stay with the page.
        expect(req.pixels.data.length).toBe(96 * 96 * 4);
    });
});

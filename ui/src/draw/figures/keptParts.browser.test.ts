import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { GRAPHIC_FACES } from "../clips/graphicClip";
import { loadFaces } from "../fonts/loadFaces";
import { frameBox } from "../frameBox";
import { HOST_PRESETS } from "../../tables/characters";
import { idleMotion } from "./actions";
import { drawFigure, type FigureLook } from "./drawFigure";
import { drawSceneFrame, sceneFrame } from "./drawScene";

// Crowds stamp torsos and heads from kept pictures: a stamped figure must look like a painted one, and
// a frame must not depend on which frames were drawn before it.

const pixels = (canvas: OffscreenCanvas | HTMLCanvasElement) =>
    context2d(canvas).getImageData(0, 0, canvas.width, canvas.height).data;

describe("kept figure parts", () => {
    beforeAll(() => loadFaces(GRAPHIC_FACES));

    const SHIRT: FigureLook = { ...HOST_PRESETS[3]!, shirtText: "TEAM" };
    it.each([
        ["a preset", HOST_PRESETS[0]!, false, 0.3],
        ["a printed shirt, mirrored", SHIRT, true, 0.3],
        ["a robot, small", { ...HOST_PRESETS[0]!, face: "robot", hat: "cap" } as FigureLook, false, 0.12],
        ["a dog blinking", { ...HOST_PRESETS[0]!, face: "dog", hat: "ears" } as FigureLook, true, 0.2],
    ])("%s looks the same stamped as painted", (_, look, mirror, scale) => {
        const state = { ...idleMotion(3.1, 0, 5), blink: 0.5, mood: "happy" as const };
        const draw = (keptParts: boolean) => {
            const canvas = makeCanvas(240, 300);
            const ctx = context2d(canvas);
            ctx.fillStyle = "#f4efe2";
            ctx.fillRect(0, 0, 240, 300);
            drawFigure(ctx, look, state, 120.3, 250.6, scale, { mirror, keptParts });
            return pixels(canvas);
        };
        const painted = draw(false);
        const stamped = draw(true);
        let far = 0;
        let inked = 0;
        for (let i = 0; i < painted.length; i += 4) {
            const d = Math.max(
                Math.abs(painted[i]! - stamped[i]!),
                Math.abs(painted[i + 1]! - stamped[i + 1]!),
                Math.abs(painted[i + 2]! - stamped[i + 2]!),
            );
            if (d > 96) far++;
            if (painted[i] !== 0xf4 || painted[i + 1] !== 0xef) inked++;
        }
        // Only edge pixels shift, by a fraction of a pixel: never a missing or misplaced part.
        expect(inked).toBeGreaterThan(500);
        expect(far / inked).toBeLessThan(0.005);
    });

    it("a crowd frame is the same whatever was drawn before it", () => {
        const [w, h] = [960, 540];
        const f = sceneFrame(
            {
                groups: [
                    { who: "soldier", count: 12, action: "walk", highlight: { count: 3 } },
                    { who: "builder", count: 5, action: "celebrate" },
                ],
                objects: [],
                labels: [],
            },
            6000,
            frameBox(w, h),
            w,
            h,
        );
        const frame = (t: number) => {
            const canvas = makeCanvas(w, h);
            drawSceneFrame(context2d(canvas), f, t);
            return canvas;
        };
        const first = pixels(frame(5200));
        for (const t of [2500, 3000, 4100, 5900]) frame(t);
        const again = pixels(frame(5200));
        let differing = 0;
        for (let i = 0; i < first.length; i++) if (first[i] !== again[i]) differing++;
        expect(differing).toBe(0);
    });
});

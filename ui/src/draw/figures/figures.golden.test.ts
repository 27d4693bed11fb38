import { describe, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { expectGolden } from "../testing/golden";
import { HATS, HOST_PRESETS, OUTFITS } from "../../tables/characters";
import { drawFigure, type FigureLook, type FigureState, type MouthShape, type Mood } from "./drawFigure";

// Contact sheets: every hat, outfit, mouth and mood side by side, reviewed by eye and kept as goldens.
const BASE: FigureLook = { ...HOST_PRESETS[0]!, hat: "hair-short" };
const CELL = 170;

function sheet(items: { look: FigureLook; state: FigureState }[], cols: number, legs = false) {
    const rows = Math.ceil(items.length / cols);
    const h = legs ? 260 : CELL;
    const canvas = makeCanvas(cols * CELL, rows * h);
    const ctx = context2d(canvas);
    ctx.fillStyle = "#f4efe2";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    items.forEach(({ look, state }, i) => {
        const x = (i % cols) * CELL + CELL / 2;
        const y = Math.floor(i / cols) * h + (legs ? 170 : 140);
        drawFigure(ctx, look, state, x, y, legs ? 0.22 : 0.2, { legs });
    });
    return canvas;
}

describe("figure contact sheets", () => {
    it("hats on each face", async () => {
        const items = HATS.flatMap((hat) =>
            (["human", "dog", "robot"] as const).map((face) => ({
                look: { ...BASE, hat, face, skin: face === "robot" ? "#b9c4cc" : BASE.skin },
                state: {},
            })),
        );
        await expectGolden("figures-hats", sheet(items, 12));
    });

    it("outfits with legs and extras", async () => {
        const items = OUTFITS.map((outfit, i) => ({
            look: {
                ...BASE,
                outfit,
                strap: i % 5 === 1 ? (true as const) : undefined,
                stethoscope: i % 7 === 2 ? (true as const) : undefined,
                shirtText: i === 6 ? "HISTORY HUB" : undefined,
            },
            state: { pose: i % 2 ? ("present" as const) : ("idle" as const) },
        }));
        await expectGolden("figures-outfits", sheet(items, 9, true));
    });

    it("mouths, moods and poses", async () => {
        const shapes: MouthShape[] = ["A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "X"];
        const moods: Mood[] = ["neutral", "happy", "worried", "angry", "sad"];
        const poses = ["idle", "point", "present", "shrug", "wave", "explain"] as const;
        const items = [
            ...shapes.map((shape) => ({ look: BASE, state: { shape } })),
            ...moods.map((mood) => ({ look: { ...BASE, beard: true as const }, state: { mood, jaw: 0.1 } })),
            ...moods.map((mood) => ({ look: BASE, state: { mood, jaw: 0.7, wide: mood === "sad" ? -1 : 0.5 } })),
            ...poses.map((pose) => ({
                look: { ...BASE, glasses: true as const },
                state: { pose, blink: pose === "wave" ? 1 : 0 },
            })),
        ];
        await expectGolden("figures-faces", sheet(items, 12));
    });
});

describe("host presets", () => {
    it("every preset in each pose and mood", async () => {
        const poses = ["idle", "point", "present", "shrug", "explain", "wave"] as const;
        const moods: Mood[] = ["neutral", "happy", "worried", "angry", "sad"];
        const items = HOST_PRESETS.flatMap((look) => [
            ...poses.map((pose) => ({ look, state: { pose } })),
            ...moods.map((mood) => ({ look, state: { mood, pose: "idle" as const } })),
        ]);
        await expectGolden("figures-presets", sheet(items, 11));
    });
});

import { describe, expect, it } from "vitest";
import { recordingContext, type Recorded } from "../testing/recordingContext";
import { HOST_PRESETS } from "../../tables/characters";
import {
    armJoints,
    ARM_POSES,
    drawFigure,
    fingerTip,
    legDrop,
    shade,
    type FigureLook,
    type FigureState,
} from "./drawFigure";

const ANCHOR: FigureLook = HOST_PRESETS.find((c) => c.id === "anchor")!;

function drawn(look: FigureLook, state: FigureState = {}, mirror = false): Recorded[] {
    const { ctx, log } = recordingContext();
    drawFigure(ctx, look, state, 400, 600, 0.5, { mirror });
    return log;
}

const near = (a: unknown, b: number) => typeof a === "number" && Math.abs(a - b) < 1e-6;
const hasCall = (log: Recorded[], name: string, ...args: number[]) =>
    log.some((r) => r[0] === name && args.every((v, i) => near(r[i + 1], v)));

describe("drawFigure", () => {
    it.each([
        ["point", true, 21, 21],
        ["present", false, 25, 25],
        ["shrug", false, 25, 25],
        ["idle", false, 21, 21],
    ] as const)("pose %s: finger %s, left hand r %d, right hand r %d", (pose, finger, left, right) => {
        const log = drawn(ANCHOR, { pose });
        const arms = ARM_POSES[pose];
        const tip = fingerTip(arms);
        expect(hasCall(log, "lineTo", tip[0], tip[1])).toBe(finger);
        const [lx, ly] = armJoints(arms, -1)[2];
        const [rx, ry] = armJoints(arms, 1)[2];
        expect(hasCall(log, "arc", lx, ly, left)).toBe(true);
        expect(hasCall(log, "arc", rx, ry, right)).toBe(true);
    });

    it("points the right arm outwards and up", () => {
        const tip = fingerTip(ARM_POSES.point);
        expect(tip[0]).toBeGreaterThan(300);
        expect(tip[1]).toBeLessThan(-206);
    });

    it("keeps the shirt text reading left to right when mirrored", () => {
        const look = { ...ANCHOR, shirtText: "HISTORY HUB" };
        for (const mirror of [false, true]) {
            const log = drawn(look, {}, mirror);
            // The sign of the horizontal scale in force when the text is written.
            const stack: number[] = [];
            let sign = 1;
            let textSign = 0;
            for (const [name, ...args] of log) {
                if (name === "save") stack.push(sign);
                else if (name === "restore") sign = stack.pop() ?? 1;
                else if (name === "scale") sign *= Math.sign(args[0] as number);
                else if (name === "fillText") {
                    expect(args[0]).toBe("HISTORY HUB");
                    textSign = sign;
                }
            }
            expect(textSign, `mirror ${mirror}`).toBe(1);
        }
    });

    it.each([
        ["dog", true, false],
        ["human", false, true],
    ] as const)("a %s face with hat ears: floppy %s, pointed %s", (face, floppy, pointed) => {
        const log = drawn({ ...ANCHOR, face, hat: "ears" });
        const floppyEars = log.filter((r) => r[0] === "ellipse" && near(r[4], 78) && Math.abs(r[1] as number) === 96);
        expect(floppyEars.length === 2).toBe(floppy);
        expect(hasCall(log, "lineTo", 70, -540)).toBe(pointed);
    });

    it("paints the same calls for the same character and state", () => {
        const state: FigureState = { blink: 0.4, look: 0.3, bob: 2, jaw: 0.5, mood: "worried", pose: "wave" };
        expect(JSON.stringify(drawn(ANCHOR, state))).toBe(JSON.stringify(drawn(ANCHOR, state)));
        expect(JSON.stringify(drawn(ANCHOR, state))).not.toBe(JSON.stringify(drawn(ANCHOR, { ...state, blink: 0 })));
    });

    it("draws a white halo pass first with widened lines", () => {
        const { ctx, log } = recordingContext();
        drawFigure(ctx, ANCHOR, {}, 0, 0, 0.5, { halo: 4 });
        const widths = log.filter((r) => r[0] === "lineWidth=").map((r) => r[1] as number);
        // The first line is a leg: its outline width (38 + 2 × 7) widened by 2 × 4 / 0.5.
        expect(widths[0]).toBeCloseTo(38 + 14 + 16);
        const firstOutline = log.findIndex((r) => r[0] === "strokeStyle=" && r[1] === "#26262b");
        expect(log.slice(0, firstOutline).some((r) => r[0] === "strokeStyle=" && r[1] === "#ffffff")).toBe(true);
    });

    it("stands bent legs on the ground", () => {
        expect(legDrop({ L: [0, 0], R: [0, 0], spread: 0.5 })).toBeCloseTo(0);
        expect(legDrop({ L: [88, 88], R: [88, 88], spread: 0.55 })).toBeCloseTo(
            156 - 84 * Math.cos(88 * (Math.PI / 180)) - 72,
        );
    });

    it.each([
        ["#808080", 0.5, "#c0c0c0"],
        ["#808080", -0.5, "#404040"],
        ["#ff0000", 0, "#ff0000"],
        ["not a colour", 0, "#808080"],
        ["#204060", -1, "#000000"],
    ])("shade(%s, %d) = %s", (colour, t, out) => expect(shade(colour, t)).toBe(out));
});

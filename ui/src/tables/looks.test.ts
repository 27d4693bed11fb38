import { describe, expect, it } from "vitest";
import { curveAt, finishFilter, gradeFilter, lookFilters, previewSteps, readLook, LOOK_PRESETS } from "./looks";

const look = (preset: string, extra: Record<string, unknown> = {}) => readLook({ preset, ...extra });

describe("look filter texts (read by the renderer byte for byte)", () => {
    it.each([
        [
            "cinematic",
            "colorbalance=rs=-0.1:gs=-0.03:bs=0.12:rm=0.02:bm=-0.02:rh=0.1:gh=0.02:bh=-0.1,eq=contrast=1.08:saturation=1.12",
        ],
        [
            "warm-doc",
            "colorbalance=rs=0.05:bs=-0.06:rm=0.06:gm=0.02:bm=-0.05:rh=0.04:bh=-0.06,curves=all='0/0.05 0.5/0.52 1/0.97',eq=saturation=0.92",
        ],
        [
            "cold",
            "colorbalance=rs=-0.06:gs=0.02:bs=0.1:rm=-0.04:bm=0.06:bh=0.04,eq=contrast=1.12:saturation=0.75:brightness=-0.03",
        ],
        [
            "vintage",
            "curves=r='0/0.11 0.42/0.51 1/0.95':g='0/0 0.5/0.48 1/1':b='0/0.22 0.49/0.44 1/0.8',eq=contrast=0.95:saturation=0.85",
        ],
        ["bw", "hue=s=0,curves=all='0/0 0.25/0.18 0.75/0.84 1/1'"],
        ["punchy", "eq=contrast=1.14:saturation=1.4:brightness=0.01,unsharp=5:5:0.7"],
        ["noir", "hue=s=0,eq=contrast=1.45:brightness=-0.06"],
        ["matte", "curves=all='0/0.12 1/0.92',eq=saturation=0.8,colorbalance=bs=0.03:bm=0.02"],
    ])("%s grade", (id, text) => {
        expect(gradeFilter(look(id))).toBe(text);
    });

    it("sends no grade for none or at strength 0", () => {
        expect(gradeFilter(look("none"))).toBeUndefined();
        expect(gradeFilter(look("cinematic", { strength: 0 }))).toBeUndefined();
        expect(lookFilters({ preset: "cinematic", strength: 0 }, "16:9")).toBeUndefined();
    });

    it.each([
        [
            "noir finish",
            { preset: "noir", vignette: "strong", grain: "fine" },
            "16:9",
            "format=yuv420p,vignette=angle=0.9817,noise=c0s=9:c0f=t+u",
        ],
        [
            "soft vignette and heavy grain",
            { vignette: "soft", grain: "heavy" },
            "16:9",
            "format=yuv420p,vignette=angle=0.7480,noise=c0s=17:c0f=t+u",
        ],
        [
            "letterbox on a wide frame",
            { letterbox: true },
            "16:9",
            "format=yuv420p,drawbox=x=0:y=0:w=iw:h=138:color=black:t=fill,drawbox=x=0:y=ih-138:w=iw:h=138:color=black:t=fill",
        ],
        ["no bars on a tall frame", { letterbox: true }, "9:16", undefined],
        ["nothing", {}, "16:9", undefined],
    ])("%s", (_n, v, frame, text) => {
        expect(finishFilter(readLook(v), frame)).toBe(text);
    });

    it("sends grade, strength and finish together", () => {
        expect(lookFilters({ preset: "bw", strength: 0.5, grain: "fine" }, "16:9")).toEqual({
            grade: "hue=s=0,curves=all='0/0 0.25/0.18 0.75/0.84 1/1'",
            strength: 0.5,
            finish: "format=yuv420p,noise=c0s=9:c0f=t+u",
        });
    });

    it("reads an unknown preset as none and clamps the strength", () => {
        expect(readLook({ preset: "sepia", strength: 3 })).toEqual({
            preset: "none",
            strength: 1,
            grain: "off",
            vignette: "off",
            letterbox: false,
        });
        expect(readLook("junk").strength).toBe(1);
        expect(readLook({ preset: "cold", strength: -1 }).strength).toBe(0);
    });
});

describe("look preview", () => {
    it("passes curves through their points, a line for two, ends outside the range", () => {
        const pts: [number, number][] = [
            [0, 0],
            [0.25, 0.18],
            [0.75, 0.84],
            [1, 1],
        ];
        for (const [x, y] of pts) expect(curveAt(pts, x)).toBeCloseTo(y, 9);
        expect(
            curveAt(
                [
                    [0, 0.12],
                    [1, 0.92],
                ],
                0.5,
            ),
        ).toBeCloseTo(0.52, 9);
        expect(
            curveAt(
                [
                    [0.2, 0.3],
                    [0.8, 0.6],
                ],
                0.1,
            ),
        ).toBe(0.3);
        expect(curveAt([[0.5, 0.4]], 0.9)).toBe(0.4);
    });

    it("builds 65-entry tables and blends by a strength below 1", () => {
        const { steps, blend } = previewSteps(look("cinematic", { strength: 0.5 }));
        expect(blend).toBe(0.5);
        expect(steps.map((s) => s.kind)).toEqual(["table", "table", "matrix"]);
        const t = steps[0]!;
        if (t.kind !== "table") throw new Error("table expected");
        expect(t.r).toHaveLength(65);
        expect(t.b[8]!).toBeGreaterThan(8 / 64);
        expect(previewSteps(look("punchy")).steps.every((s) => s.kind !== "matrix" || s.values.length === 20)).toBe(
            true,
        );
        expect(LOOK_PRESETS).toHaveLength(9);
    });
});

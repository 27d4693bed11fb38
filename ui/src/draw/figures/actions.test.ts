import { describe, expect, it, vi } from "vitest";
import {
    ACTIONS,
    actionState,
    actionsAt,
    blinkRandom,
    blinkStarts,
    hash01,
    idleMotion,
    moodAt,
    phaseOffset,
    poseAt,
} from "./actions";

const sample = (from: number, to: number, step = 0.005) =>
    Array.from({ length: Math.round((to - from) / step) + 1 }, (_, i) => from + i * step);

describe("actionState", () => {
    it("lists the twelve actions", () => expect(ACTIONS).toHaveLength(12));

    it("jumps to a height of 130, happy", () => {
        const lifts = sample(0, 1.3).map((t) => actionState("jump", t, 0).lift);
        expect(Math.max(...lifts)).toBeCloseTo(130, 0);
        expect(actionState("jump", 0.05, 0)).toMatchObject({ lift: 0, mood: "happy" });
    });

    it("falls flat by 0.67 s and stays down", () => {
        expect(actionState("fall", 0.1, 3).fall).toBeCloseTo(0);
        expect(actionState("fall", 0.67, 3).fall).toBeCloseTo(-Math.PI / 2);
        expect(actionState("fall", 2, 3)).toMatchObject({ fall: -Math.PI / 2, mood: "worried" });
    });

    it("sits with the knees bent 88° on a seat after 0.6 s", () => {
        const s = actionState("sit", 0.8, 5);
        expect(s.legs.L).toEqual([88, 88]);
        expect(s.legs.spread).toBeCloseTo(0.55);
        expect(s.props).toEqual(["seat"]);
        expect(actionState("sit", 0.3, 5).legs.L[1]).toBeCloseTo(44);
    });

    it.each([
        ["walk", 0.04, 0.9],
        ["run", 0.16, 0.55],
        ["push", 0.3, 1.3],
    ])("%s leans %d and repeats every %d s", (action, lean, cycle) => {
        expect(actionState(action, 0.2, 1).lean).toBe(lean);
        expect(actionState(action, 0.2 + cycle, 1).legs.L[0]).toBeCloseTo(actionState(action, 0.2, 1).legs.L[0]);
    });

    it("offsets the cycles of figures by their seed", () => {
        expect(phaseOffset(9)).toBeCloseTo(0.26);
        expect(actionState("walk", 0, 2).legs.L).toEqual(actionState("walk", 0.26, 0).legs.L);
    });

    it.each([
        ["carry", ["box"], undefined],
        ["wave", [], "happy"],
        ["celebrate", [], "happy"],
        ["argue", [], "angry"],
        ["point", [], undefined],
    ])("%s holds %j with mood %s", (action, props, mood) => {
        const s = actionState(action, 0.4, 0);
        expect(s.props).toEqual(props);
        expect(s.mood).toBe(mood);
    });
});

describe("actionsAt", () => {
    const keys = [
        { t: 0, action: "idle" },
        { t: 1, action: "push" },
    ];

    it("blends into the next action over 0.3 s, switching hands and mood at the half", () => {
        expect(actionsAt(keys, 1, 0).lean).toBe(0);
        expect(actionsAt(keys, 1.15, 0).lean).toBeCloseTo(0.3 * (1 - 0.5 ** 3));
        expect(actionsAt(keys, 1.3, 0).lean).toBe(0.3);
        expect(actionsAt(keys, 1.02, 0).pose.hand).toBe("fist");
        expect(actionsAt(keys, 1.1, 0).pose.hand).toBe("open");
    });

    it("stands idle before a first fall or sit", () => {
        expect(actionsAt([{ t: 2, action: "fall" }], 1, 0).fall).toBe(0);
        expect(actionsAt([{ t: 2, action: "sit" }], 1, 0).props).toEqual([]);
        expect(actionsAt([{ t: 2, action: "walk" }], 1, 0).lean).toBe(0.04);
    });
});

describe("presenter timelines", () => {
    const keys = [
        { t: 0, pose: "idle" },
        { t: 1, pose: "point" },
    ];

    it("blends poses over 0.28 s with the hand switching at the half", () => {
        expect(poseAt(keys, 0.5).R).toEqual([10, -6]);
        expect(poseAt(keys, 1.14).R[0]).toBeCloseTo(61);
        expect(poseAt(keys, 1.13).hand).toBe("fist");
        expect(poseAt(keys, 1.15).hand).toBe("point");
        expect(poseAt(keys, 2).R).toEqual([112, -14]);
    });

    it("takes the mood of the last key at or before the time", () => {
        const moods = [
            { t: 1, mood: "happy" as const },
            { t: 3, mood: "sad" as const },
        ];
        expect([0.5, 1, 2.9, 3, 9].map((t) => moodAt(moods, t))).toEqual(["neutral", "happy", "happy", "sad", "sad"]);
    });
});

describe("idleMotion", () => {
    it("blinks first at 0.8 + 1.5 r s for 0.16 s", () => {
        for (const seed of [1, 7, 42]) {
            const first = 0.8 + 1.5 * blinkRandom(seed, 0);
            expect(blinkStarts(first + 0.01, seed)[0]).toBeCloseTo(first);
            expect(idleMotion(first - 0.01, 0, seed).blink).toBe(0);
            expect(idleMotion(first + 0.08, 0, seed).blink).toBeCloseTo(1);
            expect(idleMotion(first + 0.17, 0, seed).blink).toBe(0);
        }
    });

    it("spaces later blinks 2.5 to 5 s apart", () => {
        const starts = blinkStarts(60, 3);
        for (let i = 1; i < starts.length; i++) {
            const gap = starts[i]! - starts[i - 1]!;
            expect(gap).toBeGreaterThanOrEqual(2.5);
            expect(gap).toBeLessThan(5);
        }
    });

    it("blinks as it does at the start however long the clip, with the same work at any time", () => {
        // The work of a frame is counted in the sines it takes: the blinks' random numbers are sines.
        const sines = (t: number) => {
            const spy = vi.spyOn(Math, "sin");
            idleMotion(t, 0, 3);
            const n = spy.mock.calls.length;
            spy.mockRestore();
            return n;
        };
        expect(sines(86_400)).toBeLessThanOrEqual(2 * sines(200));
        const blinks = (from: number) =>
            Array.from({ length: 2_000 }, (_, k) => idleMotion(from + k / 100, 0, 3).blink > 0).filter(
                (on, k, all) => on && !all[k - 1],
            ).length;
        expect(blinks(86_400)).toBeGreaterThanOrEqual(4);
        expect(blinks(86_400)).toBeLessThanOrEqual(8);
    });

    it("moves by the seed and nods with stress, the same every time", () => {
        expect(idleMotion(1.234, 0.5, 9)).toEqual(idleMotion(1.234, 0.5, 9));
        const m = idleMotion(2, 1, 4);
        expect(m.bob).toBeCloseTo(4 * Math.sin(3.4 + 4));
        expect(m.nod).toBe(-7);
        expect(hash01(3)).toBeGreaterThanOrEqual(0);
        expect(hash01(3)).toBeLessThan(1);
    });
});

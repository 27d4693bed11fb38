import { describe, expect, it } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { drawProp, findProp, motionOffset, motionProgress, propFor, PROPS } from "./drawProp";

describe("props catalogue", () => {
    it("holds 70 props with unique ids, a default variant and label anchors", () => {
        expect(PROPS).toHaveLength(70);
        expect(new Set(PROPS.map((p) => p.id)).size).toBe(70);
        for (const p of PROPS) {
            expect(p.variants.length, p.id).toBeGreaterThan(0);
            expect(p.anchors.center, p.id).toBeDefined();
            if (p.id !== "t-rex")
                expect(p.anchors.top, p.id).toEqual([p.bounds.left + p.bounds.width / 2, p.bounds.top]);
            expect(p.bounds.top + p.bounds.height, p.id).toBe(0);
        }
    });

    it("gives the t-rex its own label anchors and the fire its orange flames", () => {
        const rex = findProp("t-rex")!;
        expect(rex.bounds).toEqual({ left: -560, top: -820, width: 1190, height: 820 });
        expect(rex.anchors).toEqual({ center: [0, -420], top: [220, -760], head: [320, -640] });
        const fire = findProp("fire")!;
        expect(fire.variants.map((v) => [v.id, v.name, v.color, v.accent])).toEqual([
            ["orange", "Orange", "#f07a1a", "#f7d54a"],
        ]);
        expect(findProp("explosion")!.variants.map((v) => v.id)).toEqual(["fire"]);
    });

    it("uses the shared military and dinosaur colours", () => {
        expect(findProp("tank-ww2")!.variants.map((v) => [v.id, v.color, v.accent])).toEqual([
            ["olive", "#6b7d3a", "#4a5628"],
            ["grey", "#7d848c", "#555b62"],
            ["sand", "#c8b07a", "#8e7a4e"],
        ]);
        expect(findProp("t-rex")!.variants.map((v) => v.name)).toEqual(["Green", "Brown", "Blue-grey"]);
        expect(findProp("t-rex")!.variants[2]).toMatchObject({ color: "#6b8aa8", accent: "#b9cde0" });
    });

    it.each([
        ["sherman", "tank-ww2"],
        ["tanks", "tank-ww2"],
        ["Tank", "tank-ww2"],
        ["tank-modern", "tank-modern"],
        ["skyscraper", "office-tower"],
        ["social media", "phone"],
        ["money", "cash-stack"],
        ["jurassic", "t-rex"],
        ["unicorn", undefined],
        ["", undefined],
    ])("propFor(%j) = %s", (word, id) => expect(propFor(word)?.id).toBe(id));
});

describe("prop motion", () => {
    const ship = findProp("ship")!;

    it.each([
        ["sink", 1.2, 0.5],
        ["sink", 3, 1],
        ["fire", 0.45, 0.5],
        ["drive", 0.01, 1],
        ["sink", -1, 0],
        ["dance", 1, 0],
    ])("progress of %s at %d s is %d", (motion, m, p) => expect(motionProgress(motion, m)).toBeCloseTo(p));

    it("sinks fully by 2.4 s and stays so", () => {
        const final = { dx: 0, dy: 0.9 * ship.bounds.height, rot: 0.35, alpha: 0.4 };
        for (const m of [2.4, 3, 10]) {
            const off = motionOffset(ship, "sink", m);
            expect(off.dy).toBeCloseTo(final.dy);
            expect(off.rot).toBeCloseTo(final.rot);
            expect(off.alpha).toBeCloseTo(final.alpha);
        }
        expect(motionOffset(ship, "sink", 1.2).dy).toBeCloseTo(0.45 * ship.bounds.height);
    });

    it("draws a prop still for a motion it cannot do or that has not begun", () => {
        const calls = (state: Parameters<typeof drawProp>[2], prop = findProp("battleship")!) => {
            const { ctx, log } = recordingContext();
            drawProp(ctx, prop, state, 100, 200, 0.5);
            return JSON.stringify(log);
        };
        const still = calls({ t: 1 });
        expect(calls({ t: 1, motion: "drive", m: 0.7 })).toBe(still);
        expect(calls({ t: 1, motion: "sail", m: -0.2 })).toBe(still);
        expect(calls({ t: 1, motion: "sail", m: 0.7 })).not.toBe(still);
    });

    it("recoils against the way a mirrored prop faces", () => {
        const tank = findProp("tank-ww2")!;
        expect(motionOffset(tank, "fire", 0).dx).toBe(-10);
        const { ctx, log } = recordingContext();
        drawProp(ctx, tank, { t: 0, motion: "fire", m: 0 }, 0, 0, 1, true);
        const scale = log.findIndex((r) => r[0] === "scale" && r[1] === -1);
        expect(log.slice(scale + 1).find((r) => r[0] === "translate")).toEqual(["translate", -10, 0]);
    });
});

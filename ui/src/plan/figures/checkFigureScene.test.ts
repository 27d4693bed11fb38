import { describe, expect, it } from "vitest";
import { checkFigureScene, PICTURE_STYLE } from "./checkFigureScene";
import type { LibraryMiss } from "./libraryMisses";
import { sceneTimes } from "../../draw/figures/sceneTimes";
import { figureSpots, groupRows, narrowForHost, sceneLayout } from "../../draw/figures/sceneLayout";
import { frameBox } from "../../draw/frameBox";
import type { FigureScene } from "../../draw/figures/sceneTypes";
import { NOTHING_TO_DRAW, planFiguresClip } from "../../draw/figures/figureClip";
import type { GraphicClipPlan } from "../../draw/clips/graphicClip";
import { PROBE_PALETTE } from "../../draw/charts/chartProbes.fixture";

const check = (planned: unknown, narration: string) => {
    const misses: LibraryMiss[] = [];
    return { scene: checkFigureScene(planned, narration, misses), misses };
};

describe("checkFigureScene", () => {
    it("resolves characters by alias and moves a prop named as a group to the objects", () => {
        const { scene } = check(
            {
                groups: [
                    { who: "workers", count: 4.4, action: "Marching", mood: "glad" },
                    { who: "tank", side: "right" },
                ],
            },
            "The workers marched past a tank.",
        );
        expect(scene!.groups).toEqual([{ who: "builder", count: 4, action: "walk" }]);
        expect(scene!.objects).toEqual([{ name: "tank-ww2", side: "right" }]);
    });

    it("records what the libraries do not know", () => {
        const { scene, misses } = check(
            {
                groups: [
                    { who: "wizard king", count: 2 },
                    { who: "soldier", count: 3, action: "moonwalk" },
                ],
                objects: [
                    { name: "battleship", motion: "drive" },
                    { name: "sherman", motion: "fire", variant: "pink" },
                ],
            },
            "Soldiers and a battleship.",
        );
        expect(misses.map((m) => `${m.kind}:${m.name}`)).toEqual([
            "character:wizard king",
            "action:moonwalk",
            "motion:battleship drive",
        ]);
        expect(misses[0]!.line).toBe("Soldiers and a battleship.");
        expect(scene!.objects).toEqual([{ name: "battleship" }, { name: "tank-ww2", motion: "fire" }]);
    });

    it("substitutes an unknown said object by an icon, or by one picture to generate", () => {
        const { scene, misses } = check(
            {
                objects: [
                    { name: "hammer" },
                    { name: "zeppelin_airship" },
                    { name: "grand piano" },
                    { name: "unsaid thing" },
                ],
            },
            "A hammer, a zeppelin airship and a grand piano.",
        );
        expect(misses.filter((m) => m.kind === "object")).toHaveLength(4);
        expect(scene!.objects[0]).toEqual({ name: "hammer", icon: "hammer" });
        expect(scene!.objects[1]).toEqual({
            name: "zeppelin airship",
            picture: { prompt: `a zeppelin airship, ${PICTURE_STYLE}` },
        });
        expect(scene!.objects.filter((o) => o.picture)).toHaveLength(1);
    });

    it.each([
        ["an unsaid number", { text: "3 million", points: "group" }, "Thousands of soldiers marched.", []],
        [
            "a said number",
            { text: "3 million", points: "group" },
            "Over 3 million soldiers marched.",
            ["3 million→group"],
        ],
        [
            "objects means the first object",
            { text: "Old tanks", points: "objects" },
            "Soldiers.",
            ["Old tanks→tank-ww2"],
        ],
        ["a prop word", { text: "Here", points: "sherman" }, "Soldiers.", ["Here→tank-ww2"]],
        ["group2 without a second group", { text: "Them", points: "group2" }, "Soldiers.", []],
        ["highlight without a highlight", { text: "Them", points: "highlight" }, "Soldiers.", []],
    ])("labels: %s", (_, label, narration, out) => {
        const { scene } = check(
            { groups: [{ who: "soldier", count: 3 }], objects: [{ name: "tank" }], labels: [label] },
            narration,
        );
        expect(scene!.labels.map((l) => `${l.text}→${l.points}`)).toEqual(out);
    });

    it("labels two props of a comparison with the narration's own words", () => {
        const { scene } = check(
            { objects: [{ name: "car" }, { name: "bus" }] },
            "One bus carries more people than forty cars.",
        );
        expect(scene!.labels).toEqual([
            { text: "cars", points: "car" },
            { text: "bus", points: "bus" },
        ]);
    });

    it.each([
        ["a name", "NAPOLEON'S ARMY", "In 1812 the army of Napoleon marched east.", true],
        ["a said number", "1812", "In 1812 the army marched east.", true],
        ["an unsaid number", "1813", "In 1812 the army marched east.", false],
        ["no name or number", "THE ARMY", "In 1812 the army marched east.", false],
    ])("keeps a tag with %s", (_, tag, narration, kept) => {
        expect(check({ groups: [{ who: "soldier", count: 2 }], tag }, narration).scene!.tag !== undefined).toBe(kept);
    });

    it("has no scene without groups or objects", () => {
        expect(
            check({ groups: [{ who: "nobody", count: 3 }], labels: [{ text: "x", points: "group" }] }, "x").scene,
        ).toBeUndefined();
        expect(check(null, "x").scene).toBeUndefined();
    });
});

const SIX_S = 6000;
const scene = (s: Partial<FigureScene>): FigureScene => ({ groups: [], objects: [], labels: [], ...s });

describe("stick scene timing", () => {
    it("spreads three things and a label over a 6 s shot without words", () => {
        const t = sceneTimes(
            scene({
                groups: [{ who: "soldier", count: 3 }],
                objects: [{ name: "tank-ww2" }, { name: "factory" }],
                labels: [{ text: "Front", points: "factory" }],
            }),
            SIX_S,
        );
        expect(t.things).toEqual([150, 975, 1800]);
        expect(t.labels).toEqual([2625]);
        expect(t.end).toBe(Math.max(1800 + 420, 2625 + 5 * 40 + 450) + 300);
    });

    it("cues things by the spoken words, 250 ms early and never after the shot's end less 900 ms", () => {
        const spoken = ["Then", "the", "soldiers", "saw", "a", "tank", "and", "a", "bank"].map((word, i) => ({
            word,
            startMs: 200 + i * 600,
            endMs: 500 + i * 600,
        }));
        const t = sceneTimes(
            scene({
                groups: [{ who: "soldier", count: 3, action: "wave", highlight: { count: 1 } }],
                objects: [{ name: "tank-ww2" }, { name: "bank" }],
            }),
            5000,
            spoken,
        );
        expect(t.things).toEqual([1150, 2950, 4100]);
        expect(t.actions[0]).toBe(1150 + 650);
        // No count word is spoken: the highlight takes its place after the things.
        expect(t.highlight).toBe(Math.round(150 + 3 * ((0.55 * 5000) / 4)));
    });
});

describe("stick scene layout", () => {
    it("stands 9 soldiers in rows of 5 and 4", () => {
        expect(groupRows(9)).toEqual({ rows: 2, perRow: 5 });
        const rows = figureSpots(9).map((s) => s[2]);
        expect(rows.filter((r) => r === 0)).toHaveLength(5);
        expect(rows.filter((r) => r === 1)).toHaveLength(4);
        expect(groupRows(6)).toEqual({ rows: 1, perRow: 6 });
    });

    it.each([
        ["host on the right, narrowed", { x: 1500, y: 500, width: 380, height: 560 }, 192, 1500 - 38.4 - 192, 691.2],
        [
            "host on the left, narrowed",
            { x: 40, y: 500, width: 300, height: 560 },
            340 + 38.4,
            1728 - 340 - 38.4,
            691.2,
        ],
        ["host too wide: the height is cut", { x: 700, y: 800, width: 1000, height: 280 }, 192, 1536, 800 - 38.4 - 108],
        ["no host", undefined, 192, 1536, 691.2],
    ])("%s", (_, host, x, width, height) => {
        const box = narrowForHost(frameBox(1920, 1080), host, 1920);
        expect(box.x).toBeCloseTo(x);
        expect(box.width).toBeCloseTo(width);
        expect(box.height).toBeCloseTo(height);
    });

    it("keeps the narrowed box when exactly 55 % of the width remains", () => {
        const box = frameBox(1920, 1080);
        const right = box.x + 0.55 * box.width;
        const narrowed = narrowForHost(box, { x: right + 38.4, y: 600, width: 200, height: 300 }, 1920);
        expect(narrowed.width).toBeCloseTo(0.55 * box.width);
    });

    it("places a single thing in the centre and groups left of props", () => {
        const box = frameBox(1920, 1080);
        const one = sceneLayout(scene({ groups: [{ who: "soldier", count: 1 }] }), box);
        expect(one.things[0]!.side).toBe("center");
        expect(one.things[0]!.x).toBeCloseTo(box.x + box.width / 2);
        const two = sceneLayout(
            scene({ objects: [{ name: "tank-ww2" }], groups: [{ who: "soldier", count: 2 }] }),
            box,
        );
        expect(two.things.map((t) => t.kind)).toEqual(["group", "object"]);
        expect(two.scale).toBeLessThanOrEqual(0.7 * box.u);
    });
});

describe("figures clip plan", () => {
    it("fails on an empty scene and lasts at least the shot", () => {
        const box = frameBox(1920, 1080);
        const shot = { id: "s", footage: "figures", visualPrompt: "", weight: 1 };
        expect(planFiguresClip({ ...shot, figures: { groups: [], objects: [] } }, 4000, box, PROBE_PALETTE, {})).toBe(
            NOTHING_TO_DRAW,
        );
        const plan = planFiguresClip(
            { ...shot, figures: { groups: [{ who: "soldier", count: 2 }], objects: [], labels: [] } },
            800,
            box,
            PROBE_PALETTE,
            {},
        );
        expect((plan as GraphicClipPlan).clipMs).toBe(150 + 420 + 300);
        const long = planFiguresClip(
            { ...shot, figures: { groups: [{ who: "soldier", count: 2 }], objects: [] } },
            9000,
            box,
            PROBE_PALETTE,
            {},
        );
        expect((long as GraphicClipPlan).clipMs).toBe(9000);
    });
});

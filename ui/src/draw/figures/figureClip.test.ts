import { describe, expect, it } from "vitest";
import { defaultCaption, type Project } from "../../project/document";
import { arriveSig, figuresDrawer, hostArea, shotScene, shotSpokenWords } from "./figureClip";
import type { GraphicPlan } from "../clips/graphicClip";

const project = (words: [string, number][], host?: { on: boolean; place?: string }, aspectRatio = "16:9") =>
    ({
        id: "p",
        aspectRatio,
        scenes: [
            {
                id: "s1",
                index: 0,
                narration: words.map((w) => w[0]).join(" "),
                visualPrompt: "",
                durationMs: 4000,
                words: words.map(([word, startMs]) => ({ word, startMs, endMs: startMs + 200 })),
                host,
                shots: [{ id: "f", footage: "figures", visualPrompt: "", weight: 1 }],
            },
        ],
    }) as unknown as Project;

describe("figures clip signature", () => {
    const base: [string, number][] = [
        ["Nine", 100],
        ["soldiers", 420],
    ];
    const shot = (p: Project) => p.scenes[0]!.shots![0]!;

    it("reads the shot's spoken words", () => {
        const p = project(base);
        expect(shotSpokenWords(p, shot(p)).map((w) => [w.word, w.startMs])).toEqual([
            ["Nine", 100],
            ["soldiers", 420],
        ]);
    });

    it.each([
        [
            "a word 30 ms later",
            project([
                ["Nine", 100],
                ["soldiers", 440],
            ]),
            false,
        ],
        [
            "a word 150 ms later",
            project([
                ["Nine", 100],
                ["soldiers", 570],
            ]),
            true,
        ],
        ["the host on the left", project(base, { on: true, place: "left" }), true],
        ["a portrait video", project(base, undefined, "9:16"), true],
        // The captions and the project's own host place decide where the host stands and what it leaves free.
        ["bottom captions", { ...project(base), caption: { ...defaultCaption(), position: "bottom" } }, true],
        [
            "the project's host place",
            { ...project(base, { on: true }), host: { characterId: "anchor", place: "right" } },
            true,
        ],
    ])("changes with %s: %s", (_, changed, differs) => {
        const p = project(base);
        expect(arriveSig(changed, shot(changed), 4000) !== arriveSig(p, shot(p), 4000)).toBe(differs);
    });

    it("reads the project's host place the way the host is placed", () => {
        const left = { ...project(base, { on: true }), host: { characterId: "anchor", place: "left" } } as Project;
        expect(arriveSig(left, shot(left), 4000)).toBe(
            arriveSig(project(base, { on: true, place: "left" }), shot(left), 4000),
        );
    });

    it("changes with the shot length", () => {
        const p = project(base);
        expect(arriveSig(p, shot(p), 4000)).not.toBe(arriveSig(p, shot(p), 4200));
    });
});

describe("the host's area in a figures shot", () => {
    const hosted = (host?: { on: boolean; place?: string }, aspectRatio = "16:9", projectPlace?: string) => {
        const p = project([["Nine", 100]], host, aspectRatio);
        return {
            ...p,
            caption: { ...defaultCaption(), enabled: false },
            host: { characterId: "anchor", place: projectPlace },
        };
    };
    it.each([
        // the host box stands on the bottom edge: 64 % of 1080 high, 780/680 as wide, centred at its place
        ["no host", hosted(), undefined],
        ["a host switched off", hosted({ on: false, place: "left" }), undefined],
        ["left", hosted({ on: true, place: "left" }), { x: 0.17 * 1920 - 397, y: 1080 - 692, width: 794, height: 692 }],
        [
            "the project's right",
            hosted({ on: true }, "16:9", "right"),
            { x: 0.83 * 1920 - 397, y: 388, width: 794, height: 692 },
        ],
        [
            "portrait corner",
            hosted({ on: true, place: "corner" }, "9:16"),
            { x: 0.8 * 1080 - 264, y: 1920 - 460, width: 528, height: 460 },
        ],
    ])("%s", (_, p, area) => {
        const shot = p.scenes[0]!.shots![0]!;
        expect(hostArea(p as Project, shot)).toEqual(area);
    });

    it("is given to the figures planner", async () => {
        const seen: unknown[] = [];
        const drawer = figuresDrawer((footage) => ({
            footage,
            plan: (_p, _s, _ms, extra) => (seen.push(extra), {} as GraphicPlan),
        }));
        const p = hosted({ on: true, place: "right" }) as Project;
        await drawer.plan(p, p.scenes[0]!.shots![0]!, 4000, undefined);
        expect(seen[0]).toMatchObject({ host: hostArea(p, p.scenes[0]!.shots![0]!) });
        expect((seen[0] as { host: { x: number } }).host.x).toBeGreaterThan(960);
    });
});

describe("the stored scene a figures shot draws", () => {
    it("takes groups, figures, props and labels up to the most a scene draws, whatever the counts say", () => {
        const group = { who: "soldier", count: 1e308, highlight: { count: 2 ** 53 } };
        const scene = shotScene({
            figures: {
                groups: Array.from({ length: 5 }, () => group),
                objects: Array.from({ length: 10 }, () => ({ name: "tank-ww2" })),
                labels: Array.from({ length: 10 }, () => ({ text: "x".repeat(5_000), points: "group" })),
            },
        })!;
        expect(scene.groups).toHaveLength(2);
        expect(scene.groups.map((g) => [g.count, g.highlight?.count])).toEqual([
            [12, 12],
            [12, 12],
        ]);
        expect(scene.objects).toHaveLength(3);
        expect(scene.labels.map((l) => l.text.length)).toEqual([200, 200, 200]);
    });

    it.each([
        [Infinity, 12],
        [NaN, 0],
        [-5, 0],
        [4.4, 4],
    ])("draws %d figures as %d", (count, drawn) => {
        const scene = shotScene({ figures: { groups: [{ who: "soldier", count }], objects: [{ name: "tank-ww2" }] } });
        expect(scene!.groups[0]!.count).toBe(drawn);
    });
});

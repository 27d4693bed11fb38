import { describe, expect, it } from "vitest";
import type { Scene, Shot } from "../project/document";
import { runsOf, sceneList, scenesNeedingPrompts } from "./promptScenes";

const shot = (id: string, fromWord: number, prompt: string, extra: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: prompt,
    weight: 1,
    fromWord,
    ...extra,
});

const scene = (id: string, index: number, narration: string, extra: Partial<Scene> = {}): Scene => ({
    id,
    index,
    narration,
    visualPrompt: narration,
    ...extra,
});

describe("scenesNeedingPrompts", () => {
    const scenes: Scene[] = [
        scene("a", 0, "The storm came in fast."),
        scene("b", 1, ""),
        scene("c", 2, "Ships left the harbour. Nobody came back.", {
            shots: [
                shot("c1", 0, "ships left the harbour"),
                shot("c2", 4, "A lighthouse at dusk, waves"),
                shot("c3", 5, "Ships left the harbour, nobody came back!"),
                shot("c4", 6, "ships left the harbour nobody came back", { footage: "chart" }),
            ],
        }),
        scene("d", 3, "A line drawn on the board.", {
            board: { on: true },
            shots: [
                shot("d1", 0, "A line drawn on the board.", { wb: { kind: "text" } }),
                shot("d2", 3, "A line drawn on the board.", { wb: { kind: "picture" } }),
            ],
        }),
        scene("e", 4, "Done and dusted.", {
            shots: [shot("e1", 0, "Done and dusted", { visual: { kind: "image", source: "ai", path: "/v/e1.png" } })],
        }),
    ];

    it("in director mode: unplanned narrated scenes, and picture shots whose prompt is only their words", () => {
        const need = scenesNeedingPrompts(scenes, "ai-director").map((n) => [n.scene.id, n.shot?.id, n.unplanned]);
        expect(need).toEqual([
            ["a", undefined, true],
            ["c", "c1", false],
            ["c", "c3", false],
            ["d", "d2", false],
        ]);
    });

    it("in picture mode a scene without shots is its own picture shot", () => {
        const need = scenesNeedingPrompts(
            [scenes[0]!, scene("f", 5, "Calm sea.", { visualPrompt: "a calm sea at dawn" })],
            "stock-image",
        );
        expect(need.map((n) => [n.scene.id, n.unplanned])).toEqual([["a", false]]);
    });
});

describe("runsOf and sceneList", () => {
    const list = [
        scene("a", 0, "one"),
        scene("b", 1, ""),
        scene("c", 2, "three"),
        scene("d", 3, "four"),
        scene("e", 4, "five"),
    ];
    it.each([
        ["a silent scene neither joins nor breaks", ["a", "c", "e"], [["a", "c"], ["e"]]],
        ["a silent scene in the set is left out", ["b", "d"], [["d"]]],
        ["nothing", [], []],
    ])("%s", (_, ids, want) => {
        expect(runsOf(list, new Set(ids)).map((r) => r.map((s) => s.id))).toEqual(want);
    });

    it.each([
        [3, 12, "1, 2, 3"],
        [12, 12, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12"],
        [15, 12, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 and 3 more"],
        [4, 2, "1, 2 and 2 more"],
    ])("%d scenes, limit %d", (n, limit, want) => {
        const scenesN = Array.from({ length: n }, (_, i) => ({ index: i }));
        expect(sceneList(scenesN, limit)).toBe(want);
    });
});

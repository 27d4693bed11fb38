import { describe, expect, it, vi } from "vitest";
import { newProject, newScene, newShot, type Project, type Scene } from "../../project/document";
import { imagePromptFor, newSeed, referenceImagesFor } from "./pictures";
import { limiter, runPool } from "./pool";
import { directorUsageNote, findRepeats, recentShotLines, replanRepeats, varyFigureRuns } from "./wholeVideo";

const clock = { now: () => 1000, random: () => 0.3 };

function scene(i: number, shots: [string, string, string?][]): Scene {
    const s = newScene(`Scene ${i} narration words here.`, "", i, clock);
    s.id = `s${i}`;
    s.shots = shots.map(([footage, prompt, loc], k) => {
        const shot = newShot({ footage, prompt }, clock);
        shot.id = `s${i}k${k}`;
        if (loc) shot.loc = loc;
        return shot;
    });
    return s;
}

function project(scenes: Scene[]): Project {
    const p = newProject(clock);
    p.scenes = scenes;
    return p;
}

describe("repeated pictures", () => {
    const scenes = [
        scene(0, [["ai-image", "An old wooden ship in a storm at night", "L1"]]),
        scene(1, [
            ["ai-image", "The old wooden ship in a storm at night, waves", "L1"],
            ["ai-image", "An old wooden ship in a storm at night", "L2"],
            ["stock-image", "An old wooden ship in a storm at night", "L1"],
        ]),
        scene(2, [["ai-image", "old wooden ship storm night waves", "L1"]]),
    ];

    it("finds prompts that overlap earlier ones at the same place", () => {
        expect(findRepeats(scenes, scenes.slice(1))).toEqual([
            { sceneId: "s1", shotId: "s1k0", avoid: ["An old wooden ship in a storm at night"] },
            {
                sceneId: "s2",
                shotId: "s2k0",
                avoid: ["An old wooden ship in a storm at night", "The old wooden ship in a storm at night, waves"],
            },
        ]);
    });

    it("re-plans them in batches of ten; a failed batch changes nothing", async () => {
        const many = [scene(0, [["ai-image", "a red lighthouse on a cliff"]])];
        for (let i = 1; i <= 12; i++) many.push(scene(i, [["ai-image", "a red lighthouse on a cliff"]]));
        const reviseShots = vi
            .fn()
            .mockResolvedValueOnce(
                Array.from({ length: 10 }, (_, k) => (k === 3 ? null : { visualPrompt: `new ${k}`, loc: "L4" })),
            )
            .mockRejectedValueOnce(new Error("down"));
        const r = await replanRepeats(many.slice(1), project(many), "{}", [], "cinematic", {
            reviseShots,
            shotWords: () => undefined,
        });
        expect(reviseShots).toHaveBeenCalledTimes(2);
        expect(reviseShots.mock.calls[0]![0].items[0]).toEqual({
            footage: "ai-image",
            words: "Scene 1 narration words here.",
            narration: "Scene 1 narration words here.",
            avoid: ["a red lighthouse on a cliff"],
        });
        expect(r.notes).toEqual(["9 near-duplicate shots re-planned."]);
        expect(r.scenes[0]!.visualPrompt).toBe("new 0");
        expect(r.scenes[0]!.shots![0]!.loc).toBe("L4");
        expect(r.scenes[3]!.shots![0]!.visualPrompt).toBe("a red lighthouse on a cliff");
        expect(r.scenes[11]!.shots![0]!.visualPrompt).toBe("a red lighthouse on a cliff");
    });
});

describe("varyFigureRuns", () => {
    it.each([
        [["ai-image", "stock-image", "figures"], "ai-image"],
        [["stock-video", "figures"], "stock-video"],
    ])("palette %j makes the second stick-figure scene %s", (palette, kind) => {
        const scenes = [
            scene(0, [["figures", "a"]]),
            scene(1, [
                ["figures", "b"],
                ["stock-image", "c"],
            ]),
            scene(2, [["ai-image", "d"]]),
        ];
        scenes[1]!.shots![0]!.figures = { tag: "x" };
        const r = varyFigureRuns(scenes, palette, clock.random);
        expect(r.changed).toBe(1);
        expect(r.scenes[0]!.shots![0]!.footage).toBe("figures");
        expect(r.scenes[1]!.shots![0]!.footage).toBe(kind);
        expect(r.scenes[1]!.shots![0]!.figures).toBeUndefined();
    });
});

describe("notes", () => {
    it("tells the director's usage and recent shots", () => {
        expect(
            directorUsageNote({ calls: 3, batch: 8, parallel: 2, usage: { promptTokens: 12000, cachedTokens: 4800 } }),
        ).toBe(
            "Director: 3 requests, 8 scenes each, 2 at once; 40% of 12,000 prompt tokens came from the provider's cache.",
        );
        expect(directorUsageNote({ calls: 1, batch: 4, parallel: 1, usage: { promptTokens: 100 } })).toBe(
            "Director: 1 request, 4 scenes each; 0% of 100 prompt tokens came from the provider's cache.",
        );
        expect(directorUsageNote({ calls: 1, usage: { promptTokens: 0 } })).toBeUndefined();
        const scenes = [
            scene(0, [
                ["ai-image", "a b c", "L1"],
                ["stock-video", "d"],
            ]),
            scene(1, []),
        ];
        expect(recentShotLines(scenes, 2)).toEqual(["- scene 1 [ai-image @L1] a b c", "- scene 1 [stock-video] d"]);
        expect(recentShotLines(scenes, 0)).toEqual([]);
    });
});

describe("pictures with people", () => {
    it("adds the place and looks, and orders the references", () => {
        const p = project([]);
        p.consistency = true;
        p.storyBible = { locations: [{ id: "L1", name: "Quay", desc: "wet stone quay" }] };
        p.cast = [
            { id: "c1", name: "Ives", description: "grey beard", images: ["i1", "i2", "i3", "i4"] },
            { id: "c2", name: "", description: "tall", images: ["n1"] },
            { id: "c3", name: "Mara", description: "", images: [] },
        ];
        p.styleLock = { enabled: true, image: "style.png", seed: 42 };
        const shot = newShot({ footage: "ai-image", prompt: "Ives and Mara on the quay" }, clock);
        shot.loc = "L1";
        expect(imagePromptFor(p, shot)).toBe("Ives and Mara on the quay (setting: wet stone quay) (Ives: grey beard)");
        expect(referenceImagesFor(p, shot)).toEqual({
            images: [
                { path: "i1", label: "Ives" },
                { path: "style.png" },
                { path: "i2", label: "Ives" },
                { path: "i3", label: "Ives" },
            ],
            seed: 42,
        });
        // a member with photos but no name is matched only through the shot's own ids
        expect(referenceImagesFor(p, { ...shot, characterIds: ["c2"] }).images[0]).toEqual({
            path: "n1",
            label: "the character",
        });
        expect(imagePromptFor({ ...p, consistency: false }, { ...shot, loc: undefined })).toBe(
            "Ives and Mara on the quay",
        );
        expect([0, 0.9999999999].map((r) => newSeed(() => r))).toEqual([0, 2147483646]);
    });
});

describe("runPool and limiter", () => {
    it("keep at most the limit running and report each item", async () => {
        let running = 0;
        let most = 0;
        const task = async (i: number) => {
            running++;
            most = Math.max(most, running);
            await new Promise((r) => setTimeout(r, 1));
            running--;
            if (i === 2) throw new Error("two");
        };
        const seen: [number, unknown][] = [];
        await runPool([0, 1, 2, 3, 4], 2, task, (i, e) => seen.push([i, e && (e as Error).message]));
        expect(most).toBe(2);
        expect(seen.sort()).toEqual([
            [0, undefined],
            [1, undefined],
            [2, "two"],
            [3, undefined],
            [4, undefined],
        ]);

        most = 0;
        const limit = limiter(3);
        const order: number[] = [];
        await Promise.all(
            Array.from({ length: 8 }, (_, i) =>
                limit(async () => {
                    order.push(i);
                    await task(i).catch(() => undefined);
                }),
            ),
        );
        expect(most).toBe(3);
        expect(order).toEqual([0, 1, 2, 3, 4, 5, 6, 7]);
    });
});

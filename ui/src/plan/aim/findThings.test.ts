import { describe, expect, it } from "vitest";
import type { Project, Scene } from "../../project/document";
import { cameraPass, lookAndAim, type AimDeps, type VisionItem } from "./index";
import { picture, pictureScene, projectOf } from "./aim.fixture";

/** The open project and a scripted vision command: each call answers from `answer` or throws its error. */
function harness(scenes: Scene[], answer: (items: VisionItem[], call: number) => unknown, project?: Partial<Project>) {
    const h = {
        project: projectOf(scenes, project),
        calls: [] as { items: VisionItem[]; prefer?: string; model?: string }[],
        progress: [] as [number, number][],
    };
    const deps: AimDeps = {
        project: () => h.project,
        edit: (id, fn) => {
            if (h.project.id === id) h.project = fn(h.project);
        },
        findThings: async (items, prefer, model) => {
            h.calls.push({ items, prefer, model });
            return answer(items, h.calls.length);
        },
        inWindow: () => true,
    };
    return { h, deps };
}

const unlooked = (i: number) =>
    pictureScene(`a@0 ship${i}@500`, 3000, { kind: "image", source: "ai", path: `p${i}.png` });
const found = (items: VisionItem[]) => ({
    provider: "gemini",
    results: items.map((it) => ({
        id: it.id,
        things: [{ label: "ship", box: [0.4, 0.4, 0.6, 0.6] }],
        width: 800,
        height: 600,
    })),
    missed: [],
});

describe("looking at the pictures", () => {
    it("asks in batches of 10 and writes each batch's things with provider, version and size", async () => {
        const scenes = Array.from({ length: 25 }, (_, i) => unlooked(i));
        const { h, deps } = harness(scenes, found, { vision: { provider: "auto", model: "" } });
        const out = await lookAndAim(deps, (d, n) => h.progress.push([d, n]));
        expect(h.calls.map((c) => c.items.length)).toEqual([10, 10, 5]);
        expect(h.calls[0]!.prefer).toBeUndefined();
        expect(h.calls[0]!.items[0]).toEqual({
            id: `${scenes[0]!.id}/${scenes[0]!.id}__solo`,
            path: "p0.png",
            line: "a ship0",
            prompt: "",
        });
        expect(h.progress).toEqual([
            [10, 25],
            [20, 25],
            [25, 25],
        ]);
        expect(out).toMatchObject({ looked: 25, fromPrompt: 0, provider: "gemini", missed: 0, aimed: 25 });
        expect(h.project.scenes[24]!.visual).toMatchObject({ thingsBy: "gemini", thingsVer: 2, size: [800, 600] });
    });

    it("does not write onto a shot whose picture changed while it was looked at", async () => {
        const { h, deps } = harness([unlooked(0), unlooked(1)], (items) => {
            const [a, ...rest] = h.project.scenes;
            h.project = {
                ...h.project,
                scenes: [{ ...a!, visual: { kind: "image", source: "ai", path: "new.png" } }, ...rest],
            };
            return found(items);
        });
        await lookAndAim(deps);
        expect(h.project.scenes[0]!.visual).toEqual({ kind: "image", source: "ai", path: "new.png" });
        expect(h.project.scenes[1]!.visual!.things).toHaveLength(1);
    });

    it("stops at a failed batch with its error; the batches before keep their things", async () => {
        const scenes = Array.from({ length: 25 }, (_, i) => unlooked(i));
        const { h, deps } = harness(scenes, (items, call) => {
            if (call === 2) throw new Error("The vision service refused the key.");
            return found(items);
        });
        const out = await lookAndAim(deps);
        expect(h.calls).toHaveLength(2);
        expect(out).toMatchObject({ looked: 10, error: "The vision service refused the key.", aimed: 10 });
        expect(h.project.scenes.filter((s) => Array.isArray(s.visual!.things))).toHaveLength(10);
        const ctx = {
            project: () => h.project,
            live: () => true,
            progress: () => undefined,
            redraw: async () => undefined,
        };
        const again = harness(scenes, () => {
            throw new Error("down");
        });
        expect(await cameraPass(again.deps)(ctx)).toEqual({ changed: false, warning: "down" });
    });

    it("takes placed things from the prompt, skips shots already looked at and looks again at old groq boxes", async () => {
        const prompted = pictureScene(
            "a@0 b@500",
            3000,
            { kind: "image", source: "ai", path: "q.png" },
            {
                visualPrompt: "a lighthouse on the left and a ship in the distance",
            },
        );
        const done = pictureScene("a@0 b@500", 3000, picture("d.png"));
        const old = pictureScene("a@0 b@500", 3000, picture("g.png", [], { thingsBy: "groq", thingsVer: 1 }));
        const { h, deps } = harness([prompted, done, old], found, {
            sourceMode: "ai-director",
            vision: { provider: "openai", model: "gpt-x" },
        });
        const out = await lookAndAim(deps);
        expect(out).toMatchObject({ fromPrompt: 1, looked: 1 });
        expect(h.calls.map((c) => [c.items.map((i) => i.path), c.prefer, c.model])).toEqual([
            [["g.png"], "openai", "gpt-x"],
        ]);
        expect(h.project.scenes[0]!.visual).toMatchObject({
            thingsBy: "prompt",
            things: [{ label: "lighthouse" }, { label: "ship" }],
        });
    });
});

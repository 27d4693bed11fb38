import { describe, expect, it } from "vitest";
import type { Project, Scene } from "../../project/document";
import { cameraPass, lookAndAim, lookAtShot, type AimDeps, type VisionItem } from "./index";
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

    describe("looking again at one shot", () => {
        // A shot already looked at (a boat, no move set), said "ship" at 500 ms, next to a shot never looked at.
        const lookedAt = () =>
            pictureScene("a@0 ship@500 sails@1000", 3000, picture("s.png", [{ label: "boat", box: [0, 0, 0.2, 0.2] }]));
        const userMove = { kenBurns: { enabled: true, startZoom: 1.2, endZoom: 1, by: "user" } };
        it.each([
            ["a camera the user did not set is aimed at the thing found", {}, true],
            ["a move the user set is kept", { animation: userMove }, false],
        ])("%s", async (_, extra, aims) => {
            const scene = { ...lookedAt(), ...extra };
            const other = unlooked(7);
            const { h, deps } = harness([scene, other], found, { vision: { provider: "gemini", model: "" } });
            const shotId = `${scene.id}__solo`;
            const out = await lookAtShot(deps, scene.id, shotId);
            // Only this picture is asked about, with its line and the chosen service, even though it was looked at.
            expect(h.calls.map((c) => [c.items.map((i) => [i.id, i.line]), c.prefer])).toEqual([
                [[[`${scene.id}/${shotId}`, "a ship sails"]], "gemini"],
            ]);
            expect(out).toEqual({ provider: "gemini", found: true, aimed: aims });
            expect(h.project.scenes[0]!.visual!.things).toEqual([{ label: "ship", box: [0.4, 0.4, 0.6, 0.6] }]);
            const move = h.project.scenes[0]!.animation!.kenBurns!;
            if (aims) expect(move).toMatchObject({ by: "camera", aim: "ship" });
            else expect(move).toEqual(userMove.kenBurns);
            // The other shot is neither looked at nor aimed.
            expect(h.project.scenes[1]).toEqual({ ...other, index: 1 });
        });

        it("an empty answer or a changed picture leaves the shot as it was", async () => {
            const scene = lookedAt();
            const empty = harness([scene], () => ({ provider: "gemini", results: [], missed: ["x"] }));
            const before = empty.h.project;
            expect(await lookAtShot(empty.deps, scene.id, `${scene.id}__solo`)).toEqual({
                provider: "gemini",
                found: false,
                aimed: false,
            });
            expect(empty.h.project).toBe(before);
            const moved = harness([scene], (items) => {
                moved.h.project = {
                    ...moved.h.project,
                    scenes: [{ ...moved.h.project.scenes[0]!, visual: picture("other.png") }],
                };
                return found(items);
            });
            await lookAtShot(moved.deps, scene.id, `${scene.id}__solo`);
            expect(moved.h.project.scenes[0]!.visual).toEqual(picture("other.png"));
        });
    });
});

import { describe, expect, it } from "vitest";
import { newProject, type CheckItem, type Project, type Scene } from "../project/document";
import { CLIPBOARD_REFUSED, DESKTOP_ONLY, runFix, takeHostOff, type FixDeps } from "./checkFixes";

const clock = { now: () => 1_700_000_000_000, random: () => 0.5 };

const scene = (i: number, extra: Partial<Scene> = {}): Scene => ({
    id: `scene_${i}`,
    index: i - 1,
    narration: "You should invest in bitcoin now.",
    visualPrompt: "",
    durationMs: 3000,
    shots: [{ id: `s${i}`, footage: "ai-image", visualPrompt: "", weight: 1 }],
    ...extra,
});

const hostItem = (scenes: number[]): CheckItem => ({
    id: "host",
    title: "AI host on a sensitive topic",
    level: "warn",
    summary: "",
    details: [],
    fixes: ["host-off"],
    scenes,
});

/** Fake tools that record what ran, in order, on a project kept here. */
function fakes(project: Project, inWindow = true) {
    const calls: string[] = [];
    let doc = project;
    const deps: FixDeps = {
        inWindow: () => inWindow,
        project: () => doc,
        setProject: (p) => {
            calls.push(`set ${["marks", "atmosphere", "editing"].map((k) => p[k] ?? "-").join("/")}`);
            doc = p;
        },
        copy: async (text) => void calls.push(`copy ${text}`),
        memory: () => [],
        aimCameras: async () => (calls.push("aim"), { aimed: 1, error: undefined }),
        placeMarks: async () => (calls.push("marks"), 3),
        placeAtmospheres: async () => (calls.push("atmos"), 2),
        draw: async () => calls.push("draw"),
    };
    return { deps, calls, doc: () => doc };
}

describe("the check's fixes", () => {
    it("takes the host off the item's scenes that show one, as the user's choice", async () => {
        const p: Project = {
            ...newProject(clock),
            scenes: [
                scene(1, { host: { on: true, place: "left" } }),
                scene(2, { host: { on: false } }),
                scene(3, { host: { on: true } }),
                scene(4, { host: { on: true } }),
            ],
        };
        const f = fakes(p);
        expect(await runFix("host-off", hostItem([1, 2, 4]), "", f.deps)).toBe("Host taken off 2 scenes.");
        expect(f.doc().scenes.map((s) => s.host)).toEqual([
            { on: false, place: "left", by: "user" },
            { on: false },
            { on: true },
            { on: false, by: "user" },
        ]);
        expect(takeHostOff(p, [3]).scenes).toBe(1);
        expect(takeHostOff(p, [2]).project).toBe(p);
    });

    it.each<[Parameters<typeof runFix>[0], Partial<Project>, string, string[]]>([
        ["camera", {}, "Camera aimed on 1 shot.", ["aim"]],
        ["marks", { marks: "off" }, "Words & marks on 3 shots.", ["set normal/-/-", "aim", "marks", "draw"]],
        ["marks", { marks: "more" }, "Words & marks on 3 shots.", ["aim", "marks", "draw"]],
        ["atmosphere", { atmosphere: "off" }, "Atmosphere on 2 shots.", ["set -/normal/-", "atmos", "draw"]],
        ["cuts", { editing: "off" }, "Cut again like an editor.", ["set -/-/normal", "set -/-/normal", "draw"]],
    ])("%s with %j runs its tools in order", async (id, settings, note, calls) => {
        const f = fakes({ ...newProject(clock), scenes: [scene(1), scene(2)], ...settings });
        expect(await runFix(id, hostItem([]), "", f.deps)).toBe(note);
        expect(f.calls).toEqual(calls);
    });

    it("cuts like an editor: the cuts of the project are planned and written", async () => {
        const f = fakes({ ...newProject(clock), scenes: [scene(1), scene(2), scene(3)] });
        await runFix("cuts", hostItem([]), "", f.deps);
        expect(f.doc().editFamily).toBeTypeOf("string");
        expect(f.doc().scenes[1]!.shots![0]!.transitionBy).toBe("editor");
    });

    it("says why pictures could not be looked at, stops outside the desktop window, and passes failures on", async () => {
        const f = fakes({ ...newProject(clock), scenes: [scene(1)] });
        f.deps.aimCameras = async () => ({ aimed: 0, error: "the vision service is busy" });
        expect(await runFix("camera", hostItem([]), "", f.deps)).toBe(
            "Camera aimed on 0 shots. Some pictures could not be looked at: the vision service is busy",
        );
        for (const id of ["camera", "marks", "atmosphere", "cuts"] as const) {
            const outside = fakes({ ...newProject(clock), scenes: [scene(1)] }, false);
            expect(await runFix(id, hostItem([]), "", outside.deps)).toBe(DESKTOP_ONLY);
            expect(outside.calls).toEqual([]);
        }
        f.deps.placeAtmospheres = () => Promise.reject(new Error("No atmosphere kinds are on."));
        await expect(runFix("atmosphere", hostItem([]), "", f.deps)).rejects.toThrow("No atmosphere kinds are on.");
    });

    it("copies the credits, and a refused clipboard says so", async () => {
        const f = fakes(newProject(clock), false);
        expect(await runFix("credits", hostItem([]), "A — CC BY", f.deps)).toBeUndefined();
        expect(f.calls).toEqual(["copy A — CC BY"]);
        f.deps.copy = () => Promise.reject(new Error("NotAllowedError"));
        expect(await runFix("credits", hostItem([]), "A", f.deps)).toBe(CLIPBOARD_REFUSED);
    });
});

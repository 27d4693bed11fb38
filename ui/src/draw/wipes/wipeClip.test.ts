import { describe, expect, it } from "vitest";
import { newProject, type Project, type Shot } from "../../project/document";
import { assembleRequest } from "../../render/assemble";
import { clipKind, drawnSources, listDrawnClipJobs, storedClips } from "../clips/clipKinds";
import { createClipRunner } from "../clips/clipRunner";
import { recordingRunner } from "../testing/runnerDeps";
import { recordingContext } from "../testing/recordingContext";
import { drawWipe } from "./drawWipe";
import { drawnWipesUsed, wipeInputs, wipeKey } from "./wipeClip";

const shot = (id: string, transition?: string): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: "",
    weight: 1,
    visual: { kind: "image", source: "ai", path: `/media/${id}.png` },
    ...(transition ? { transition } : {}),
});

function wiped(over: Partial<Project> = {}): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.fps = 30;
    const scene = (id: string, index: number, shots: Shot[]) => ({
        id,
        index,
        narration: "one two three four five six",
        visualPrompt: "",
        durationMs: 6000,
        shots,
    });
    p.scenes = [
        scene("s1", 0, [shot("a"), shot("b", "ink"), shot("c", "dissolve")]),
        scene("s2", 1, [shot("d", "scribble"), shot("e", "ink")]),
    ];
    return Object.assign(p, over);
}

describe("wipe clips", () => {
    it("lists the drawn wipes in order of first use with the shot that first uses each", () => {
        expect(drawnWipesUsed(wiped(), wiped().scenes).map((u) => [u.kind, u.scene.id, u.shot.id])).toEqual([
            ["ink", "s1", "b"],
            ["scribble", "s2", "d"],
        ]);
        const jobs = listDrawnClipJobs(wiped());
        expect(jobs.filter((j) => j.kind === "doodle").map((j) => j.scene.doodleKind)).toEqual(["ink", "scribble"]);
        expect(jobs[0]!.kind).toBe("doodle");
    });

    it.each([
        ["16:9", 30, "marker", undefined, "doodle2|marker|960x540|30|800|#8b5cf6", 24],
        ["9:16", 25, "marker", " #AA00FF ", "doodle2|marker|540x960|25|800|#aa00ff", 20],
        ["16:9", 0, "ink", "#FFE44D", "doodle2|ink|960x540|30|800|#111118", 24],
        ["16:9", 2, "scribble", undefined, "doodle2|scribble|960x540|2|800|#2b2b30", 3],
    ] as const)("keys a %s %i fps %s wipe", (aspectRatio, fps, kind, highlight, key, frames) => {
        const p = wiped({ aspectRatio, fps });
        p.caption = { ...p.caption, highlight: highlight as string };
        const inputs = wipeInputs(p, kind);
        expect(wipeKey(inputs)).toBe(key);
        expect(clipKind("doodle")!.format(inputs, null)).toMatchObject({ frames, alpha: true });
        expect(clipKind("doodle")!.format(inputs, null).jpeg).toBeUndefined();
    });

    it("paints nothing at the start of the wipe", () => {
        const { ctx, log } = recordingContext();
        drawWipe(ctx, "marker", 96, 54, 0, "#8b5cf6");
        expect(log.filter(([op]) => ["fill", "stroke", "fillRect"].includes(op))).toEqual([]);
    });

    it("draws each kind once into the project's wipes, lays it over its cuts and sweeps a lost file", async () => {
        const { state, deps } = recordingRunner(wiped(), [clipKind("doodle")!], (paths) =>
            paths.filter((p) => p.includes("ink")),
        );
        const runner = createClipRunner(deps);
        await runner.drawPendingClips();
        expect(state.finished).toEqual([
            ["doodle-ink", 30, [], true],
            ["doodle-scribble", 30, [], true],
        ]);
        expect(state.frames).toHaveLength(48);
        expect(Object.keys(state.project.doodleClips as object)).toEqual(["ink", "scribble"]);
        expect(listDrawnClipJobs(state.project).filter((j) => j.kind === "doodle" && !j.drawn)).toEqual([]);

        const cuts = assembleRequest(state.project, {
            width: 1920,
            height: 1080,
            sources: drawnSources(state.project),
        }).scenes.map((s) => s.transition?.clip);
        expect(cuts).toContain("/v/doodle-ink-g1.mp4");
        expect(cuts).toContain("/v/doodle-scribble-g1.mp4");

        // A lost ink clip is cleared from the map alone and drawn again, keeping nothing of it.
        expect(storedClips(state.project).map((s) => s.paths[0])).toEqual([
            "/v/doodle-ink-g1.mp4",
            "/v/doodle-scribble-g1.mp4",
        ]);
        await runner.redrawClips();
        expect(state.finished.slice(2)).toEqual([["doodle-ink", 30, [], true]]);
        expect(Object.keys(state.project.doodleClips as object)).toEqual(["scribble", "ink"]);
    });
});

import { describe, expect, it } from "vitest";
import type { ShotAtmos } from "../../project/atmos";
import { newProject, type Project, type Scene, type Shot } from "../../project/document";
import { assembleRequest } from "../../render/assemble";
import { clipKind, drawnSources, listDrawnClipJobs, storedClips } from "../clips/clipKinds";
import { createClipRunner } from "../clips/clipRunner";
import { recordingRunner } from "../testing/runnerDeps";
import { atmosInputs, atmosKey, atmosUses, shotAtmosphere } from "./atmosClip";

const atmos = (kind: string, strength: ShotAtmos["strength"] = "medium", flip = false): ShotAtmos => ({
    kind,
    strength,
    flip,
    why: "",
});

const shot = (id: string, extra: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: "",
    weight: 1,
    visual: { kind: "image", source: "ai", path: `/media/${id}.png` },
    ...extra,
});

const scene = (id: string, index: number, durationMs: number, shots: Shot[]): Scene => ({
    id,
    index,
    narration: "one two three four five six seven eight",
    visualPrompt: "",
    durationMs,
    shots,
});

/** Two scenes: rain on a, nothing on b, fog on c; rain again (heavy, mirrored) on d and on a card e. */
function misty(over: Partial<Project> = {}): Project {
    const p = newProject({ now: () => 1, random: () => 0.5 });
    p.id = "p1";
    p.fps = 30;
    p.scenes = [
        scene("s1", 0, 4000, [shot("a", { atmos: atmos("rain") }), shot("b"), shot("c", { atmos: atmos("fog") })]),
        scene("s2", 1, 5000, [
            shot("d", { atmos: [atmos("rain", "heavy", true)] as unknown as ShotAtmos }),
            shot("e", { footage: "motion-graphic", atmos: atmos("snow") }),
        ]),
    ];
    return Object.assign(p, over);
}

describe("atmosphere clips", () => {
    it.each([
        ["16:9", 30, "rain", "atmos1|rain|1920x1080|30|3000", 90],
        ["16:9", 30, "fog", "atmos1|fog|960x540|30|16000", 480],
        ["9:16", 24, "smoke", "atmos1|smoke|540x960|24|12000", 288],
        ["16:9", 0, "birds", "atmos1|birds|1920x1080|30|16000", 480],
        ["9:16", 25, "rays", "atmos1|rays|540x960|25|14000", 350],
    ] as const)("keys a %s %i fps %s loop", (aspectRatio, fps, kind, key, frames) => {
        const inputs = atmosInputs({ aspectRatio, fps }, kind);
        expect(atmosKey(inputs)).toBe(key);
        expect(clipKind("atmos")!.format(inputs, null)).toMatchObject({ frames, alpha: true });
        expect(clipKind("atmos")!.format(inputs, null).jpeg).toBeUndefined();
    });

    it("lists one loop per kind in order of first use, after the wipes and before the scenes' clips", () => {
        const p = misty();
        p.scenes[1]!.shots![0]!.transition = "ink";
        expect(atmosUses(p).map((u) => u.kind)).toEqual(["rain", "fog"]);
        const jobs = listDrawnClipJobs(p).map((j) => j.kind);
        expect(jobs.slice(0, 3)).toEqual(["doodle", "atmos", "atmos"]);
        expect(jobs).not.toContain("snow"); // a card shows no atmosphere
    });

    it.each([
        // [shot, start in scene, offset, opacity, flip]
        ["a", 0, 0, 0.75, false],
        ["c", 2500, 2500, 0.75, false],
        ["d", 0, 1000, 1, true], // scene s2 starts at 4000: 4000 mod 3000
        ["d", 2100, 100, 1, true],
    ] as const)("the atmosphere of shot %s at %i ms in its scene", (id, start, offsetMs, opacity, flip) => {
        const p = misty();
        const sc = p.scenes.find((s) => s.shots!.some((x) => x.id === id))!;
        const sh = sc.shots!.find((x) => x.id === id)!;
        expect(shotAtmosphere(p, sc, sh, start)).toMatchObject({ offsetMs, opacity, flip });
    });

    it("has no atmosphere on a shot without one, on a card or with an unknown kind", () => {
        const p = misty();
        const [s1, s2] = p.scenes as [Scene, Scene];
        expect(shotAtmosphere(p, s1, s1.shots![1]!, 0)).toBeUndefined();
        expect(shotAtmosphere(p, s2, s2.shots![1]!, 0)).toBeUndefined();
        expect(shotAtmosphere(p, s1, shot("z", { atmos: atmos("thunder") }), 0)).toBeUndefined();
    });

    it("draws each kind's loop once into the project, lays it over its shots and sweeps a lost file", async () => {
        // 2 frames a second keep the recorded drawing small
        const { state, deps } = recordingRunner(misty({ fps: 2 }), [clipKind("atmos")!], (paths) =>
            paths.filter((p) => p.includes("fog")),
        );
        const runner = createClipRunner(deps);
        await runner.drawPendingClips();
        expect(state.finished).toEqual([
            ["atmos-rain", 2, [], true],
            ["atmos-fog", 2, [], true],
        ]);
        expect(state.frames).toHaveLength(6 + 32);
        expect(state.project.atmosClips).toEqual({
            rain: { path: "/v/atmos-rain-g1.mp4", key: "atmos1|rain|1920x1080|2|3000" },
            fog: { path: "/v/atmos-fog-g1.mp4", key: "atmos1|fog|960x540|2|16000" },
        });
        expect(listDrawnClipJobs(state.project).filter((j) => j.kind === "atmos" && !j.drawn)).toEqual([]);

        const layers = assembleRequest(state.project, {
            width: 1920,
            height: 1080,
            sources: drawnSources(state.project),
        }).scenes.map((s) => s.atmosphere);
        expect(layers).toEqual([
            { path: "/v/atmos-rain-g1.mp4", loopMs: 3000, offsetMs: 0, opacity: 0.75, flip: false },
            undefined,
            expect.objectContaining({ path: "/v/atmos-fog-g1.mp4", loopMs: 16000, opacity: 0.75 }),
            { path: "/v/atmos-rain-g1.mp4", loopMs: 3000, offsetMs: 1000, opacity: 1, flip: true },
            undefined,
        ]);

        // A lost fog loop is cleared from the map alone and drawn again, keeping nothing of it; a loop whose
        // frame size changed is drawn again too, keeping the old one until the new one is stored.
        expect(storedClips(state.project).map((s) => s.paths[0])).toEqual([
            "/v/atmos-rain-g1.mp4",
            "/v/atmos-fog-g1.mp4",
        ]);
        await runner.redrawClips();
        expect(state.finished.slice(2)).toEqual([["atmos-fog", 2, [], true]]);
        state.project = { ...state.project, fps: 1 };
        expect(
            assembleRequest(state.project, { width: 1920, height: 1080, sources: drawnSources(state.project) })
                .scenes[0]!.atmosphere,
        ).toBeUndefined();
        await runner.drawPendingClips();
        expect(state.finished.slice(3)).toEqual([
            ["atmos-rain", 1, ["/v/atmos-rain-g1.mp4"], true],
            ["atmos-fog", 1, ["/v/atmos-fog-g1.mp4"], true],
        ]);
    });
});

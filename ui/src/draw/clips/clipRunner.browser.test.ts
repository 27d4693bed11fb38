import { describe, expect, it } from "vitest";
import { newProject, type Project, type Shot, type VisualAsset } from "../../project/document";
import type { AnyCanvas } from "../canvas";
import { loadFaces } from "../fonts/loadFaces";
import { withRecordWrite } from "../testing/drawnRecords";
import { isBlank } from "../testing/golden";
import { listDrawnClipJobs } from "./clipKinds";
import { createClipRunner, type RunnerDeps } from "./clipRunner";
import { LeftProject } from "./streamClip";

const clock = { t: 0 };

function cardProject(shots: { id: string; ms: number; over?: Partial<Shot> }[]): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.fps = 30;
    p.scenes = shots.map(({ id, ms, over }, i) => ({
        id: `scene_${i}`,
        index: i,
        narration: "Rivers shape the land",
        visualPrompt: "",
        durationMs: ms,
        shots: [
            {
                id,
                footage: "motion-graphic",
                visualPrompt: "Rivers shape the land",
                weight: 1,
                graphicTemplate: "statement",
                ...over,
            },
        ],
    }));
    return p;
}

function harness(project: Project, o: { failFinishFor?: string; leaveAfterFrames?: number; missing?: string[] } = {}) {
    const state = {
        project: project as Project | null,
        frames: 0,
        finishes: [] as unknown[][],
        discards: [] as string[],
        warnings: [] as string[],
        painted: 0,
        encoded: 0,
    };
    let job = 0;
    const deps: RunnerDeps = {
        bridge: {
            frame: async () => {
                state.frames++;
                if (state.frames === o.leaveAfterFrames) state.project = { ...state.project!, id: "other" };
            },
            finish: async (projectId, mediaId, jobId, fps, keep, alpha) => {
                state.finishes.push([projectId, mediaId, jobId, fps, keep, alpha]);
                if (mediaId === o.failFinishFor) throw new Error("encoder failed");
                return { kind: "video", source: "graphic", path: `/clips/${mediaId}-${jobId}.mp4` } as VisualAsset;
            },
            discard: async (jobId) => {
                state.discards.push(jobId);
            },
        },
        openProjectId: () => state.project?.id ?? null,
        makeCanvas: (w, h) => {
            const canvas = new OffscreenCanvas(w, h) as AnyCanvas;
            return {
                canvas,
                encode: async () => {
                    if (++state.encoded === 40 && !isBlank(canvas)) state.painted++;
                    return new ArrayBuffer(8);
                },
            };
        },
        yieldToPage: () => new Promise((r) => setTimeout(r, 0)),
        now: () => (clock.t += 1),
        newJobId: () => `g${++job}`,
        project: () => state.project,
        writeRecord: (projectId, write) => {
            if (state.project?.id === projectId) state.project = withRecordWrite(state.project, write);
        },
        loadFaces,
        warn: (m) => state.warnings.push(m),
        missingFiles: async (paths) => paths.filter((p) => (o.missing ?? []).includes(p)),
        loadPicture: async () => {
            throw new Error("no pictures here");
        },
    };
    return {
        state,
        runner: createClipRunner(deps),
        renameJobs: (prefix: string) => (deps.newJobId = () => `${prefix}${++job}`),
    };
}

describe("drawing pending clips", () => {
    it("draws a 1600 ms card in 49 frames, stores its record and keeps the old card and the shot's picture", async () => {
        const project = cardProject([
            {
                id: "shot_a",
                ms: 1600,
                over: {
                    cardClip: { path: "/clips/old.mp4", key: "stale" },
                    visual: { kind: "image", source: "ai", path: "/media/own.png" },
                },
            },
        ]);
        const { state, runner } = harness(project);
        await runner.drawPendingClips();
        expect(state.frames).toBe(49);
        expect(state.painted).toBe(1);
        expect(state.finishes).toEqual([
            ["p1", "scene_0__shot_a", "g1", 30, ["/clips/old.mp4", "/media/own.png"], false],
        ]);
        const shot = state.project!.scenes[0]!.shots![0]!;
        expect(shot.cardClip?.path).toBe("/clips/scene_0__shot_a-g1.mp4");
        expect(listDrawnClipJobs(state.project!).map((j) => j.drawn)).toEqual([true]);
        await runner.drawPendingClips();
        expect(state.frames).toBe(49);
    });

    it("warns about a failed card, keeps its old record and goes on with the next", async () => {
        const project = cardProject([
            { id: "shot_a", ms: 800, over: { cardClip: { path: "/clips/old.mp4", key: "stale" } } },
            { id: "shot_b", ms: 800 },
        ]);
        const { state, runner } = harness(project, { failFinishFor: "scene_0__shot_a" });
        const seen: [number, number][] = [];
        await runner.drawPendingClips(undefined, (done, total) => seen.push([done, total]));
        expect(state.warnings).toEqual([
            expect.stringContaining("Card for scene 1 could not be drawn; ffmpeg will draw it."),
        ]);
        expect([...runner.status.failed]).toEqual(["scene_0/shot_a/card"]);
        expect(state.discards).toEqual(["g1"]);
        expect(state.project!.scenes[0]!.shots![0]!.cardClip).toEqual({ path: "/clips/old.mp4", key: "stale" });
        expect(state.project!.scenes[1]!.shots![0]!.cardClip?.path).toBe("/clips/scene_1__shot_b-g2.mp4");
        expect(seen).toEqual([
            [0, 2],
            [1, 2],
            [2, 2],
        ]);
        expect(runner.status.current).toBeNull();
    });

    it("forgets a project's failures once another project with the same ids is open", async () => {
        const { state, runner } = harness(cardProject([{ id: "shot_a", ms: 800 }]), {
            failFinishFor: "scene_0__shot_a",
        });
        await runner.drawPendingClips();
        expect([...runner.status.failed]).toEqual(["scene_0/shot_a/card"]);
        state.project = { ...cardProject([{ id: "shot_a", ms: 800, over: { footage: "ai-image" } }]), id: "p2" };
        await runner.drawPendingClips();
        expect(runner.status.failed.size).toBe(0);
    });

    it("ends the run without a failure when the project is left", async () => {
        const { state, runner } = harness(
            cardProject([
                { id: "shot_a", ms: 1600 },
                { id: "shot_b", ms: 1600 },
            ]),
            { leaveAfterFrames: 5 },
        );
        await runner.drawPendingClips();
        expect(state.finishes).toEqual([]);
        expect(state.discards).toEqual(["g1"]);
        expect(state.warnings).toEqual([]);
        expect(runner.status.failed.size).toBe(0);
        expect(new LeftProject().message).toBe("The project was closed while a clip was being drawn.");
    });

    it("redraws a card whose file went missing", async () => {
        const first = harness(cardProject([{ id: "shot_a", ms: 800 }]));
        await first.runner.drawPendingClips();
        const drawn = first.state.project!;
        const path = drawn.scenes[0]!.shots![0]!.cardClip!.path;
        const again = harness(drawn, { missing: [path] });
        again.renameJobs("h");
        const after = await again.runner.redrawClips();
        expect(again.state.finishes).toHaveLength(1);
        expect(after!.scenes[0]!.shots![0]!.cardClip?.path).not.toBe(path);
    });
});

import { describe, expect, it } from "vitest";
import { newProject, type DrawnClip, type Project, type Scene, type VisualAsset } from "../../project/document";
import { sceneLength } from "../../project/timing";
import type { AnyCanvas } from "../canvas";
import { CLIP_KINDS, clipKind, listDrawnClipJobs, storedClips } from "../clips/clipKinds";
import { createClipRunner, renderDrawnClip, type RunnerDeps } from "../clips/clipRunner";
import { withRecordWrite } from "../testing/drawnRecords";
import { recordingContext } from "../testing/recordingContext";
import { FIGURES, type FigureKit } from "./drawHostFrame";
import { ARM_POSES } from "../figures/figureTypes";
import { hostBox } from "./hostBox";
import { hostRow, tooLongForHost } from "./hostClip";
import { hostClipInputs, hostKey } from "./hostInputs";
import { VOICE_UNREAD } from "./hostVoice";
import { mouthTrack } from "./mouthTrack";

/** Draws the host clip of a scene from the project's current inputs, through the host row, and answers its record. */
async function renderHostClip(deps: RunnerDeps, project: Project, scene: Scene): Promise<DrawnClip> {
    const row = clipKind("host", deps.kinds ?? CLIP_KINDS)!;
    const sceneIndex = project.scenes.findIndex((s) => s.id === scene.id);
    const place = row.places(project).find((p) => p.scene.id === scene.id) ?? {
        scene,
        durMs: sceneLength(scene),
        at: [Math.max(0, sceneIndex), 0] as const,
    };
    return renderDrawnClip(deps, row, project, { ...place, kind: "host", drawn: false });
}

interface Drawn {
    x: number;
    y: number;
    scale: number;
    mirror?: boolean;
    shape: unknown;
    pose: unknown;
    mood: unknown;
}

// A figure kit that notes where and how the host is drawn.
function fakeKit(drawn: Drawn[]): FigureKit {
    return {
        ...FIGURES,
        drawFigure: (_ctx, _look, state, x, y, scale, options) =>
            void drawn.push({
                x,
                y,
                scale,
                mirror: options?.mirror,
                shape: state.shape,
                pose: state.pose,
                mood: state.mood,
            }),
    };
}

function hostProject(over: { place?: string; durationMs?: number; audio?: boolean } = {}): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.fps = 30;
    p.caption.enabled = false;
    p.host = { characterId: "anchor", place: "left" };
    p.scenes = [
        { id: "intro", index: 0, narration: "No host here", visualPrompt: "", durationMs: 1000 },
        {
            id: "s1",
            index: 1,
            narration: "Hello there. Look at this!",
            visualPrompt: "",
            durationMs: over.durationMs ?? 1000,
            words: [
                { word: "Hello", startMs: 0, endMs: 200 },
                { word: "there.", startMs: 250, endMs: 450 },
                { word: "Look", startMs: 500, endMs: 650 },
                { word: "at", startMs: 700, endMs: 750 },
                { word: "this!", startMs: 800, endMs: 950 },
            ],
            audio: over.audio === false ? undefined : { path: "/voice/s1.mp3", durationMs: 1000, sourceInMs: 0 },
            host: {
                on: true,
                place: over.place,
                beats: [
                    { word: 0, pose: "wave", mood: "happy" },
                    { word: 2, pose: "point", mood: "neutral" },
                ],
                by: "director",
            },
        },
    ];
    return p;
}

function harness(project: Project, voice: () => unknown) {
    const state = {
        project,
        frames: 0,
        finishes: [] as unknown[][],
        warnings: [] as string[],
        infos: [] as string[],
        voiceCalls: 0,
        drawn: [] as Drawn[],
        missing: [] as string[],
    };
    const { ctx, log } = recordingContext();
    const kinds = [...CLIP_KINDS.filter((row) => row.kind !== "host"), hostRow(fakeKit(state.drawn))];
    const deps: RunnerDeps = {
        bridge: {
            frame: async () => void state.frames++,
            finish: async (_projectId, mediaId, job, fps, keep, alpha) => {
                state.finishes.push([mediaId, fps, keep, alpha]);
                return { kind: "video", source: "graphic", path: `/clips/${mediaId}-${job}.webm` } as VisualAsset;
            },
            discard: async () => undefined,
        },
        openProjectId: () => state.project.id,
        makeCanvas: (w, h) => ({
            canvas: { width: w, height: h, getContext: () => ctx } as unknown as AnyCanvas,
            encode: async (type) => {
                expect(type).toBe("image/png");
                return new ArrayBuffer(1);
            },
        }),
        yieldToPage: async () => undefined,
        now: () => 0,
        newJobId: () => "g1",
        project: () => state.project,
        writeRecord: (projectId, write) => {
            if (projectId === state.project.id) state.project = withRecordWrite(state.project, write);
        },
        loadFaces: async () => undefined,
        loadPicture: async () => {
            throw new Error("no pictures here");
        },
        avatarVoice: async () => {
            state.voiceCalls++;
            return voice();
        },
        logInfo: (m) => void state.infos.push(m),
        warn: (m) => void state.warnings.push(m),
        missingFiles: async (paths) => paths.filter((p) => state.missing.includes(p)),
        kinds,
    };
    return { state, log, deps, kinds, runner: createClipRunner(deps) };
}

const talkingVoice = () => ({
    rms: Array.from({ length: 31 }, (_, i) => (i % 8 < 5 ? 0.1 : 0)),
    bright: Array.from({ length: 31 }, () => 0.5),
    visemes: "XDDDDXXXBDDDDXXXDDDDDXXXDDDDDXX",
});

describe("the host kind of drawn clip", () => {
    it("draws a transparent clip of the scene's length in an even box, stored on the scene", async () => {
        const { state, kinds, runner, log } = harness(hostProject({ place: "right" }), talkingVoice);
        expect(listDrawnClipJobs(state.project, kinds).map((j) => [j.kind, j.scene.id, j.durMs, j.drawn])).toEqual([
            ["host", "s1", 1000, false],
        ]);
        await runner.redrawClips();
        expect(state.warnings).toEqual([]);
        const box = hostBox("right", "16:9");
        expect([box.w % 2, box.h % 2]).toEqual([0, 0]);
        expect(state.frames).toBe(31);
        expect(state.finishes).toEqual([["s1__host", 30, [], true]]);
        const scene = state.project.scenes[1]!;
        expect(scene.hostClip).toEqual({
            path: "/clips/s1__host-g1.webm",
            key: hostKey(hostClipInputs(state.project, scene)),
        });
        expect(listDrawnClipJobs(state.project, kinds).map((j) => j.drawn)).toEqual([true]);
        // The network heard 19 talking frames; its three-frame rests are bridged.
        expect(state.infos).toEqual(["host scene 2: model shapes, 28 of 31 frames talking; model heard 19"]);
        // Each frame starts from a clear canvas: the clip keeps its transparency.
        expect(log.filter((c) => c[0] === "clearRect")).toHaveLength(31);
        expect(log.find((c) => c[0] === "clearRect")).toEqual(["clearRect", 0, 0, box.w, box.h]);
        // Mirrored, 390 units from the right edge, feet on the bottom edge.
        expect(state.drawn[0]).toMatchObject({
            x: box.w - 390 * box.unit,
            y: box.h - 30 * box.unit,
            scale: box.unit,
            mirror: true,
        });
        // The mouth, pose and mood of each frame's time.
        const voice = talkingVoice();
        const track = mouthTrack(hostClipInputs(state.project, scene), {
            rms: Float32Array.from(voice.rms),
            bright: Float32Array.from(voice.bright),
            visemes: voice.visemes,
        });
        expect(state.drawn.map((d) => d.shape).join("")).toBe(track.shapes);
        expect([state.drawn[0]!.pose, state.drawn[0]!.mood, state.drawn[30]!.pose, state.drawn[30]!.mood]).toEqual([
            ARM_POSES.wave,
            "happy",
            ARM_POSES.point,
            "neutral",
        ]);
    });

    it("stands 390 units from the left edge when placed at the left", async () => {
        const { state, runner } = harness(hostProject({ place: "left" }), talkingVoice);
        await runner.redrawClips();
        const box = hostBox("left", "16:9");
        expect(state.drawn[0]).toMatchObject({ x: 390 * box.unit, mirror: false });
    });

    it("keeps the clip it replaces, and is drawn again when its inputs change or its file is gone", async () => {
        const { state, kinds, runner, deps } = harness(hostProject(), talkingVoice);
        await runner.redrawClips();
        const first = state.project.scenes[1]!.hostClip as DrawnClip;
        expect(storedClips(state.project, undefined, kinds)).toEqual([
            { sceneId: "s1", paths: [first.path], clear: { sceneId: "s1", patch: { hostClip: undefined } } },
        ]);
        state.project = withRecordWrite(state.project, {
            sceneId: "s1",
            patch: { host: { ...state.project.scenes[1]!.host!, place: "corner" } },
        });
        expect(listDrawnClipJobs(state.project, kinds).map((j) => j.drawn)).toEqual([false]);
        const again = await renderHostClip(deps, state.project, state.project.scenes[1]!);
        expect(state.finishes[1]).toEqual(["s1__host", 30, [first.path], true]);
        expect(again.key).toBe(hostKey(hostClipInputs(state.project, state.project.scenes[1]!)));
        // A clip whose file is gone is cleared by the sweep and drawn anew, with nothing to keep.
        state.missing.push(first.path);
        await runner.redrawClips();
        expect(state.finishes).toHaveLength(3);
        expect(state.finishes[2]).toEqual(["s1__host", 30, [], true]);
    });

    it("falls back to the words, with a warning, when the voice cannot be read", async () => {
        const { state, runner } = harness(hostProject(), () => {
            throw new Error("avatar_voice failed");
        });
        await runner.redrawClips();
        expect(state.warnings).toEqual([VOICE_UNREAD]);
        expect(state.infos[0]).toMatch(/^host scene 2: sound shapes, \d+ of 31 frames talking; model heard nothing/);
        expect(state.project.scenes[1]!.hostClip).toBeDefined();
    });

    it("refuses a scene longer than a clip can hold before reading its voice", async () => {
        // 600 s at 30 fps is 18001 frames: one too many.
        const { state, runner } = harness(hostProject({ durationMs: 600_000, audio: false }), talkingVoice);
        await runner.redrawClips();
        expect([state.frames, state.voiceCalls, state.finishes]).toEqual([0, 0, []]);
        expect(state.warnings).toEqual([
            `The host for scene 2 could not be drawn; the scene will play without it. (Error: ${tooLongForHost(2, 18001, 30)})`,
        ]);
        expect(tooLongForHost(2, 18001, 30)).toBe(
            "Scene 2 is too long to draw its host: it needs 18001 frames and a drawn clip holds at most 18000 " +
                "(10 minutes at 30 fps). Split the scene to show the host.",
        );
    });
});

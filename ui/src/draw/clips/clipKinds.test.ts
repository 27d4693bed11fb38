import { describe, expect, it } from "vitest";
import { assembleRequest } from "../../render/assemble";
import { newProject, type DrawnClip, type Project, type Shot, type VisualAsset } from "../../project/document";
import type { AnyCanvas } from "../canvas";
import { withRecordWrite } from "../testing/drawnRecords";
import { recordingContext } from "../testing/recordingContext";
import {
    CLIP_KINDS,
    clipKind,
    currentAmong,
    drawnSources,
    listDrawnClipJobs,
    shotRecords,
    storedClips,
    uniquePaths,
    type ClipKindRow,
} from "./clipKinds";
import { screenSig } from "./graphicClip";
import { arriveSig } from "../figures/figureClip";
import { createClipRunner, type RunnerDeps } from "./clipRunner";

// A kind the application does not have: a stamp drawn over every treated picture, kept as the shot's
// treatment clip. It joins through its row alone.
const STAMP: ClipKindRow<{ text: string; w: number; h: number }, string> = {
    kind: "stamp",
    places: (project) =>
        project.scenes.flatMap((scene, i) =>
            (scene.shots ?? []).flatMap((shot, k) =>
                shot.photoTreatment ? [{ scene, shot, durMs: 200, at: [i, k] as const }] : [],
            ),
        ),
    inputs: (_, place) => ({ text: String(place.shot!.photoTreatment!.text), w: 8, h: 4 }),
    key: (spec) => JSON.stringify(spec),
    record: (_, shot) => shot?.treatmentClip,
    write: (scene, shot, record) => ({ sceneId: scene.id, shotId: shot?.id, patch: { treatmentClip: record } }),
    mediaId: (_, shot) => `${shot?.id}_photo`,
    keep: (_, shot) => uniquePaths([shot?.treatmentClip?.path]),
    stored: (project) => shotRecords(project, "treatmentClip"),
    format: (spec) => ({ width: spec.w, height: spec.h, clipMs: 100, jpeg: true }),
    prepare: async (_, spec) => `ink for ${spec.text}`,
    paint: (ctx, spec, tMs, ink) => ctx.fillText(`${spec.text} ${ink} ${tMs}`, 0, 0),
    sources: (current) => ({ isCurrent: currentAmong(current) }),
    warning: (n) => `The stamp for scene ${n} could not be drawn.`,
};
// The stamp stands in for the application's own treatment row on the same shot field.
const KINDS = [...CLIP_KINDS.filter((row) => row.kind !== "treatment"), STAMP];

function treatedProject(record?: DrawnClip): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.fps = 30;
    const shot = (id: string, over: Partial<Shot>): Shot => ({
        id,
        footage: "ai-image",
        visualPrompt: "",
        weight: 1,
        visual: { kind: "image", source: "ai", path: `/media/${id}.png` },
        ...over,
    });
    p.scenes = [
        {
            id: "s1",
            index: 0,
            narration: "One two three four five six seven eight",
            visualPrompt: "",
            durationMs: 8000,
            shots: [
                shot("a", {}),
                shot("b", { photoTreatment: { kind: "headline", text: "Big news" }, treatmentClip: record }),
            ],
        },
    ];
    return p;
}

function runnerHarness(project: Project, missing: string[], more: Partial<RunnerDeps> = {}) {
    const state = {
        project,
        frames: 0,
        painted: [] as string[],
        finished: [] as unknown[][],
        asked: [] as string[][],
        sounds: [] as unknown[][],
    };
    const { ctx, log } = recordingContext();
    const deps: RunnerDeps = {
        bridge: {
            frame: async () => void state.frames++,
            finish: async (_projectId, mediaId, job, fps, keep) => {
                state.finished.push([mediaId, fps, keep]);
                return { kind: "video", source: "graphic", path: `/clips/${mediaId}-${job}.mp4` } as VisualAsset;
            },
            discard: async () => undefined,
        },
        openProjectId: () => state.project.id,
        makeCanvas: () => ({
            canvas: { getContext: () => ctx } as unknown as AnyCanvas,
            encode: async () => new ArrayBuffer(1),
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
        warn: (m) => {
            throw new Error(m);
        },
        missingFiles: async (paths) => {
            state.asked.push(paths);
            return paths.filter((p) => missing.includes(p));
        },
        storeSound: async (projectId, mediaId, wav, keep) => {
            state.sounds.push([projectId, mediaId, wav.byteLength, keep]);
            return `/clips/${mediaId}.wav`;
        },
        kinds: KINDS,
        ...more,
    };
    return { state, log, runner: createClipRunner(deps) };
}

describe("a kind added to the table of drawn kinds", () => {
    it("is listed, swept, drawn, stored and assembled without a change to the runner", async () => {
        const stale = { path: "/clips/gone.mp4", key: JSON.stringify({ text: "Big news", w: 8, h: 4 }) };
        const { state, log, runner } = runnerHarness(treatedProject(stale), ["/clips/gone.mp4"]);
        // Listed, and drawn while its file is still thought to be there.
        expect(listDrawnClipJobs(state.project, KINDS).map((j) => [j.kind, j.shot?.id, j.drawn])).toEqual([
            ["stamp", "b", true],
        ]);
        // The sweep finds the file gone, clears the record, and the run draws the clip again.
        await runner.redrawClips(undefined, () => {});
        expect(state.asked).toEqual([["/clips/gone.mp4"]]);
        expect(state.frames).toBe(4);
        expect(state.finished).toEqual([["b_photo", 30, []]]);
        expect(log.filter((c) => c[0] === "fillText").map((c) => c[1])).toEqual([
            "Big news ink for Big news 0",
            "Big news ink for Big news 33.333333333333336",
            "Big news ink for Big news 66.66666666666667",
            "Big news ink for Big news 100",
        ]);
        const treated = state.project.scenes[0]!.shots![1]!;
        expect(treated.treatmentClip?.path).toBe("/clips/b_photo-g1.mp4");
        expect(listDrawnClipJobs(state.project, KINDS).map((j) => j.drawn)).toEqual([true]);
        // The request plays the new clip; without the row the treated shot shows its picture.
        const SIZE = { width: 1920, height: 1080 };
        const scenes = (kinds: readonly ClipKindRow[]) =>
            assembleRequest(state.project, { ...SIZE, sources: drawnSources(state.project, kinds) }).scenes;
        expect(scenes(KINDS).map((s) => [s.visualPath, s.visualKind])).toEqual([
            ["/media/a.png", "image"],
            ["/clips/b_photo-g1.mp4", "video"],
        ]);
        expect(scenes(CLIP_KINDS)[1]).toMatchObject({ visualPath: "/media/b.png", visualKind: "image" });
    });

    it("lists its jobs in drawing order beside the cards and counts a changed input as pending", () => {
        const p = treatedProject({ path: "/clips/b.mp4", key: JSON.stringify({ text: "Old", w: 8, h: 4 }) });
        p.scenes[0]!.shots!.unshift({ id: "m", footage: "motion-graphic", visualPrompt: "Hello", weight: 1 });
        expect(listDrawnClipJobs(p, KINDS).map((j) => [j.kind, j.shot?.id, j.drawn])).toEqual([
            ["card", "m", false],
            ["stamp", "b", false],
        ]);
        expect(drawnSources(p, KINDS).isCurrent!(p.scenes[0]!.shots![2]!.treatmentClip!, p.scenes[0]!.shots![2]!)).toBe(
            false,
        );
    });
});

describe("the drawn sources of a preview", () => {
    it("look only at the previewed scenes' clips, and always at the whole video's", () => {
        const current = { path: "/clips/b.mp4", key: JSON.stringify({ text: "Big news", w: 8, h: 4 }) };
        const p = treatedProject(current);
        const again = p.scenes[0]!.shots!.map((shot) =>
            shot.treatmentClip ? { ...shot, treatmentClip: { ...current, path: "/clips/b2.mp4" } } : shot,
        );
        p.scenes.push({ ...p.scenes[0]!, id: "s2", index: 1, shots: again });
        // A kind drawn once for the whole video, standing at scene -1.
        const WHOLE: ClipKindRow<{ text: string; w: number; h: number }, string> = {
            ...STAMP,
            kind: "whole",
            places: (project) => [
                { scene: project.scenes[1]!, shot: project.scenes[1]!.shots![1], durMs: 200, at: [-1, 0] as const },
            ],
        };
        const kinds = [STAMP, WHOLE];
        const listed = (indices?: number[]) =>
            listDrawnClipJobs(p, kinds, indices && new Set(indices)).map((j) => [j.kind, j.scene.id, j.drawn]);
        expect(listed()).toEqual([
            ["whole", "s2", true],
            ["stamp", "s1", true],
            ["stamp", "s2", true],
        ]);
        expect(listed([1])).toEqual([
            ["whole", "s2", true],
            ["stamp", "s2", true],
        ]);
        expect(listed([0])).toEqual([
            ["whole", "s2", true],
            ["stamp", "s1", true],
        ]);
        const [first, second] = p.scenes.map((scene) => scene.shots![1]!);
        const sources = drawnSources(p, kinds, [1]);
        expect([
            sources.isCurrent!(first!.treatmentClip!, first!),
            sources.isCurrent!(second!.treatmentClip!, second!),
        ]).toEqual([false, true]);
    });
});

describe("the drawn-footage row", () => {
    const chartShot = (over: Partial<Shot> = {}): Shot => ({
        id: "c1",
        footage: "chart",
        visualPrompt: "",
        weight: 1,
        chart: { kind: "bar", title: "Rain", points: [{ label: "May", value: 3 }] },
        ...over,
    });
    const project = (shot: Shot): Project => {
        const p = newProject({ now: () => 1 } as never);
        p.scenes = [{ id: "s1", index: 0, narration: "", visualPrompt: "", durationMs: 3000, shots: [shot] }];
        return p;
    };
    const graphicJobs = (shot: Shot) => listDrawnClipJobs(project(shot)).filter((j) => j.kind === "graphic");
    const drawnVisual = (shot: Shot, sig = screenSig(shot)): VisualAsset => ({
        kind: "video",
        source: "graphic",
        path: "/v/s1__c1.mp4",
        screenSig: sig,
    });

    it("needs a clip until the shot's visual is a drawn clip of the words it shows", () => {
        expect(graphicJobs(chartShot()).map((j) => [j.shot?.id, j.durMs, j.drawn])).toEqual([["c1", 3000, false]]);
        expect(graphicJobs(chartShot({ visual: drawnVisual(chartShot()) }))[0]?.drawn).toBe(true);
        expect(graphicJobs(chartShot({ visual: drawnVisual(chartShot(), "1:old") }))[0]?.drawn).toBe(false);
        // A picture of its own is replaced by the drawn chart.
        expect(graphicJobs(chartShot({ visual: { kind: "image", source: "ai", path: "/m/own.png" } }))[0]?.drawn).toBe(
            false,
        );
        expect(graphicJobs({ ...chartShot(), footage: "ai-image" })).toEqual([]);
    });

    it("stores the clip as the shot's visual, keeps the one it replaces, and is swept when its file is gone", () => {
        const row = clipKind("graphic")!;
        const shot = chartShot({ visual: { kind: "image", source: "ai", path: "/m/own.png" } });
        const p = project(shot);
        expect(row.keep(p.scenes[0]!, shot)).toEqual(["/m/own.png"]);
        const written = withRecordWrite(p, row.write(p.scenes[0]!, shot, { path: "/v/new.mp4", key: "2:abc" }));
        expect(written.scenes[0]!.shots![0]!.visual).toEqual({
            kind: "video",
            source: "graphic",
            path: "/v/new.mp4",
            screenSig: "2:abc",
        });
        expect(storedClips(p)).toEqual([]);
        expect(storedClips(written)).toEqual([
            {
                sceneId: "s1",
                paths: ["/v/new.mp4"],
                clear: { sceneId: "s1", shotId: "c1", patch: { visual: undefined } },
            },
        ]);
    });

    it("redraws a figures shot when what it arrives with changes, and keeps both signatures on the visual", () => {
        const figures: Shot = {
            id: "f1",
            footage: "figures",
            visualPrompt: "",
            weight: 1,
            figures: { groups: [{ who: "soldier", count: 3 }], objects: [], labels: [] },
        };
        const hosted = (on: boolean) => {
            const p = project(figures);
            p.scenes[0]!.host = { on, place: "left" };
            return p;
        };
        const row = clipKind("graphic")!;
        const key = (p: Project) => row.key(row.inputs(p, row.places(p)[0]!));
        expect(key(hosted(false))).toBe(`${screenSig(figures)}~${arriveSig(hosted(false), figures, 3000)}`);
        const drawnBefore = withRecordWrite(
            hosted(false),
            row.write(hosted(false).scenes[0]!, figures, { path: "/v/f1.mp4", key: key(hosted(false)) }),
        );
        expect(drawnBefore.scenes[0]!.shots![0]!.visual).toEqual({
            kind: "video",
            source: "graphic",
            path: "/v/f1.mp4",
            screenSig: screenSig(figures),
            arriveSig: arriveSig(hosted(false), figures, 3000),
        });
        const jobs = (p: Project) => listDrawnClipJobs(p).filter((j) => j.kind === "graphic");
        expect(jobs(drawnBefore)[0]?.drawn).toBe(true);
        // The host comes on: the scene is laid out again around it.
        const withHost = { ...drawnBefore, scenes: [{ ...drawnBefore.scenes[0]!, host: { on: true, place: "left" } }] };
        expect(jobs(withHost)[0]?.drawn).toBe(false);
        // A chart has no arrival signature: its key stays the signature of its words.
        expect(key(project(chartShot()))).toBe(screenSig(chartShot()));
    });

    it("gives a figures shot its substitute pictures before it is drawn, and keys the clip on the shot as stored", async () => {
        const figures: Shot = {
            id: "f1",
            footage: "figures",
            visualPrompt: "",
            weight: 1,
            figures: {
                groups: [{ who: "soldier", count: 2 }],
                objects: [{ name: "airship", picture: { prompt: "an airship" } }],
                labels: [],
            },
        };
        const seen: unknown[] = [];
        const { state, runner } = runnerHarness(project(figures), [], {
            // A drawn footage paints through the context's own canvas.
            makeCanvas: (width, height) => {
                const { ctx } = recordingContext();
                const canvas = { width, height, getContext: () => ctx } as unknown as AnyCanvas;
                (ctx as unknown as { canvas: AnyCanvas }).canvas = canvas;
                return { canvas, encode: async () => new ArrayBuffer(1) };
            },
            figurePictures: async (_project, sceneId, shot) => {
                const made = {
                    ...shot,
                    figures: {
                        ...shot.figures,
                        objects: [{ name: "airship", picture: { prompt: "an airship", path: "/m/fig_f1_0.png" } }],
                    },
                };
                // The pictures' paths are stored on the open project, as the application does.
                state.project = withRecordWrite(state.project, {
                    sceneId,
                    shotId: shot.id,
                    patch: { figures: made.figures },
                });
                seen.push(sceneId);
                return { shot: made, pictures: {} };
            },
        });
        await runner.redrawClips();
        expect(seen).toEqual(["s1"]);
        const stored = state.project.scenes[0]!.shots![0]!;
        expect(stored.visual).toMatchObject({ source: "graphic", screenSig: screenSig(stored) });
        // Drawn once: the stored clip is current for the shot with its picture.
        expect(listDrawnClipJobs(state.project).filter((j) => j.kind === "graphic")[0]?.drawn).toBe(true);
    });
});

describe("the columns a row may add after its clip", () => {
    type Sounded = DrawnClip & { sound?: string };
    // The stamp with a sound track stored after its clip, and a record without one counted as pending.
    const SOUNDED: ClipKindRow<{ text: string; w: number; h: number }, string> = {
        ...STAMP,
        finish: async (deps, project, place, ink, record) => ({
            ...record,
            sound: await deps.storeSound!(
                project.id,
                `${place.shot!.id}_sound`,
                new ArrayBuffer(ink.length),
                (place.shot!.treatmentClip as Sounded | undefined)?.sound,
            ),
        }),
        lacks: (_, record) => !(record as Sounded).sound,
    };
    const kinds = [...CLIP_KINDS.filter((row) => row.kind !== "treatment"), SOUNDED];

    it("stores what the step adds with the record, and redraws a current clip that lacks it", async () => {
        const key = JSON.stringify({ text: "Big news", w: 8, h: 4 });
        const silent = { path: "/clips/b.mp4", key };
        expect(listDrawnClipJobs(treatedProject(silent), kinds).map((j) => j.drawn)).toEqual([false]);
        const { state } = runnerHarness(treatedProject({ ...silent, sound: "/clips/old.wav" } as Sounded), [], {
            kinds,
        });
        expect(listDrawnClipJobs(state.project, kinds).map((j) => j.drawn)).toEqual([true]);
        const fresh = runnerHarness(treatedProject(silent), [], { kinds });
        await fresh.runner.drawPendingClips();
        expect(fresh.state.sounds).toEqual([["p1", "b_sound", "ink for Big news".length, undefined]]);
        expect(fresh.state.project.scenes[0]!.shots![1]!.treatmentClip).toEqual({
            path: "/clips/b_photo-g1.mp4",
            key,
            sound: "/clips/b_sound.wav",
        });
        expect(listDrawnClipJobs(fresh.state.project, kinds).map((j) => j.drawn)).toEqual([true]);
        expect(state.sounds).toEqual([]);
    });
});

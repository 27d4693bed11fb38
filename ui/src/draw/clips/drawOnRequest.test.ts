import { describe, expect, it } from "vitest";
import { newProject, type DrawnClip, type Project, type Shot, type VisualAsset } from "../../project/document";
import { withRecordWrite } from "../testing/drawnRecords";
import type { ClipKindRow } from "./clipKinds";
import { createClipRunner, type RunnerDeps } from "./clipRunner";
import { streamDrawnClip } from "./streamClip";

// A drawn kind of one clip per shot, kept in the shot's `clip` field: drawn when that record has the key "k".
const ROW = {
    kind: "plain",
    places: (project) =>
        project.scenes.flatMap((scene, i) =>
            (scene.shots ?? []).map((shot, j) => ({ scene, shot, durMs: 100, at: [i, j] as const })),
        ),
    inputs: () => ({}),
    key: () => "k",
    record: (_, shot) => shot?.clip as DrawnClip | undefined,
    write: (scene, shot, record) => ({ sceneId: scene.id, shotId: shot?.id, patch: { clip: record } }),
    mediaId: (scene, shot) => `${scene.id}__${shot?.id}`,
    keep: () => [],
    stored: () => [],
    format: () => ({ width: 2, height: 2, clipMs: 0, frames: 3 }),
    prepare: async () => ({}),
    paint: () => {},
    sources: () => ({}),
    warning: (n) => `Clip ${n} could not be drawn.`,
} satisfies ClipKindRow;

function project(shots: string[], drawn: string[] = []): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.scenes = [
        {
            id: "s",
            index: 0,
            narration: "",
            visualPrompt: "",
            durationMs: 300 * shots.length,
            shots: shots.map((id): Shot => ({
                id,
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                ...(drawn.includes(id) ? { clip: { path: `/old/${id}.mp4`, key: "k" } } : {}),
            })),
        },
    ];
    return p;
}

const settle = async () => {
    for (let i = 0; i < 50; i++) await Promise.resolve();
};

/**
 * The runner and a request beside it on one fake native side that holds the first upload until `release`, and logs
 * each stored clip by who drew it. `open` counts the clips being streamed now, `most` the most at once.
 */
function harness(start: Project) {
    const state = { project: start, open: 0, most: 0, log: [] as string[] };
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const jobs = new Map<string, string>();
    let n = 0;
    const deps = {
        bridge: {
            frame: async (_job: string, index: number) => {
                if (index === 0) state.most = Math.max(state.most, ++state.open);
                await held;
            },
            finish: async (_project: string, mediaId: string, job: string) => {
                state.open--;
                state.log.push(`${jobs.get(job)} ${mediaId}`);
                return { kind: "video", source: "graphic", path: `/clips/${job}.mp4` } as VisualAsset;
            },
            discard: async () => {
                state.open--;
            },
        },
        openProjectId: () => state.project.id,
        makeCanvas: () => ({ canvas: { getContext: () => ({}) }, encode: async () => new ArrayBuffer(4) }),
        yieldToPage: async () => {},
        now: () => 0,
        newJobId: () => `g${++n}`,
        project: () => state.project,
        writeRecord: (_: string, write: never) => (state.project = withRecordWrite(state.project, write)),
        warn: (message: string) => state.log.push(message),
        missingFiles: async () => [],
        loadFaces: async () => {},
        loadPicture: async () => {
            throw new Error("no pictures here");
        },
        kinds: [ROW as ClipKindRow],
    } as unknown as RunnerDeps;
    const tag = (who: string) => (deps.newJobId = () => (jobs.set(`g${++n}`, who), `g${n}`));
    const runner = createClipRunner(deps);
    tag("runner");
    // As the Draw button does: the shot of the project as it stands when its turn comes, streamed to its media.
    const ask = (shotId: string) =>
        runner.drawOnRequest({ kind: "plain", sceneId: "s", shotId }, () => {
            tag("request");
            return streamDrawnClip(deps, state.project, "s", shotId, {
                ...ROW.format(),
                draw: () => {},
                mediaId: `s__${shotId}`,
            }).finally(() => tag("runner"));
        });
    return { state, runner, ask, release };
}

describe("a shot drawn on request while the runner draws", () => {
    it.each([
        [
            "the shot the runner is drawing: the request waits for that drawing, then draws it again",
            ["a", "b"],
            "a",
            ["runner s__a", "request s__a", "runner s__b"],
        ],
        [
            "a shot the runner has listed later: drawn next, once, before the runner's other shots",
            ["a", "b", "c"],
            "c",
            ["runner s__a", "request s__c", "runner s__b"],
        ],
        ["with nothing pending, the request is drawn at once", [], "a", ["request s__a"]],
    ])("%s", async (_, pending, asked, log) => {
        const all = ["a", "b", "c"];
        const h = harness(
            project(
                all,
                all.filter((id) => !pending.includes(id)),
            ),
        );
        const run = h.runner.drawPendingClips();
        await settle();
        const answer = h.ask(asked);
        await settle();
        // One clip streams at a time: the request does not start beside the runner's drawing.
        expect(h.state.open).toBe(1);
        h.release();
        await Promise.all([run, answer]);
        expect(h.state.log).toEqual(log);
        expect(h.state.most).toBe(1);
        expect(await answer).toMatchObject({ path: expect.stringMatching(/^\/clips\/g\d+\.mp4$/) });
    });

    it("a failed request does not stop the runner, and the runner draws that shot itself", async () => {
        const h = harness(project(["a", "b"]));
        const run = h.runner.drawPendingClips();
        await settle();
        const answer = h.runner.drawOnRequest({ kind: "plain", sceneId: "s", shotId: "b" }, async () => {
            throw new Error("no encoder");
        });
        h.release();
        await expect(answer).rejects.toThrow("no encoder");
        await run;
        expect(h.state.log).toEqual(["runner s__a", "runner s__b"]);
    });
});

// Test helper: the clip runner's dependencies over a project held in a state object, recording
// the frames sent and the clips finished; every picture loads as a small bitmap, and a warning
// fails the test.
import type { Project } from "../../project/document";
import type { AnyCanvas } from "../canvas";
import type { ClipKindRow } from "../clips/clipKinds";
import type { RunnerDeps } from "../clips/clipRunner";
import { withRecordWrite } from "./drawnRecords";
import { recordingContext } from "./recordingContext";

export interface RunnerState {
    project: Project;
    /** Indexes of the frames sent, in order. */
    frames: number[];
    /** [media id, fps, keep, alpha] of every finished clip. */
    finished: unknown[][];
}

export function recordingRunner(
    project: Project,
    kinds: readonly ClipKindRow[],
    missing: (paths: string[]) => string[] = () => [],
): { state: RunnerState; deps: RunnerDeps } {
    const state: RunnerState = { project, frames: [], finished: [] };
    const { ctx } = recordingContext();
    const deps: RunnerDeps = {
        bridge: {
            frame: async (_, index) => void state.frames.push(index),
            finish: async (_, mediaId, job, fps, keep, alpha) => {
                state.finished.push([mediaId, fps, keep, alpha]);
                return { kind: "video", source: "graphic", path: `/v/${mediaId}-${job}.mp4` };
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
        writeRecord: (_, write) => void (state.project = withRecordWrite(state.project, write)),
        loadFaces: async () => undefined,
        loadPicture: async () => ({ width: 4, height: 3 }) as ImageBitmap,
        warn: (m) => {
            throw new Error(m);
        },
        missingFiles: async (paths) => missing(paths),
        kinds,
    };
    return { state, deps };
}

// Test helper: a project whose drawn clips carry records, current (the key of their inputs) or stale.
import type { Project } from "../../project/document";
import {
    CLIP_KINDS,
    clipKind,
    entryPatch,
    listDrawnClipJobs,
    type ClipKindRow,
    type RecordWrite,
} from "../clips/clipKinds";

/** The project with a record on every job's item: path `/clips/<media id>.mp4`, the right key unless `stale`. */
export function withDrawnRecords(
    project: Project,
    o: { stale?: boolean; kinds?: readonly ClipKindRow[] } = {},
): Project {
    const kinds = o.kinds ?? CLIP_KINDS;
    let out = structuredClone(project);
    for (const job of listDrawnClipJobs(project, kinds)) {
        const row = clipKind(job.kind, kinds)!;
        const key = o.stale ? "stale" : row.key(row.inputs(project, job));
        out = withRecordWrite(
            out,
            row.write(job.scene, job.shot, { path: `/clips/${row.mediaId(job.scene, job.shot)}.mp4`, key }),
        );
    }
    return out;
}

/** The project with a record write applied, as the store's shot and scene edits would apply it. */
export function withRecordWrite(project: Project, write: RecordWrite): Project {
    if (write.entry) {
        const patch = entryPatch(project, write);
        return patch ? withRecordWrite(project, { ...write, entry: undefined, patch }) : project;
    }
    if (write.into !== undefined) {
        const map = { ...((project[write.into] as Record<string, unknown> | undefined) ?? {}) };
        for (const [k, v] of Object.entries(write.patch)) {
            if (v === undefined) delete map[k];
            else map[k] = v;
        }
        return { ...project, [write.into]: map };
    }
    return {
        ...project,
        scenes: project.scenes.map((s) =>
            s.id !== write.sceneId
                ? s
                : write.shotId === undefined || !s.shots?.length
                  ? { ...s, ...write.patch }
                  : { ...s, shots: s.shots?.map((sh) => (sh.id === write.shotId ? { ...sh, ...write.patch } : sh)) },
        ),
    };
}

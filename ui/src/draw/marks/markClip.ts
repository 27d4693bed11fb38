// The marks kind of the table of drawn clips: one transparent clip per mark of a plain picture shot, stored on the
// mark's own `clip` under the media id "{shotId}_mk{markId}", and laid over the picture between its times.

import type { DrawnClip, Project, Scene, Shot } from "../../project/document";
import { soloShotId } from "../../project/ids";
import { sceneSpans } from "../../project/shotSpans";
import type { ClipKindRow, ClipPlace, DrawnSources, StoredClip } from "../clips/clipKinds";
import { paintMarkClip } from "./drawMark";
import type { Mark } from "./markKinds";
import { markProblems } from "./markProblems";
import {
    markInputs,
    markKey,
    markMediaId,
    markOverlays,
    marksOf,
    shotCamera,
    shotSpanOf,
    shownMarks,
    type MarkInputs,
} from "./markInputs";

/** A mark's place carries the mark on its shot. */
interface MarkShot extends Shot {
    markEntry: Mark;
}

const markOf = (shot: Shot | undefined): Mark => (shot as MarkShot).markEntry;

/** Whether a mark of a shot may be drawn: it has no problem. */
export function drawable(project: Project, scene: Scene, shot: Shot): (mark: Mark) => boolean {
    const span = shotSpanOf(project, scene, shot);
    const words = span ? span.words.slice(span.from, span.to) : [];
    const visual = span?.shot.visual ?? shot.visual;
    return (mark) => markProblems(mark, words, visual).length === 0;
}

function places(project: Project): ClipPlace[] {
    const marked = (item: Scene | Shot) => Array.isArray(item.marks) && item.marks.length > 0;
    return project.scenes.flatMap((scene, sceneIndex) => {
        if (!marked(scene) && !(scene.shots ?? []).some(marked)) return [];
        return sceneSpans(project, scene, sceneIndex, 0).flatMap(({ shot, shotIndex }) => {
            const marks = shownMarks(project, scene, shot);
            if (marks.length === 0) return [];
            const span = shotSpanOf(project, scene, shot)!;
            const camera = shotCamera(span);
            const ok = drawable(project, scene, shot);
            return marks.flatMap((mark) => {
                const made = ok(mark) ? markInputs(project, span, mark, camera) : undefined;
                if (!made) return [];
                const place: ClipPlace = {
                    scene,
                    shot: { ...shot, markEntry: mark } as MarkShot,
                    durMs: made.inputs.clipMs,
                    at: [sceneIndex, shotIndex] as const,
                };
                return [place];
            });
        });
    });
}

function inputsOf(project: Project, place: ClipPlace): MarkInputs {
    const shot = place.shot!;
    const span = shotSpanOf(project, place.scene, shot);
    const made = span && markInputs(project, span, markOf(shot));
    if (!made) throw new Error("The mark no longer shows on its picture.");
    return made.inputs;
}

function stored(project: Project): StoredClip[] {
    return project.scenes.flatMap((scene) => {
        const shots =
            scene.shots && scene.shots.length > 0
                ? scene.shots
                : [{ ...scene, id: soloShotId(scene.id) } as unknown as Shot];
        return shots.flatMap((shot) =>
            marksOf(shot).flatMap((mark) =>
                mark.clip?.path
                    ? [
                          {
                              sceneId: scene.id,
                              paths: [mark.clip.path],
                              clear: {
                                  sceneId: scene.id,
                                  shotId: shot.id,
                                  entry: { field: "marks", id: mark.id },
                                  patch: { clip: undefined },
                              },
                          },
                      ]
                    : [],
            ),
        );
    });
}

/** The drawn marks of a shot in order with when each starts (ms from the shot's start), for their sounds. */
export function markStarts(project: Project, scene: Scene, shot: Shot): { kind: string; startMs: number }[] {
    if (marksOf(shot).length === 0) return [];
    const span = shotSpanOf(project, scene, shot);
    if (!span) return [];
    const camera = shotCamera(span);
    const ok = drawable(project, scene, span.shot);
    return shownMarks(project, scene, span.shot).flatMap((mark) => {
        const made = ok(mark) ? markInputs(project, span, mark, camera) : undefined;
        return made ? [{ kind: mark.kind, startMs: made.startMs }] : [];
    });
}

/** The scene of each shot id of the project (a scene's own shot has the scene's solo id). */
function scenesByShot(project: Project): Map<string, Scene> {
    const out = new Map<string, Scene>();
    for (const scene of project.scenes) {
        out.set(soloShotId(scene.id), scene);
        for (const shot of scene.shots ?? []) out.set(shot.id, scene);
    }
    return out;
}

function sources(_current: readonly DrawnClip[], project?: Project): DrawnSources {
    if (!project) return {};
    let byShot: Map<string, Scene> | undefined;
    return {
        marks: (shot) => {
            if (marksOf(shot).length === 0) return [];
            byShot ??= scenesByShot(project);
            const scene = byShot.get(shot.id);
            if (!scene) return [];
            return markOverlays(project, scene, shot, drawable(project, scene, shot)).map(
                ({ h: _h, ...layer }) => layer,
            );
        },
    };
}

export const MARKS_ROW: ClipKindRow<MarkInputs, null> = {
    kind: "marks",
    places,
    inputs: inputsOf,
    key: markKey,
    record: (_, shot) => markOf(shot).clip,
    write: (scene, shot, record) => ({
        sceneId: scene.id,
        shotId: shot?.id,
        entry: { field: "marks", id: markOf(shot).id },
        patch: { clip: record },
    }),
    mediaId: (_, shot) => markMediaId(shot?.id ?? "", markOf(shot).id),
    keep: (_, shot) => {
        const path = markOf(shot).clip?.path;
        return path ? [path] : [];
    },
    stored,
    format: (inputs) => ({ width: inputs.rect.w, height: inputs.rect.h, clipMs: inputs.clipMs, alpha: true }),
    prepare: async (deps, inputs) => {
        await deps.loadFaces([
            { family: inputs.type.display, weight: inputs.type.weight },
            { family: inputs.type.body, weight: 600 },
        ]);
        return null;
    },
    paint: (ctx, inputs, tMs) => paintMarkClip(ctx, inputs, tMs),
    sources,
    warning: (n) => `The words and marks on scene ${n} could not be drawn; the picture plays without them.`,
};

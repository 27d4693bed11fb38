// The Visuals stage's stage-wide tools, joined to the open store: aiming the camera, drawing the words and marks,
// adding atmosphere, cutting the video (the cuts themselves are planned in editorCuts.ts) and drawing its wipes,
// and redrawing every graphic; and a shot's own look at its picture.

import { inWindow, visuals } from "../bridge/api";
import { readAtmos } from "../project/atmos";
import type { Project, Shot } from "../project/document";
import { sceneShots } from "../project/timing";
import { aimCameras, findThingsInPictures, lookAndAim, lookAtShot } from "../plan/aim";
import { drawnItemName } from "../plan/drawnItemNames";
import { placeOpenProjectAtmospheres } from "./atmospheres";
import { CLIP_KINDS, listDrawnClipJobs } from "../draw/clips/clipKinds";
import { appStore } from "../store/instance";
import { editOpenProject, placeOpenProjectMarks } from "./director";
import { clipRunner } from "./drawnClips";
import { cutTheVideo } from "./editorCuts";

/** The kinds "Redraw graphics" clears and draws again. */
const REDRAWN = new Set(["card", "graphic", "treatment", "hook"]);

/** "Cut the video": the editor's cuts, then the drawn wipes they call for ("Drawing the wipes…"). */
export async function cutAndDrawWipes(step: (text: string) => void) {
    const out = await cutTheVideo(step);
    const project = appStore.getState().project;
    if (out && project && listDrawnClipJobs(project).some((job) => job.kind === "doodle" && !job.drawn)) {
        step("Drawing the wipes…");
        await clipRunner.drawPendingClips((job) => job.kind === "doodle");
    }
    return out;
}

/** Clears every card, chart, map, timeline, treatment and the hook and draws them again. */
export async function redrawGraphics(progress: (i: number, n: number) => void) {
    const project = appStore.getState().project;
    if (!project) return { n: 0, failed: [] as { scene: number; kind: string }[] };
    const store = appStore.getState();
    for (const row of CLIP_KINDS.filter((r) => REDRAWN.has(r.kind)))
        for (const stored of row.stored(project)) {
            const { sceneId, shotId, patch } = stored.clear;
            if (sceneId !== undefined && shotId !== undefined) store.updateShot(sceneId, shotId, patch);
        }
    let n = 0;
    await clipRunner.drawPendingClips(
        (job) => REDRAWN.has(job.kind),
        (i, total) => {
            n = total;
            progress(i, total);
        },
    );
    const failed = [...clipRunner.status.failed]
        .map((name) => name.split("/"))
        .filter(([, , kind]) => REDRAWN.has(kind!))
        .map(([sceneId, shotId, kind]) => ({
            scene: project.scenes.findIndex((s) => s.id === sceneId) + 1,
            kind: drawnItemName(project, { kind: kind!, sceneId: sceneId!, shotId }),
        }));
    return { n, failed };
}

const visionDeps = () => ({
    project: () => appStore.getState().project,
    edit: editOpenProject,
    findThings: (items: unknown, prefer: string | undefined, model: string | undefined) =>
        visuals.findThings(items, prefer, model),
});

/** Looks at the pictures not looked at yet and aims every shot's camera the user did not set. */
export function aimTheCamera(progress: (i: number, n: number) => void) {
    return lookAndAim({ ...visionDeps(), inWindow }, progress);
}

/** Aims every shot the user did not set with the things already found (no pictures are looked at). */
export function aimAutomatically(): number {
    return aimCameras({ project: () => appStore.getState().project, edit: editOpenProject });
}

/** Looks at one shot's picture again and re-aims its camera unless the user set it. */
export function lookAgain(sceneId: string, shotId: string) {
    return lookAtShot(visionDeps(), sceneId, shotId);
}

/** The shots of the project the user set the marks ("marksBy") or the atmosphere ("atmosBy") of. */
function userSet(project: Project | undefined, by: "marksBy" | "atmosBy"): Shot[] {
    return (project?.scenes ?? []).flatMap((scene) =>
        sceneShots(scene, project!.sourceMode).filter((shot) => shot[by] === "user"),
    );
}

/**
 * Looks at the pictures not looked at yet, places the words and marks by the project's setting and draws them.
 * Answers the shots that got marks, the shots kept as the user set them, and why pictures could not be looked at.
 */
export async function drawTheMarks(step: (text: string) => void) {
    const start = appStore.getState().project;
    if (!start) return { n: 0, kept: 0 };
    const looked = await findThingsInPictures(visionDeps(), (i, n) => step(`Looking at pictures: ${i} of ${n}…`));
    const project = appStore.getState().project;
    if (!project || project.id !== start.id) return { n: 0, kept: 0 };
    const n = placeOpenProjectMarks();
    await clipRunner.drawPendingClips(
        (job) => job.kind === "marks",
        (i, total) => step(`Drawing ${i} of ${total}…`),
    );
    return { n, kept: userSet(appStore.getState().project, "marksBy").length, error: looked.error };
}

/** Places the atmospheres by the project's setting and draws their loops; the user's own are counted apart. */
export async function addAtmosphere(step: (text: string) => void) {
    step("Reading the pictures…");
    const shown = await placeOpenProjectAtmospheres();
    step("Drawing the loops…");
    await clipRunner.drawPendingClips((job) => job.kind === "atmos");
    const kept = userSet(appStore.getState().project, "atmosBy");
    const keptShown = kept.filter((shot) => readAtmos(shot.atmos)).length;
    return { n: Math.max(0, shown - keptShown), kept: kept.length };
}

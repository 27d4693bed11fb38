// The drawn items of a shot as the views show them: the open project's job list (listed once per project state,
// in the words shown on screen) and the clip runner's item being drawn and failed items.

import { useSyncExternalStore } from "react";
import { listDrawnClipJobs, type ClipJob } from "../../draw/clips/clipKinds";
import type { Project } from "../../project/document";
import { screenProject } from "../../project/screenText";
import { clipDrawStatus } from "../../wiring/drawnClips";
import { shotDrawState, type ShotDrawState } from "./visualsModel";

const listed = new WeakMap<Project, ClipJob[]>();

/** The drawn items of the project, drawn or not by the words shown on screen. */
export function drawnJobs(project: Project): ClipJob[] {
    let jobs = listed.get(project);
    if (!jobs) {
        jobs = listDrawnClipJobs(screenProject(project));
        listed.set(project, jobs);
    }
    return jobs;
}

/** Where the drawn items of each of the given shots stand, kept current as the clip runner draws. */
export function useDrawStates(project: Project, sceneId: string, shotIds: readonly string[]): ShotDrawState[] {
    const status = useSyncExternalStore(clipDrawStatus.subscribe, clipDrawStatus.getState, clipDrawStatus.getState);
    const jobs = drawnJobs(project);
    return shotIds.map((shotId) => shotDrawState(jobs, status, sceneId, shotId));
}

// Cutting the open project like an editor, as the Visuals stage's "Cut the video" and the automatic run's last pass
// do it: the music's beat found first when there is music, then every cut planned with the user's edit memory.

import type { Project } from "../project/document";
import { planEditorCuts, type EditedProject } from "../plan/editorCuts";
import { recentEdits, sameAsLastVideo } from "../render/editMemory";
import { findMusicBeat } from "../timeline/musicBeat";
import { appStore } from "../store/instance";
import { prefsEditMemory } from "./editMemoryPrefs";
import { windowMusicBeatDeps } from "./musicBeatWiring";

/** Cuts the open project: finds the music's beat first when there is music, then plans every cut. */
export async function cutTheVideo(step: (text: string) => void) {
    const start = appStore.getState().project;
    if (!start) return undefined;
    if (start.music?.enabled && start.music.path) {
        step("Finding the beat…");
        const beats = await findMusicBeat(start, windowMusicBeatDeps());
        if (beats && appStore.getState().project?.id === start.id)
            appStore.getState().patchProject({ musicBeats: beats } as Partial<Project>);
    } else step("Cutting…");
    const project = appStore.getState().project;
    if (!project || project.id !== start.id) return undefined;
    const memory = prefsEditMemory(appStore.prefs);
    const result = planEditorCuts(project, recentEdits(memory, project));
    if (result.project && result.project !== project) {
        const out = result.project as EditedProject;
        appStore.getState().patchProject({ scenes: out.scenes, editFamily: out.editFamily } as Partial<Project>);
    }
    const now = appStore.getState().project;
    return { result, same: now ? sameAsLastVideo(memory, now) : [] };
}

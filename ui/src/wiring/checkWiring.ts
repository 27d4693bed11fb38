// The YouTube check wired to the open project, the edit memory, the clipboard and the drawn-clip runner.

import { inWindow, visuals } from "../bridge/api";
import { lookAndAim } from "../plan/aim";
import type { Project } from "../project/document";
import type { CheckDialogDeps, FixDeps } from "../render/checkFixes";
import { recentEdits, repeatsOfLastVideo } from "../render/editMemory";
import { appStore } from "../store/instance";
import { editOpenProject, placeOpenProjectMarks } from "./director";
import { placeOpenProjectAtmospheres } from "./atmospheres";
import { clipRunner } from "./drawnClips";
import { prefsEditMemory } from "./editMemoryPrefs";

/** Copies text to the clipboard; rejects when the page may not. */
export function copyText(text: string): Promise<void> {
    if (typeof navigator === "undefined" || !navigator.clipboard) return Promise.reject(new Error("no clipboard"));
    return navigator.clipboard.writeText(text);
}

/** The check's repeats of the last other export, from the edit memory in the preferences. */
export const checkRepeats = (project: Project) => repeatsOfLastVideo(prefsEditMemory(appStore.prefs), project);

function fixDeps(): FixDeps {
    return {
        inWindow,
        project: () => appStore.getState().project,
        setProject: (next) => editOpenProject(next.id, () => next),
        copy: copyText,
        memory: () => {
            const p = appStore.getState().project;
            return p ? recentEdits(prefsEditMemory(appStore.prefs), p) : [];
        },
        aimCameras: async () => {
            const out = await lookAndAim({
                project: () => appStore.getState().project,
                edit: editOpenProject,
                findThings: (items, prefer, model) => visuals.findThings(items, prefer, model),
                inWindow,
            });
            return { aimed: out.aimed, error: out.error };
        },
        placeMarks: async () => placeOpenProjectMarks(),
        placeAtmospheres: placeOpenProjectAtmospheres,
        draw: () => clipRunner.redrawClips(),
    };
}

export function windowCheckDeps(): CheckDialogDeps {
    return {
        repeats: checkRepeats,
        now: () => Date.now(),
        store: (result) => appStore.getState().patchProject({ youtubeCheck: result }),
        when: (at) => new Date(at).toLocaleString(),
        fix: fixDeps(),
    };
}

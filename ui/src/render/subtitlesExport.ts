// The Subtitles button of the timeline: saves the narration as an .srt file through the native subtitles writer,
// showing "Saved" or "Could not save" for a few seconds.

import type { Project } from "../project/document";
import { subtitlesPath, subtitleScenes, type AssembleSources } from "./assemble";
import { defaultRenderPath } from "./exportFlow";

export const SUBTITLES_TITLE = "Save the narration as an .srt subtitle file, for YouTube or any video player";
export const SUBTITLES_DISABLED_TITLE = "This video has no voice to make subtitles from";
export const SUBTITLES_RESET_MS = 4000;

/** Subtitles can be made when some scene has word timings or a voice take. */
export function subtitlesEnabled(project: Pick<Project, "scenes">): boolean {
    return project.scenes.some(
        (s) => (s.words?.length ?? 0) > 0 || (s.audio !== undefined && s.audio.path.trim() !== ""),
    );
}

/** Writes the subtitles of a project to a path; the answer is the number of cues written (0: nothing written). */
export async function saveSubtitles(
    project: Project,
    path: string,
    write: (scenes: unknown, path: string) => Promise<number>,
    sources?: AssembleSources,
): Promise<number> {
    return write(subtitleScenes(project, sources), path);
}

export type SubtitlesButtonState = "idle" | "saving" | "saved" | "failed";

export function subtitlesButtonLabel(state: SubtitlesButtonState): string {
    return state === "saved" ? "Saved" : state === "failed" ? "Could not save" : "Subtitles";
}

export interface SubtitlesDeps {
    renderPath: (id: string, name: string) => Promise<string>;
    saveDialog: (defaultPath: string) => Promise<string | null>;
    write: (scenes: unknown, path: string) => Promise<number>;
    log: (line: string) => void;
    setTimer: (fn: () => void, ms: number) => void;
    sources?: AssembleSources;
}

/** One press of the button: asks for a path, saves, and reports each state change. */
export async function pressSubtitles(
    project: Project,
    deps: SubtitlesDeps,
    show: (state: SubtitlesButtonState) => void,
): Promise<void> {
    const fallback = subtitlesPath(await defaultRenderPath(deps.renderPath, project));
    const path = await deps.saveDialog(fallback);
    if (!path) return;
    show("saving");
    let state: SubtitlesButtonState;
    try {
        state = (await saveSubtitles(project, path, deps.write, deps.sources)) > 0 ? "saved" : "failed";
    } catch (err) {
        deps.log(`subtitles: ${err instanceof Error ? err.message : String(err)}`);
        state = "failed";
    }
    show(state);
    deps.setTimer(() => show("idle"), SUBTITLES_RESET_MS);
}

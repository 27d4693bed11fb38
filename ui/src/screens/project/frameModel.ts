// The project frame's header and stage bar: which stages a project has, how far each is, the save state and the
// video's length.

import { hookLeadIn } from "../../plan/openingHook";
import { estimateNarrationMs, type Project } from "../../project/document";
import { sceneShotsForCount, type ProjectSummary } from "../../project/summary";
import { STAGES, type AppStore, type Stage } from "../../store/appStore";

export type StageState = "todo" | "partial" | "done";

export function stagesOf(p: Pick<Project, "origin">): Stage[] {
    return p.origin === "scenesync" ? ["visuals", "timeline"] : STAGES;
}

export function stageTitle(stage: Stage, p: Pick<Project, "scriptSource">): string {
    if (stage === "voice" && p.scriptSource === "voiceover") return "Voiceover";
    return stage.charAt(0).toUpperCase() + stage.slice(1);
}

function share(done: number, total: number): StageState {
    if (total === 0 || done === 0) return "todo";
    return done >= total ? "done" : "partial";
}

export function stageState(stage: Stage, p: Project): StageState {
    switch (stage) {
        case "script":
            return p.script.trim() ? "done" : "todo";
        case "scenes":
            return p.scenes.length > 0 ? "done" : "todo";
        case "voice":
            return share(p.scenes.filter((s) => s.audio).length, p.scenes.length);
        case "plan": {
            const spoken = p.scenes.filter((s) => s.narration.trim());
            return share(spoken.filter((s) => s.shots && s.shots.length > 0).length, spoken.length);
        }
        case "visuals": {
            const shots = p.scenes.flatMap((s) => sceneShotsForCount(s));
            return share(shots.filter((s) => s.visual).length, shots.length);
        }
        case "timeline":
            return p.renderedAt !== undefined ? "done" : "todo";
    }
}

/**
 * The header's save state: "Saved" once the library lists the project; "Not saved yet" for a new project with nothing
 * in it yet (no script, no scenes: the autosave leaves it unwritten until it has); else "Saving…". A project voiced
 * from a recording, a SceneSync or a Doodle video may have no script of its own and still be saved.
 */
export function saveState(p: Project, summaries: readonly ProjectSummary[]): string {
    if (summaries.some((s) => s.id === p.id)) return "Saved";
    if (!p.script.trim() && p.scenes.length === 0) return "Not saved yet";
    return "Saving…";
}

/** Each scene's voice length or, without a voice, its narration estimate, after the opening hook's lead-in. */
export function videoLengthMs(p: Project): number {
    return p.scenes.reduce(
        (sum, s) => sum + (s.audio ? s.audio.durationMs : estimateNarrationMs(s.narration)),
        hookLeadIn(p),
    );
}

/** Leaves the open project for its list after flushing its save; a failing save still leaves (it is retried). */
export async function leaveProject(store: AppStore): Promise<void> {
    const p = store.getState().project;
    try {
        await store.autosave.flush();
    } catch {
        // The autosave logged the failure and keeps the copy for its retry.
    }
    if (store.getState().project?.id === p?.id)
        store.getState().setView(p?.origin === "scenesync" ? "scenesync" : "projects");
}

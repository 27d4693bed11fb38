// Navigation: the view shown, the stage inside the project view, and the flags that ask a stage to start work
// when it opens.

import type { Project } from "../../project/document";
import type { SliceContext } from "./context";

export type View =
    | "dashboard"
    | "projects"
    | "wizard"
    | "project"
    | "settings"
    | "scenesync"
    | "scenesync-wizard"
    | "whiteboard"
    | "whiteboard-wizard"
    | "whiteboard-project"
    | "characters";

export type Stage = "script" | "scenes" | "voice" | "plan" | "visuals" | "timeline";

export const STAGES: Stage[] = ["script", "scenes", "voice", "plan", "visuals", "timeline"];
export const WIZARD_VIEWS: View[] = ["wizard", "scenesync-wizard", "whiteboard-wizard"];

export interface NavigationSlice {
    view: View;
    stage: Stage;
    pendingVisuals: boolean;
    pendingAuto: boolean;

    setView(view: View): void;
    setStage(stage: Stage): void;
    clearPendingVisuals(): void;
    clearPendingAuto(): void;
}

/** The list a project of this kind belongs to. */
export function listViewOf(p: Project | undefined): View {
    if (p?.origin === "scenesync") return "scenesync";
    if (p?.origin === "whiteboard") return "whiteboard";
    return "projects";
}

/** The flag that starts the work after new scenes: the automatic run when it is on, else filling pictures. */
export function pendingFlag(p: Project): Partial<NavigationSlice> {
    return p.auto?.enabled ? { pendingAuto: true } : { pendingVisuals: true };
}

export function createNavigationSlice({ set }: SliceContext): NavigationSlice {
    return {
        view: "dashboard",
        stage: "script",
        pendingVisuals: false,
        pendingAuto: false,

        setView: (view) => set({ view }),
        setStage: (stage) => set({ stage }),
        clearPendingVisuals: () => set({ pendingVisuals: false }),
        clearPendingAuto: () => set({ pendingAuto: false }),
    };
}

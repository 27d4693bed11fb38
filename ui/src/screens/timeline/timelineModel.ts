// What the Timeline stage's toolbar and its export dialogs show, worked out from the flows' states so that the
// components only draw: which buttons are offered, the steps of a running export, the lines of the done phase and
// the CapCut dialog's texts.

import type { Project } from "../../project/document";
import { capcutOffered } from "../../render/capcutExport";
import { clockText, exportEnabled, type ExportState, type StepId } from "../../render/exportFlow";
import { SUBTITLES_DISABLED_TITLE, SUBTITLES_TITLE, subtitlesEnabled } from "../../render/subtitlesExport";

export interface ToolbarButtons {
    exportMp4: { enabled: boolean; title: string };
    subtitles: { enabled: boolean; title: string };
    /** Shown only when CapCut's drafts folder was found. */
    capcut: { shown: boolean };
}

export const EXPORT_TITLE = "Render the whole video into an MP4 file";
export const EXPORT_DISABLED_TITLE =
    "Add a picture to a scene first — the video needs at least one picture or motion graphic to export";

export function toolbarButtons(
    project: Project,
    capcutStatus: { draftDir?: string | null } | null | undefined,
): ToolbarButtons {
    const voiced = subtitlesEnabled(project);
    return {
        exportMp4: exportEnabled(project)
            ? { enabled: true, title: EXPORT_TITLE }
            : { enabled: false, title: EXPORT_DISABLED_TITLE },
        subtitles: { enabled: voiced, title: voiced ? SUBTITLES_TITLE : SUBTITLES_DISABLED_TITLE },
        capcut: { shown: capcutOffered(capcutStatus) },
    };
}

export type StepShown = "done" | "active" | "todo";

/** The steps of the rendering phase: those before the active one are done; in the done phase all are. */
export function stepsShown(
    state: Pick<ExportState, "steps" | "step" | "phase">,
): { id: StepId; label: string; shown: StepShown }[] {
    const active = state.steps.findIndex((s) => s.id === state.step);
    return state.steps.map((s, i) => ({
        ...s,
        shown: state.phase === "done" || i < active ? "done" : i === active ? "active" : "todo",
    }));
}

export function fileNameOf(path: string): string {
    return path.split(/[\\/]/).pop() ?? path;
}

export function folderOf(path: string): string {
    const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
    return cut > 0 ? path.slice(0, cut) : cut === 0 ? path.slice(0, 1) : "";
}

/** "Video length" of the done phase: "—" for an empty video. */
export function lengthText(ms: number): string {
    return ms > 0 ? clockText(ms) : "—";
}

/** The line that says what became of the subtitles, or nothing when none were written. */
export function subtitlesLine(s: ExportState["subtitles"]): string | undefined {
    if (!s) return undefined;
    return s.saved
        ? `Subtitles saved beside it as ${s.file}`
        : `The video is fine, but its subtitles could not be saved. ${s.error}`;
}

export const CANT_PLAY = "The video is saved, but it can't play here. Open the folder to watch it.";
export const CANCELLED_TEXT = "Nothing was saved. Your project is unchanged — export again whenever you're ready.";

export function capcutSubtitle(p: Pick<Project, "aspectRatio" | "fps">): string {
    return `${p.aspectRatio} · ${p.fps} fps · editable draft`;
}

export const CAPCUT_TEXTS = {
    what: "This writes your edit into CapCut as a new project: every clip, image, voice take, music bed and sound effect, each on the exact frame the render would put it on.",
    leftOut:
        "Transitions, Ken Burns and caption styling are left out — CapCut can't reproduce them, and adding them yourself is a click. The timing is unaffected either way. Captions are written beside the draft as an .srt you can import and style.",
    copyMedia:
        "Copy media into the CapCut project. Slower and uses more disk, but the draft keeps working if you later move your project library.",
    closeFirst:
        "Close CapCut before you continue. It rewrites its own project list when it exits, which would drop the new draft — if that happens, just export again.",
};

/** The timeline's height after its top edge is dragged: at least 180 px, and at least 180 px left for the view. */
/**
 * The timeline's height before the user sets one: 46 % of the view, but leaving the preview at least 360 px (a small
 * window would squeeze the picture to a stamp; the lanes scroll), and at least 180 px. The same rule as a CSS length,
 * for the first layout before the view is measured.
 */
export function defaultTimelineHeight(viewHeight: number): number {
    return Math.max(180, Math.min(viewHeight * 0.46, viewHeight - 360));
}
export const DEFAULT_TIMELINE_HEIGHT_CSS = "max(180px, min(46%, calc(100% - 360px)))";

export function timelineHeightAfterDrag(startHeight: number, movedUp: number, viewHeight: number): number {
    return Math.max(180, Math.min(viewHeight - 180, startHeight + movedUp));
}

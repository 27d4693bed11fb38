// The CapCut export: writes the timeline as a CapCut draft with the request of the whole video and the subtitle
// scenes, after the user confirms the step and chooses whether the media are copied into the draft.

import type { Project } from "../project/document";
import { assembleRequest, assembleSources, frameSizeAt, subtitleScenes } from "./assemble";
import { PROJECT_CLOSED } from "./exportFlow";
import { prepareLine, prepareProject, type PrepareStep } from "./prepare";
import type { RenderRequest } from "./request";

export interface CapCutAnswer {
    folder: string;
    name: string;
    registered: boolean;
    srtPath?: string | null;
    notes?: string[];
}

export interface CapCutRequest {
    request: RenderRequest;
    projectId: string;
    name: string;
    copyMedia: boolean;
    subtitleScenes: unknown;
}

export interface CapCutDeps {
    /** The open project as it stands now: the draft is made from it once the preparing steps are done. */
    project: () => Project | null;
    /** The steps that bring the project up to date (converted words, drawn clips), in order. */
    prepare?: readonly PrepareStep[];
    exportDraft: (r: CapCutRequest) => Promise<CapCutAnswer>;
}

export type CapCutState =
    | { phase: "confirm"; copyMedia: boolean }
    | { phase: "working"; status: string }
    | { phase: "done"; answer: CapCutAnswer }
    | { phase: "error"; error: string };

/** The To CapCut button shows only when CapCut's drafts folder was found. */
export function capcutOffered(status: { draftDir?: string | null } | null | undefined): boolean {
    return typeof status?.draftDir === "string" && status.draftDir !== "";
}

export function draftName(project: Pick<Project, "title">): string {
    return project.title.trim() === "" ? "Lumarro project" : project.title;
}

/** The done texts of the dialog. */
export function capcutDoneTexts(a: CapCutAnswer): { heading: string; where: string; captions?: string } {
    return {
        heading: a.registered ? "Draft ready in CapCut" : "Draft written",
        where: a.registered
            ? `Open CapCut and you'll find it as ${a.name}.`
            : "It isn't in CapCut's project list yet — close CapCut and export again.",
        captions: a.srtPath ? `Captions saved as ${a.name}.srt in the same folder.` : undefined,
    };
}

/** Runs the export of the project opened in the dialog after the confirm step, reporting each state. */
export async function runCapCutExport(
    opened: Project,
    copyMedia: boolean,
    deps: CapCutDeps,
    show: (s: CapCutState) => void,
): Promise<CapCutState> {
    const finish = (s: CapCutState) => {
        show(s);
        return s;
    };
    try {
        show({ phase: "working", status: "Preparing media…" });
        await prepareProject(deps.prepare, undefined, (id, done, total) =>
            show({ phase: "working", status: prepareLine(id, done, total) }),
        );
        const project = deps.project();
        if (!project || project.id !== opened.id) throw new Error(PROJECT_CLOSED);
        const sources = assembleSources(project);
        const { width, height } = frameSizeAt(project.aspectRatio, 1);
        const request = assembleRequest(project, { width, height, outPath: "", sources });
        show({ phase: "working", status: copyMedia ? "Copying media into the draft…" : "Measuring media…" });
        const answer = await deps.exportDraft({
            request,
            projectId: project.id,
            name: draftName(project),
            copyMedia,
            subtitleScenes: subtitleScenes(project, sources),
        });
        return finish({ phase: "done", answer });
    } catch (err) {
        return finish({ phase: "error", error: err instanceof Error ? err.message : String(err) });
    }
}

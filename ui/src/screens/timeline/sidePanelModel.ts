// What the timeline's inspector says about a selection, worked out apart from the component: the transition
// groups and badge, the notes under a cut's transition (an undrawn wipe dissolves), the length note of a scene, the
// details of a shot and the edit of a caption word.

import type { Project, Scene, Shot, WordTiming } from "../../project/document";
import { sourceLabel } from "../../tables/services";
import { isDrawnWipe, transitionOf } from "../../tables/transitions";
import type { Cut } from "../../timeline/captionsAndCuts";
import type { Selection } from "./selection";

export const TRANSITION_GROUPS: { label: string; kinds: string[] }[] = [
    { label: "Between the shots", kinds: ["none", "dissolve", "whip", "whip-right", "zoom-through", "slice"] },
    { label: "Drawn wipes", kinds: ["scribble", "marker", "ink"] },
    { label: "Entrances", kinds: ["fade", "slide", "slide-right", "rise", "zoom"] },
];

/** Who chose the transition of a cut. */
export function transitionBadge(shot: Pick<Shot, "transition" | "transitionBy">): string {
    if (!shot.transition) return "Auto";
    if (shot.transitionBy === "user") return "Your pick";
    if (shot.transitionBy === "editor") return "Editor";
    return "Director";
}

/** Whether the drawn clip of a wipe kind exists in the project (drawn by Cuts on the Visuals screen). */
export function wipeDrawn(project: { doodleClips?: unknown }, kind: string): boolean {
    const clips = project.doodleClips as Record<string, { path?: unknown } | null | undefined> | null | undefined;
    const path = typeof clips === "object" ? clips?.[kind]?.path : undefined;
    return typeof path === "string" && path.trim() !== "";
}

/** The notes under a cut's transition: how it renders (and that an undrawn wipe dissolves), or why it cuts hard. */
export function cutNotes(
    cut: Pick<Cut, "kind" | "transitionMs" | "auto" | "shot">,
    project: Pick<Project, "director"> & { doodleClips?: unknown },
): string[] {
    const out: string[] = [];
    if (cut.kind === "none") {
        const asked =
            project.director.transitionsEnabled !== false && cut.shot.transition && cut.shot.transition !== "none";
        out.push(
            asked || cut.auto ? "These shots are too short to hold this transition, so it cuts hard." : "A hard cut.",
        );
    } else {
        const label = transitionOf(cut.kind)?.label ?? cut.kind;
        out.push(`Renders as ${label} over ${Number((cut.transitionMs / 1000).toFixed(2))}s.`);
        if (isDrawnWipe(cut.kind) && !wipeDrawn(project, cut.kind))
            out.push("The wipe is drawn when you press Cuts on the Visuals screen; until then it dissolves.");
    }
    if (cut.auto) out.push("Auto lets the editor choose (Cuts, on the Visuals screen).");
    return out;
}

/** Whether a scene follows its narration or is held longer. */
export function sceneLengthNote(scene: Pick<Scene, "durationMs" | "audio">): string {
    const narration = scene.audio?.durationMs ?? 0;
    return typeof scene.durationMs === "number" && scene.durationMs > narration
        ? "Held longer than the narration"
        : "Follows the narration";
}

/** A scene's spoken words: its word timings when it has them, else its narration split at spaces. */
export function sceneWords(scene: Pick<Scene, "words" | "narration">): string[] {
    return scene.words?.map((w) => w.word) ?? scene.narration.split(/\s+/).filter(Boolean);
}

/** The scene's words with one word's text replaced; undefined when the entry is blank or unchanged. */
export function captionWordEdit(words: readonly WordTiming[], index: number, text: string): WordTiming[] | undefined {
    const word = text.trim();
    const before = words[index];
    if (!before || word === "" || word === before.word) return undefined;
    return words.map((w, i) => (i === index ? { ...w, word } : w));
}

const SHOT_SOURCES: Record<string, string> = {
    "ai-image": "AI picture",
    "stock-image": "Stock photo",
    "stock-video": "Stock clip",
    "motion-graphic": "Text card",
    chart: "Chart",
    map: "Map",
    timeline: "Timeline",
    figures: "Stick figures",
};

/** Picture sources that say no more than the footage kind. */
const GENERIC_SOURCES = ["", "ai", "stock", "graphic"];

/** What the inspector shows of one shot: where its picture comes from and the words that found or made it. */
export interface ShotDetails {
    /** The shot's footage kind in words, with the picture's own source when it names one. */
    source: string;
    /** "Prompt" for made pictures, "Search words" for stock, "Card words" for text cards. */
    wordsLabel: string;
    words: string;
    /** Said of text cards, whose picture is drawn from their words. */
    note?: string;
}

export function shotDetails(shot: Pick<Shot, "footage" | "visualPrompt" | "visual" | "graphicText">): ShotDetails {
    const kind = SHOT_SOURCES[shot.footage] ?? shot.footage;
    const from = typeof shot.visual?.source === "string" ? shot.visual.source.trim() : "";
    // A file of the user's own replaces what the shot was planned as; a service is named as the app names it.
    const source = GENERIC_SOURCES.includes(from)
        ? kind
        : from === "upload"
          ? "Your file"
          : `${kind} · ${sourceLabel(from)}`;
    if (shot.footage === "motion-graphic")
        return {
            source,
            wordsLabel: "Card words",
            words: shot.graphicText?.trim() || shot.visualPrompt,
            note: "A text card is drawn from its words when the video renders; change it on the Visuals screen.",
        };
    const stock = shot.footage === "stock-image" || shot.footage === "stock-video";
    return { source, wordsLabel: stock ? "Search words" : "Prompt", words: shot.visualPrompt };
}

/** The shot the inspector details: the selected one while it is still in the scene, else the first. */
export function shotInFocus<S extends { id: string }>(shots: readonly S[], shotId: string | undefined): number {
    const at = shotId === undefined ? -1 : shots.findIndex((s) => s.id === shotId);
    return at < 0 ? 0 : at;
}

export type SceneTab = "scene" | "motion" | "look" | "captions" | "audio";

/** The tabs of a selected scene; the settings of the last three are the project's, shared by every scene. */
export const SCENE_TABS: { id: SceneTab; label: string; everyScene: boolean }[] = [
    { id: "scene", label: "Scene", everyScene: false },
    { id: "motion", label: "Motion", everyScene: false },
    { id: "look", label: "Look", everyScene: true },
    { id: "captions", label: "Captions", everyScene: true },
    { id: "audio", label: "Audio", everyScene: true },
];

export const EVERY_SCENE_NOTE = "Changes apply to every scene in the project";

/**
 * Where a selected caption's buttons lead: "Caption style" opens its scene on the Captions tab, the jump to the
 * scene opens it on the Scene tab.
 */
export function captionJump(
    cue: { sceneIndex: number },
    to: "style" | "scene",
): { selection: Selection; tab: SceneTab } {
    return { selection: { type: "scene", index: cue.sceneIndex }, tab: to === "style" ? "captions" : "scene" };
}

// What the timeline's inspector says about a selection, worked out apart from the component: the transition
// groups and badge, the notes under a cut's transition, the length note of a scene and the edit of a caption word.

import type { Project, Scene, Shot, WordTiming } from "../../project/document";
import { transitionOf } from "../../tables/transitions";
import type { Cut } from "../../timeline/captionsAndCuts";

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

/** The notes under a cut's transition: how it renders, or why it cuts hard. */
export function cutNotes(
    cut: Pick<Cut, "kind" | "transitionMs" | "auto" | "shot">,
    project: Pick<Project, "director">,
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

/** The scene's words with one word's text replaced; undefined when the entry is blank or unchanged. */
export function captionWordEdit(words: readonly WordTiming[], index: number, text: string): WordTiming[] | undefined {
    const word = text.trim();
    const before = words[index];
    if (!before || word === "" || word === before.word) return undefined;
    return words.map((w, i) => (i === index ? { ...w, word } : w));
}

// The names of the items the app draws (text cards, charts, the whiteboard...) as the stages' texts say them: by the
// kind of drawn clip, and for drawn footage by what the shot shows.

import type { Project } from "../project/document";

/** The names of drawn items, by drawn kind. */
const ITEM_NAMES: Record<string, string> = {
    card: "text card",
    hook: "opening hook",
    treatment: "photo treatment",
    graphic: "chart, map or timeline",
    board: "whiteboard",
    host: "talking host",
    marks: "words and marks",
    atmos: "atmosphere loop",
    doodle: "drawn wipe",
};

/** What a drawn-footage shot shows, by its footage. */
const FOOTAGE_NAMES: Record<string, string> = {
    chart: "chart",
    map: "map",
    timeline: "timeline",
    figures: "stick figures",
};

/** The name of a drawn item: a drawn-footage shot by what it shows, any other item by its kind. */
export function drawnItemName(project: Project, item: { kind: string; sceneId: string; shotId?: string }): string {
    if (item.kind === "graphic") {
        const scene = project.scenes.find((s) => s.id === item.sceneId);
        const footage = scene?.shots?.find((s) => s.id === item.shotId)?.footage;
        const name = footage === undefined ? undefined : FOOTAGE_NAMES[footage];
        if (name) return name;
    }
    return ITEM_NAMES[item.kind] ?? item.kind;
}

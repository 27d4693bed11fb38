// What is selected on the timeline: one scene (and maybe one of its shots), one cut, one caption or one clip.

export type Selection =
    | { type: "scene"; index: number; shotId?: string }
    | { type: "cut"; key: string }
    | { type: "caption"; key: string; sceneIndex: number }
    | { type: "clip"; trackId: string; clipId: string }
    | null;

/** The scene a selection belongs to: a scene, or the scene of a caption; nothing for cuts and clips. */
export function selectedScene(s: Selection): number | undefined {
    if (s?.type === "scene") return s.index;
    if (s?.type === "caption") return s.sceneIndex;
    return undefined;
}

/** The selection while the preview plays into another scene: a chosen scene follows it; anything else stays. */
export function selectionWhilePlaying(current: Selection, index: number): Selection {
    return current?.type === "scene" && current.index !== index ? { type: "scene", index } : current;
}

/** The selection after the scene was chosen elsewhere (the preview): kept when it already lies in that scene. */
export function selectionForScene(current: Selection, index: number): Selection {
    return selectedScene(current) === index ? current : { type: "scene", index };
}

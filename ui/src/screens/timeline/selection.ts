// What is selected on the timeline: one scene (and maybe one of its shots), one cut, one caption or one clip.

export type Selection =
    | { type: "scene"; index: number; shotId?: string }
    | { type: "cut"; key: string }
    | { type: "caption"; key: string; sceneIndex: number }
    | { type: "clip"; trackId: string; clipId: string }
    | null;

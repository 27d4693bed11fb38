// Small projects for the aiming and marks tests: scenes with one picture each (the scene's own shot), timed words
// and found things.

import { newProject, type Project, type Scene, type VisualAsset } from "../../project/document";
import type { Thing } from "../../project/things";

/** Words as "text@ms" (start times in the scene); each ends 250 ms after it starts. */
export function timedWords(spec: string): {
    narration: string;
    words: { word: string; startMs: number; endMs: number }[];
} {
    const words = spec
        .split(/\s+/u)
        .filter(Boolean)
        .map((w) => {
            const at = w.lastIndexOf("@");
            const startMs = Number(w.slice(at + 1));
            return { word: w.slice(0, at), startMs, endMs: startMs + 250 };
        });
    return { narration: words.map((w) => w.word).join(" "), words };
}

export function picture(path: string, things: Thing[] = [], extra: Partial<VisualAsset> = {}): VisualAsset {
    return {
        kind: "image",
        source: "ai",
        path,
        things,
        thingsBy: "gemini",
        thingsVer: 2,
        size: [1920, 1080],
        ...extra,
    };
}

let counter = 0;

/** A scene of one picture shot lasting `durationMs`, with the words said at their times. */
export function pictureScene(
    words: string,
    durationMs: number,
    visual?: VisualAsset,
    extra: Partial<Scene> = {},
): Scene {
    const { narration, words: timed } = timedWords(words);
    counter++;
    return {
        id: `s${counter}`,
        index: 0,
        narration,
        visualPrompt: "",
        words: timed,
        durationMs,
        audio: { path: `a${counter}.mp3`, durationMs },
        ...(visual ? { visual } : {}),
        animation: { kenBurns: { enabled: true, startZoom: 1, endZoom: 1.07 } },
        ...extra,
    };
}

export function projectOf(scenes: Scene[], extra: Partial<Project> = {}): Project {
    const p = newProject({ now: () => 1, random: () => 0.5 });
    return { ...p, id: "p1", scenes: scenes.map((s, index) => ({ ...s, index })), ...extra };
}

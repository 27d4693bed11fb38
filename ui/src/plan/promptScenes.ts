// Which scenes still need picture prompts written, grouped into runs of neighbouring scenes, and the short list of
// scene numbers shown while the prompts are written.

import type { Scene, Shot } from "../project/document";
import { shotWords } from "../project/anchors";
import { sceneShots } from "../project/timing";

const PICTURE_FOOTAGE = new Set(["ai-image", "stock-image", "stock-video"]);

export interface PromptNeed {
    scene: Scene;
    /** The shot whose prompt is only its words; absent for a scene that has no shots planned yet. */
    shot?: Shot;
    unplanned: boolean;
}

const narrated = (scene: Scene): boolean => scene.narration.trim() !== "";

/** Lower case with only letters, digits and single spaces, for comparing a prompt with the words. */
function plain(text: string): string {
    return text
        .toLowerCase()
        .replace(/[^\p{L}\p{N}\s]/gu, "")
        .split(/\s+/)
        .filter(Boolean)
        .join(" ");
}

function boardItemOtherThanPicture(scene: Scene, shot: Shot): boolean {
    if (!scene.board?.on) return false;
    const kind = shot.wb?.kind;
    return typeof kind === "string" && kind !== "picture";
}

/**
 * Scenes and shots whose prompts are still to be written: narrated scenes the director has not planned, and picture
 * shots without a picture whose prompt is nothing but their own words or the scene's whole narration.
 */
export function scenesNeedingPrompts(scenes: readonly Scene[], sourceMode: string): PromptNeed[] {
    const out: PromptNeed[] = [];
    for (const scene of scenes) {
        const planned = scene.shots !== undefined && scene.shots.length > 0;
        if (!planned && sourceMode === "ai-director") {
            if (narrated(scene)) out.push({ scene, unplanned: true });
            continue;
        }
        const shots = sceneShots(scene, sourceMode);
        const whole = plain(scene.narration);
        shots.forEach((shot, k) => {
            if (!PICTURE_FOOTAGE.has(shot.footage)) return;
            if (shot.visual && shot.visual.path.trim() !== "") return;
            if (boardItemOtherThanPicture(scene, shot)) return;
            const prompt = plain(shot.visualPrompt ?? "");
            const own = shots.length === 1 ? scene.narration : (shotWords(shots, scene.narration, k) ?? "");
            if (prompt === plain(own) || prompt === whole) out.push({ scene, shot, unplanned: false });
        });
    }
    return out;
}

/** Runs of consecutive narrated scenes whose ids are in the set; scenes without narration neither join nor break a run. */
export function runsOf(scenes: readonly Scene[], ids: ReadonlySet<string>): Scene[][] {
    const runs: Scene[][] = [];
    let run: Scene[] = [];
    for (const scene of scenes) {
        if (!narrated(scene)) continue;
        if (ids.has(scene.id)) run.push(scene);
        else if (run.length > 0) {
            runs.push(run);
            run = [];
        }
    }
    if (run.length > 0) runs.push(run);
    return runs;
}

/** The scenes' numbers joined by ", ", the ones past the limit summed up as " and {n} more". */
export function sceneList(scenes: readonly Pick<Scene, "index">[], limit = 12): string {
    const numbers = scenes.map((s) => String(s.index + 1));
    const shown = numbers.slice(0, limit).join(", ");
    return numbers.length > limit ? `${shown} and ${numbers.length - limit} more` : shown;
}

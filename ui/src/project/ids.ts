// Identifiers of project items: a prefix, up to eight random base-36 characters and the clock's last four base-36 digits.

export type IdPrefix = "proj_" | "scene_" | "shot_" | "clip_" | "track_" | "cast_" | "own:" | "custom:";

export function newId(prefix: IdPrefix, random: () => number = Math.random, now: () => number = Date.now): string {
    const rand = random().toString(36).slice(2, 10);
    const time = Math.floor(now()).toString(36).slice(-4);
    return prefix + rand + time;
}

/** The id of the single implicit shot of a scene without shots. */
export function soloShotId(sceneId: string): string {
    return sceneId + "__solo";
}

/** A shot's key across the project (stored pictures and drawn clips are named after it). */
export function mediaId(sceneId: string, shotId?: string): string {
    if (shotId === undefined || shotId === soloShotId(sceneId)) return sceneId;
    return sceneId + "__" + shotId;
}

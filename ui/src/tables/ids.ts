// Identifiers of project items and of the user's own entries (characters, styles): a prefix, up to eight random
// base-36 characters and the clock's last four base-36 digits.

export type IdPrefix = "proj_" | "scene_" | "shot_" | "clip_" | "track_" | "cast_" | "own:" | "custom:";

export function newId(prefix: IdPrefix, random: () => number = Math.random, now: () => number = Date.now): string {
    const rand = random().toString(36).slice(2, 10);
    const time = Math.floor(now()).toString(36).slice(-4);
    return prefix + rand + time;
}

// Identifiers of project items, and the keys of shots and their media.

export { newId, type IdPrefix } from "../tables/ids";

/** The id of the single implicit shot of a scene without shots. */
export function soloShotId(sceneId: string): string {
    return sceneId + "__solo";
}

/** A shot's key across the project (stored pictures and drawn clips are named after it). */
export function mediaId(sceneId: string, shotId?: string): string {
    if (shotId === undefined || shotId === soloShotId(sceneId)) return sceneId;
    return sceneId + "__" + shotId;
}

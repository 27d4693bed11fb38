// How the live stage lays a shot's atmosphere over its picture: the kind's loop over the whole frame, running on
// from the scene's start in the video as the render's loop does (so it does not restart at a cut), at the opacity of
// the shot's strength and mirrored when the shot says so.

import type { Project, Scene, Shot } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import type { ClipPlace } from "../clips/clipKinds";
import type { LiveFit, LiveLayer } from "../clips/livePainters";
import { ATMOS_ROW, shotAtmosphere } from "./atmosClip";

function shotOf(project: Project, sceneId: string, shotId: string): { scene: Scene; shot: Shot } | undefined {
    const at = project.scenes.findIndex((s) => s.id === sceneId);
    const scene = project.scenes[at];
    const span = scene && sceneSpans(project, scene, at, 0).find((s) => s.shot.id === shotId);
    return span && { scene: span.scene, shot: span.shot };
}

/** The shot's atmosphere with the offset of its scene's start in the loop. */
function sceneAtmosphere(project: Project, sceneId: string, shotId: string) {
    const found = shotOf(project, sceneId, shotId);
    return found && shotAtmosphere(project, found.scene, found.shot, 0);
}

export const ATMOS_LIVE: LiveFit = {
    on(places: readonly ClipPlace[], project, sceneId, shotId) {
        const a = sceneAtmosphere(project, sceneId, shotId);
        return a ? places.filter((p) => ATMOS_ROW.inputs(project, p).kind === a.kind) : [];
    },
    layout(project, _place, sceneId, shotId) {
        const a = sceneAtmosphere(project, sceneId, shotId);
        if (!a || !(a.loopMs > 0)) return () => undefined;
        return (sceneAtMs): LiveLayer => ({
            x: 0,
            y: 0,
            w: 1,
            h: 1,
            clipMs: (((a.offsetMs + sceneAtMs) % a.loopMs) + a.loopMs) % a.loopMs,
            alpha: a.opacity,
            flip: a.flip,
        });
    },
};

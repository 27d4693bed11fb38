// How the live stage lays a scene's host over its shots: the host's clip in the rectangle the export lays it in (its
// box, at its side and size, standing on the bottom edge), at the time since the scene's start, fading as the export
// fades it.

import type { ClipPlace } from "../clips/clipKinds";
import type { LiveFit, LiveLayer } from "../clips/livePainters";
import { liveHost } from "./hostClip";

export const HOST_LIVE: LiveFit = {
    on(places: readonly ClipPlace[], _project, sceneId) {
        return places.filter((p) => p.scene.id === sceneId);
    },
    layout(project, place) {
        const at = liveHost(project, place.scene.id);
        if (!at) return () => undefined;
        return (sceneAtMs): LiveLayer => {
            const { rect, alpha } = at(sceneAtMs);
            return { ...rect, clipMs: sceneAtMs, alpha, flip: false };
        };
    },
};

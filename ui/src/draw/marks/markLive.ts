// How the live stage lays a shot's marks over its picture, as the render lays their clips: each mark's frame in its
// clip rectangle from its start, holding its last frame, and fading out over the end of its time unless it lasts to
// the end of the shot.

import type { Shot } from "../../project/document";
import type { ClipPlace } from "../clips/clipKinds";
import type { LiveFit, LiveLayer } from "../clips/livePainters";
import type { Mark } from "./markKinds";
import { markInputs, shotSpanOf } from "./markInputs";

/** How long a mark fades out at the end of its time: half its time, within 40 to 250 ms. */
export const fadeOutMs = (shownMs: number): number => Math.min(250, Math.max(40, shownMs * 0.5));

/** A mark's place carries the mark on its shot. */
const markOf = (place: ClipPlace): Mark => (place.shot as Shot & { markEntry: Mark }).markEntry;

export const MARKS_LIVE: LiveFit = {
    on: (places, _project, sceneId, shotId) => places.filter((p) => p.scene.id === sceneId && p.shot?.id === shotId),
    layout(project, place) {
        const span = place.shot && shotSpanOf(project, place.scene, place.shot);
        const made = span && markInputs(project, span, markOf(place));
        if (!span || !made) return () => undefined;
        const { rect, w, h, clipMs } = made.inputs;
        const start = Math.max(0, Math.min(made.startMs, span.durationMs));
        const until = Math.min(Math.max(made.untilMs, start), span.durationMs);
        const fade = until < span.durationMs - 50 ? fadeOutMs(until - start) : 0;
        return (sceneAtMs): LiveLayer | undefined => {
            const t = sceneAtMs - span.startMs;
            if (t < start || t > until) return undefined;
            return {
                x: rect.x / w,
                y: rect.y / h,
                w: rect.w / w,
                h: rect.h / h,
                clipMs: Math.min(clipMs, t - start),
                alpha: fade > 0 && t > until - fade ? (until - t) / fade : 1,
                flip: false,
            };
        };
    },
};

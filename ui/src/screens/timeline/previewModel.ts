// What the timeline's rendered preview shows, worked out from the project: the signature of the parts a proxy
// depends on (so a stale proxy is noticed), where a proxy's time 0 sits on the timeline, and the texts of the
// pane and the transport.

import type { Project } from "../../project/document";
import { requestRange } from "../../render/assemble";
import { previewSignature, type Proxy } from "../../render/previewRender";

export type { Proxy } from "../../render/previewRender";

/** The timeline time of a position in the proxy, and the proxy position of a timeline time. */
export function proxyToTimeline(proxy: Pick<Proxy, "startMs">, proxySeconds: number): number {
    return proxy.startMs + Math.max(0, proxySeconds) * 1000;
}
export function timelineToProxy(proxy: Pick<Proxy, "startMs">, timelineMs: number): number {
    return Math.max(0, (timelineMs - proxy.startMs) / 1000);
}

/** The notice over a proxy whose project parts changed since it was rendered; nothing while it is current. */
export function staleNotice(project: Project, proxy: Proxy | undefined): string | undefined {
    if (!proxy || previewSignature(project, proxy.sceneIndex) === proxy.signature) return undefined;
    return proxy.sceneIndex === null ? "Preview is out of date" : `Scene ${proxy.sceneIndex + 1} changed`;
}

/** The width of the progress bar in percent: never under 4. */
export function progressBarPercent(value: number | null | undefined): number {
    const v = typeof value === "number" && Number.isFinite(value) ? value : 0;
    return Math.max(4, Math.min(100, v * 100));
}

/** "m:ss.t": minutes, seconds and tenths. */
export function transportTime(ms: number): string {
    const tenths = Math.floor(Math.max(0, ms) / 100);
    const m = Math.floor(tenths / 600);
    const s = Math.floor((tenths % 600) / 10);
    return `${m}:${String(s).padStart(2, "0")}.${tenths % 10}`;
}

/** The length of one frame at a rate. */
export function frameMs(fps: number): number {
    return 1000 / (fps > 0 ? fps : 30);
}

/** The empty state of the preview before any proxy exists. */
export function emptyPreviewText(hasPicture: boolean): string {
    return hasPicture
        ? "Render a fast proxy to see motion, captions and audio exactly as they’ll export — or switch to Live to scrub instantly."
        : "Add visuals to your scenes first (Visuals step).";
}

/** The length of the whole video and where each scene starts on the timeline. */
export function timelineSpan(project: Project): { lengthMs: number; sceneStarts: number[] } {
    const range = requestRange(project);
    const scenes = range.items.map((s) => s.item.startMs);
    return { lengthMs: range.window.endMs, sceneStarts: scenes };
}

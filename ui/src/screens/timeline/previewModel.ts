// What the timeline's rendered preview shows, worked out from the project: the signature of the parts a proxy
// depends on (so a stale proxy is noticed), where a proxy's time 0 sits on the timeline, and the texts of the
// pane and the transport.

import type { Project, Scene, Shot } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { requestRange } from "../../render/assemble";

/** FNV-1a, 32 bits, over the UTF-8 bytes of a text; as eight hex digits. */
export function fnv1a32(text: string): string {
    let h = 0x811c9dc5;
    for (const byte of new TextEncoder().encode(text)) {
        h ^= byte;
        h = Math.imul(h, 0x01000193) >>> 0;
    }
    return h.toString(16).padStart(8, "0");
}

function shotPart(s: Shot) {
    return {
        id: s.id,
        picture: s.visual?.path ?? null,
        kind: s.visual?.kind ?? null,
        footage: s.footage,
        weight: s.weight,
        fromWord: s.fromWord ?? null,
        move: s.animation?.kenBurns ?? null,
        transition: s.transition ?? null,
        card: [s.graphicText, s.graphicTemplate, s.cardBackground, s.chart, s.map, s.timeline, s.figures],
        treatment: s.photoTreatment ?? null,
    };
}

function scenePart(scene: Scene, sourceMode: string) {
    return {
        id: scene.id,
        narrationMs: scene.audio?.durationMs ?? null,
        audio: scene.audio?.path ?? null,
        heldMs: scene.durationMs ?? null,
        volume: scene.audioVolume ?? null,
        move: scene.animation?.kenBurns ?? null,
        words: scene.words?.length ?? 0,
        shots: sceneShots(scene, sourceMode).map(shotPart),
    };
}

/**
 * The signature of what a preview of one scene (its index) or of the whole video (null) is made from: changes
 * anywhere else in the project leave it as it is.
 */
export function previewSignature(project: Project, sceneIndex: number | null): string {
    const scenes =
        sceneIndex === null ? project.scenes : project.scenes[sceneIndex] ? [project.scenes[sceneIndex]] : [];
    const parts = {
        aspectRatio: project.aspectRatio,
        caption: project.caption,
        music: project.music,
        cardBackground: project.cardBackground,
        cardBackdrop: project.cardBackdrop ?? null,
        graphicsType: project.graphicsType ?? null,
        pacing: project.director?.pacing ?? null,
        layers: project.tracks,
        scenes: scenes.map((s) => scenePart(s, project.sourceMode)),
    };
    return fnv1a32(JSON.stringify(parts));
}

/** A rendered proxy: its file, the scene it shows (null for the whole video) and what it was made from. */
export interface Proxy {
    path: string;
    sceneIndex: number | null;
    /** Where the proxy's time 0 sits on the timeline. */
    startMs: number;
    signature: string;
}

/** Where a proxy's time 0 sits on the timeline: 0 for the whole video or the first scene, else its scene's start. */
export function proxyStartMs(project: Project, sceneIndex: number | null): number {
    if (sceneIndex === null) return 0;
    return requestRange(project, [sceneIndex]).window.startMs;
}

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

/** The line of a running preview render. */
export function renderingText(message: string | undefined, sceneIndex: number | null): string {
    if (sceneIndex !== null) return `Rendering scene ${sceneIndex + 1}…`;
    return message && message.trim() !== "" ? message : "Rendering preview…";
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

// The host kind of drawn clip: one transparent clip per scene that shows its host, lasting the
// scene, stored on the scene and under the scene's "host" media id.
import type { DrawnClip, Project, Scene } from "../../project/document";
import { projectTimeline, sceneLength } from "../../project/timing";
import { HOOK_CLIP_MS, hookPlays } from "../hooks/hookInputs";
import type { ClipKindRow } from "../clips/clipKinds";
import { shotMediaId } from "../clips/streamClip";
import { drawHostFrame, FIGURES, type FigureKit } from "./drawHostFrame";
import { hostFrameRect, type FrameRect } from "./hostBox";
import { hostClipInputs, hostKey, type HostInputs } from "./hostInputs";
import { hostVoice, voiceFrames } from "./hostVoice";
import { mouthLogLine, mouthTrack, type MouthTrack } from "./mouthTrack";

/** The most frames the native side keeps for one clip. */
export const MAX_CLIP_FRAMES = 18000;

/** The sentence a scene too long for one host clip is refused with. */
export function tooLongForHost(sceneNumber: number, frames: number, fps: number): string {
    const minutes = Math.floor(MAX_CLIP_FRAMES / fps / 60);
    return (
        `Scene ${sceneNumber} is too long to draw its host: it needs ${frames} frames and a drawn clip holds at most ` +
        `${MAX_CLIP_FRAMES} (${minutes} minutes at ${fps} fps). Split the scene to show the host.`
    );
}

const hostRecord = (scene: Scene): DrawnClip | undefined => scene.hostClip as DrawnClip | undefined;

/** A host clip laid over the video: times relative to the start of the rendered range. */
export interface HostOverlay {
    path: string;
    kind: "video";
    startMs: number;
    durationMs: number;
    sourceInMs: number;
    x: number;
    y: number;
    scale: number;
    opacity: number;
    fadeMs: number;
}

/** How long a host fades in and out where it comes and goes. */
export const HOST_FADE_MS = 220;

/** The host each scene shows (none where it is off), with the look that says whether it carries on. */
function shownHosts(project: Project): ({ inputs: HostInputs; look: string } | undefined)[] {
    return project.scenes.map((scene) => {
        if (scene.host?.on !== true) return undefined;
        const inputs = hostClipInputs(project, scene);
        return { inputs, look: `${inputs.character}\n${inputs.place}` };
    });
}

/** A scene's host fades in and out unless the scene before or after shows the same character at the same place. */
function fadeOf(shown: ReturnType<typeof shownHosts>, i: number): number {
    const host = shown[i];
    const continues = !!host && [shown[i - 1], shown[i + 1]].some((n) => n?.look === host.look);
    return continues ? 0 : HOST_FADE_MS;
}

/**
 * How a scene's host shows on the live stage at a time since the scene's start: in the rectangle the export lays its
 * clip in, fading in and out as the export fades it; none when the scene shows no host.
 */
export function liveHost(
    project: Project,
    sceneId: string,
): ((sceneAtMs: number) => { rect: FrameRect; alpha: number }) | undefined {
    const i = project.scenes.findIndex((s) => s.id === sceneId);
    const shown = shownHosts(project);
    const host = shown[i];
    if (!host) return undefined;
    const rect = hostFrameRect(host.inputs.box, project.aspectRatio);
    const lengthMs = host.inputs.durMs;
    const fade = Math.min(fadeOf(shown, i), 0.5 * Math.max(lengthMs, 50));
    return (t) => ({
        rect,
        alpha: fade > 10 ? Math.min(1, Math.max(0, t / fade), Math.max(0, (lengthMs - t) / fade)) : 1,
    });
}

/**
 * The current host clips of the whole video that fall inside the window (times on the whole video, after the
 * opening hook's lead-in), each cut to it: placed at its scene's host box, fading in and out unless the scene before
 * or after shows the same character at the same place, so that a continuing host does not blink.
 */
export function hostOverlays(
    project: Project,
    current: readonly DrawnClip[],
    w: { startMs: number; endMs: number },
): HostOverlay[] {
    const isCurrent = new Set(current.map((r) => `${r.path}\n${r.key}`));
    const first = project.scenes[0];
    const leadIn = first && hookPlays(first.shots?.[0] ?? first) ? HOOK_CLIP_MS : 0;
    const shown = shownHosts(project);
    const out: HostOverlay[] = [];
    projectTimeline(project.scenes, leadIn).items.forEach((item, i) => {
        const host = shown[i];
        const record = hostRecord(item.scene);
        if (!host || !record?.path || !isCurrent.has(`${record.path}\n${record.key}`)) return;
        const start = Math.max(item.startMs, w.startMs);
        const end = Math.min(item.endMs, w.endMs);
        if (!(end > start)) return;
        const { box } = host.inputs;
        out.push({
            path: record.path,
            kind: "video",
            startMs: Math.round(start - w.startMs),
            durationMs: Math.round(end - start),
            sourceInMs: Math.round(start - item.startMs),
            x: box.x,
            y: box.y,
            scale: box.scale,
            opacity: 1,
            fadeMs: fadeOf(shown, i),
        });
    });
    return out;
}

/** The row of the host kind, drawing with the given figure kit. */
export function hostRow(kit: FigureKit = FIGURES): ClipKindRow<HostInputs, MouthTrack> {
    return {
        kind: "host",
        places: (project: Project) =>
            project.scenes.flatMap((scene, sceneIndex) =>
                scene.host?.on === true
                    ? [{ scene, durMs: sceneLength(scene), at: [sceneIndex, Number.MAX_SAFE_INTEGER] as const }]
                    : [],
            ),
        inputs: (project, place) => hostClipInputs(project, place.scene),
        key: hostKey,
        record: hostRecord,
        write: (scene, _, record) => ({ sceneId: scene.id, patch: { hostClip: record } }),
        mediaId: (scene) => shotMediaId(scene.id, "host"),
        keep: (scene) => [hostRecord(scene)?.path ?? ""].filter((p) => p !== ""),
        stored: (project) =>
            project.scenes.flatMap((scene) => {
                const path = hostRecord(scene)?.path;
                return path
                    ? [
                          {
                              sceneId: scene.id,
                              paths: [path],
                              clear: { sceneId: scene.id, patch: { hostClip: undefined } },
                          },
                      ]
                    : [];
            }),
        format: (inputs) => ({ width: inputs.box.w, height: inputs.box.h, clipMs: inputs.durMs, alpha: true }),
        prepare: async (deps, inputs) => {
            // Refused before the voice is read: the native side would stop at its frame limit.
            const frames = voiceFrames(inputs.durMs, inputs.fps);
            if (frames > MAX_CLIP_FRAMES) throw new Error(tooLongForHost(inputs.sceneNumber, frames, inputs.fps));
            const voice = await hostVoice(inputs, deps);
            const track = mouthTrack(inputs, voice);
            deps.logInfo?.(mouthLogLine(inputs.sceneNumber, track));
            return track;
        },
        paint: (ctx, inputs, tMs, track) => drawHostFrame(ctx, inputs, track, tMs, kit),
        // A current host clip is laid over its scene's stretch of the video.
        sources: (current, project) => ({ hostOverlays: (w) => hostOverlays(project, current, w) }),
        warning: (n) => `The host for scene ${n} could not be drawn; the scene will play without it.`,
    };
}

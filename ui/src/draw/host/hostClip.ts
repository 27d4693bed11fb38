// The host kind of drawn clip: one transparent clip per scene that shows its host, lasting the
// scene, stored on the scene and under the scene's "host" media id.
import type { DrawnClip, Project, Scene } from "../../project/document";
import { sceneLength } from "../../project/timing";
import type { ClipKindRow } from "../clips/clipKinds";
import { shotMediaId } from "../clips/streamClip";
import { drawHostFrame, FIGURES, type FigureKit } from "./drawHostFrame";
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
        sources: () => ({}),
        warning: (n) => `The host for scene ${n} could not be drawn; the scene will play without it.`,
    };
}

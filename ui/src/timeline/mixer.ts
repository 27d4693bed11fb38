// The Live preview's sound: one source per narration take, audio-layer clip, board drawing sound, sound-effect cue
// and the music, and what each frame does with a source's audio element — release it when the playhead is far away,
// hold it paused at the right place, or play it at its faded volume, seeking only when it has drifted.

import { BOARD_ROW, penSoundLevel } from "../draw/board/boardClip";
import { drawnSources } from "../draw/clips/clipKinds";
import type { Project, Scene } from "../project/document";
import { screenProject } from "../project/screenText";
import { projectTimeline, takeStartMs } from "../project/timing";
import { cuesInWindow, requestRange, soundSources, type AssembleSources, type BoardClip } from "../render/assemble";
import type { SfxCueSpec } from "../render/request";
import { SOUND_LIBRARY } from "../sound/library";
import { fadeEnvelope, fadeLength } from "./preview";

/** Elements further than this before a source's start, or after its end, are released. */
export const RELEASE_BEFORE_MS = 1500;
export const RELEASE_AFTER_MS = 4000;
/** How far a paused or a playing element may drift before it is seeked. */
export const PAUSED_DRIFT_MS = 50;
export const PLAYING_DRIFT_MS = 120;
/** A clip longer than its file by more than this loops. */
export const LOOP_SLACK_MS = 50;

export interface MixSource {
    id: string;
    path: string;
    /** Span on the timeline. */
    startMs: number;
    lengthMs: number;
    /** Where in the file the span starts. */
    sourceInMs: number;
    volume: number;
    fadeInMs: number;
    fadeOutMs: number;
    /** A looped source wraps its position within the file's length after `loopFromMs`. */
    loop: boolean;
    /** Where in the file a looped source starts again: its trimmed head (`sourceInMs`) unless given. */
    loopFromMs?: number;
    /** The file's own length, when known. */
    fileMs?: number;
    /** Faded as the export's effect track fades a cue (`cueEnvelope`) rather than as a clip. */
    cue?: boolean;
}

/**
 * The gain of a sound-effect cue `t` into its `length`, as the export's effect track mixes it: each ramp runs over up
 * to the cue's whole length, and where the fade-in and the fade-out meet they multiply.
 */
function cueEnvelope(t: number, length: number, fadeIn: number, fadeOut: number): number {
    if (!(t >= 0) || !(t <= length)) return 0;
    const fin = Math.min(Math.max(fadeIn, 0), length);
    const fout = Math.min(Math.max(fadeOut, 0), length);
    let g = 1;
    if (fout > 0 && length - t <= fout) g = (length - t) / fout;
    if (fin > 0 && t < fin) g *= t / fin;
    return g;
}

export interface ElementState {
    /** Seconds into the file. */
    currentTime: number;
    paused: boolean;
    /** The file's length in seconds, once the element knows it. */
    duration?: number;
}

export type MixAction =
    { kind: "release" } | { kind: "hold"; seekTo?: number } | { kind: "play"; volume: number; seekTo?: number };

/** Where in its file a source should be at a point of its span (kept within the span), in milliseconds. */
export function filePositionMs(src: MixSource, atMs: number, fileMs: number | undefined): number {
    const at = Math.max(0, Math.min(src.lengthMs, atMs));
    const pos = src.sourceInMs + at;
    if (!src.loop || fileMs === undefined || pos < fileMs) return pos;
    const from = src.loopFromMs ?? src.sourceInMs;
    const room = fileMs - from;
    return room > 0 ? from + ((pos - fileMs) % room) : pos;
}

/** What one frame does with a source's element at the playhead. */
export function mixStep(
    src: MixSource,
    playheadMs: number,
    playing: boolean,
    el: ElementState,
    masterVolume: number,
): MixAction {
    const at = playheadMs - src.startMs;
    if (at < -RELEASE_BEFORE_MS || at > src.lengthMs + RELEASE_AFTER_MS) return { kind: "release" };
    const elementMs = el.duration && Number.isFinite(el.duration) ? el.duration * 1000 : undefined;
    let wanted = filePositionMs(src, at, src.fileMs ?? elementMs);
    // A sound that does not loop stops at the end of its file: an element that has ended starts again from the top
    // when it is played.
    const ended = !src.loop && elementMs !== undefined && wanted >= elementMs;
    if (ended) wanted = elementMs;
    const off = Math.abs(el.currentTime * 1000 - wanted);
    const inside = at >= 0 && at < src.lengthMs && !ended;
    if (!playing || !inside) return off > PAUSED_DRIFT_MS ? { kind: "hold", seekTo: wanted / 1000 } : { kind: "hold" };
    const envelope = src.cue ? cueEnvelope : fadeEnvelope;
    const volume = src.volume * envelope(at, src.lengthMs, src.fadeInMs, src.fadeOutMs) * masterVolume;
    return off > PLAYING_DRIFT_MS ? { kind: "play", volume, seekTo: wanted / 1000 } : { kind: "play", volume };
}

/** The drawing sound is played quieter live than in the render, never above full volume. */
const LIVE_PEN_SHARE = 0.6;

type BoardClipOf = (scene: Scene) => BoardClip | undefined;
const boardClips = new WeakMap<Project, BoardClipOf>();

/**
 * The current board clips of a project as the render reads them. Kept per project object, since the Live
 * preview asks for its sources every frame and the document only changes by being replaced.
 */
function currentBoardClips(project: Project): BoardClipOf {
    let found = boardClips.get(project);
    if (!found) {
        const sources = drawnSources(screenProject(project), [BOARD_ROW]) as Pick<AssembleSources, "boardClip">;
        found = sources.boardClip ?? (() => undefined);
        boardClips.set(project, found);
    }
    return found;
}

const exportedCues = new WeakMap<Project, SfxCueSpec[]>();
const SOUND_FILE_MS = new Map(SOUND_LIBRARY.map((s) => [s.file, s.durationMs]));

/** The sound-effect cues of the whole video's render request, worked out once per project object. */
function videoCues(project: Project, window: { startMs: number; endMs: number }): SfxCueSpec[] {
    let cues = exportedCues.get(project);
    if (!cues) {
        cues = cuesInWindow(soundSources(project, SOUND_LIBRARY).cues, window);
        exportedCues.set(project, cues);
    }
    return cues;
}

/**
 * The sound-effect cues as the export mixes them, from the files of the effect library folder: at the effect volume
 * times the cue's gain, each with its fade-out at its end (faded as the effect track fades it); ambience beds loop over their whole file, as in the
 * export, with their fade-in too.
 */
function cueSources(project: Project, sfxDir: string, window: { startMs: number; endMs: number }): MixSource[] {
    const volume =
        typeof project.sfx?.volume === "number" && Number.isFinite(project.sfx.volume) ? project.sfx.volume : 0;
    if (!(volume > 0)) return [];
    const folder = sfxDir.replace(/[\\/]+$/, "");
    return videoCues(project, window).map((cue, i): MixSource => {
        const fileMs = SOUND_FILE_MS.get(cue.file);
        const looped = cue.looped === true;
        return {
            id: `sfx:${i}`,
            path: `${folder}/${cue.file}`,
            startMs: window.startMs + cue.startMs,
            lengthMs:
                looped || fileMs === undefined ? cue.durationMs : Math.min(cue.durationMs, fileMs - cue.sourceInMs),
            sourceInMs: cue.sourceInMs,
            volume: volume * cue.gain,
            fadeInMs: looped ? (cue.fadeInMs ?? 0) : 0,
            fadeOutMs: cue.fadeOutMs,
            loop: looped,
            cue: true,
            ...(looped ? { loopFromMs: 0 } : {}),
            ...(fileMs !== undefined ? { fileMs } : {}),
        };
    });
}

/**
 * The sound sources of the Live preview: narration takes, the drawing sounds of current board clips, unmuted
 * audio-layer clips, the music and, once the effect library folder is known, the sound-effect cues.
 */
export function mixSources(
    project: Project,
    sfxDir?: string,
    boardClip: BoardClipOf = currentBoardClips(project),
): MixSource[] {
    const { leadInMs, window } = requestRange(project);
    const endMs = window.endMs;
    const out: MixSource[] = [];
    const penVolume = Math.min(1, penSoundLevel(project) * LIVE_PEN_SHARE);
    for (const item of projectTimeline(project.scenes, leadInMs).items) {
        const pen = penVolume > 0 && item.scene.board?.on ? boardClip(item.scene)?.sound : undefined;
        if (pen && pen.trim() !== "")
            out.push({
                id: `pen:${item.scene.id}`,
                path: pen,
                startMs: item.startMs,
                lengthMs: item.durationMs,
                sourceInMs: 0,
                volume: penVolume,
                fadeInMs: 0,
                fadeOutMs: 0,
                loop: false,
            });
        const take = item.scene.audio;
        if (!take || take.path.trim() === "") continue;
        const volume = typeof item.scene.audioVolume === "number" ? item.scene.audioVolume : 1;
        out.push({
            id: `narration:${item.scene.id}`,
            path: take.path,
            startMs: item.startMs,
            lengthMs: Math.min(item.durationMs, take.durationMs),
            sourceInMs: takeStartMs(project, take),
            volume,
            fadeInMs: 0,
            fadeOutMs: 0,
            loop: false,
        });
    }
    for (const track of project.tracks) {
        if (track.kind !== "audio" || track.muted) continue;
        for (const clip of track.clips) {
            if (!clip.path || clip.path.trim() === "" || !(clip.volume > 0) || clip.startMs >= endMs) continue;
            const lengthMs = Math.min(clip.durationMs, endMs - clip.startMs);
            const fileMs = typeof clip.sourceMs === "number" && clip.sourceMs > 0 ? clip.sourceMs : undefined;
            out.push({
                id: `clip:${clip.id}`,
                path: clip.path,
                startMs: clip.startMs,
                lengthMs,
                sourceInMs: clip.sourceInMs,
                volume: clip.volume,
                fadeInMs: clip.fadeMs,
                fadeOutMs: clip.fadeMs,
                loop: fileMs !== undefined && clip.durationMs > fileMs - clip.sourceInMs + LOOP_SLACK_MS,
                fileMs,
            });
        }
    }
    const music = project.music;
    if (music.enabled && music.path.trim() !== "" && music.volume > 0 && endMs > leadInMs) {
        const lengthMs = endMs - leadInMs;
        const fade = fadeLength(lengthMs);
        out.push({
            id: "music",
            path: music.path,
            startMs: leadInMs,
            lengthMs,
            sourceInMs: 0,
            volume: music.volume,
            fadeInMs: fade,
            fadeOutMs: fade,
            loop: true,
        });
    }
    if (sfxDir && sfxDir.trim() !== "") out.push(...cueSources(project, sfxDir, window));
    return out;
}

/** The playhead after a step of the play clock: it stops at the end. */
export function advancePlayhead(playheadMs: number, elapsedMs: number, endMs: number): { at: number; ended: boolean } {
    const at = playheadMs + Math.max(0, elapsedMs);
    return at >= endMs ? { at: endMs, ended: true } : { at, ended: false };
}

/** Where playing starts: from the end it starts again at 0. */
export function playFrom(playheadMs: number, endMs: number): number {
    return playheadMs >= endMs ? 0 : playheadMs;
}

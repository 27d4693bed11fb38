// The music's beat for cutting to it: the music file is made readable, the native side reads the loudness of every hop
// of it (mixed to mono at 22,050 Hz) over the length the video plays it, and the page analyses and tracks that; the
// result is kept on the project under the file's path so that it is found only once. The page never holds the music's
// samples: a six-hour mix costs no more than the video's own length.

import type { Project } from "../project/document";
import { projectTimeline } from "../project/timing";
import type { MusicBeats } from "../plan/editorCuts";
import { analyseHops, trackBeats, type HopEnergies } from "./beat";

export const BEAT_NOT_FOUND = "The music's beat could not be found; cuts are left where the words put them.";

/** Read past the video's end, so that a cut near the end still finds the beat after it. */
export const BEAT_MARGIN_MS = 10_000;

export interface MusicBeatDeps {
    /** Beats are found only in the desktop app, where the music file can be read. */
    inWindow: () => boolean;
    /** Makes the music file readable; answers the path to read it from. */
    allowMusicFile: (path: string) => Promise<string>;
    /** The loudness of every hop of the file's first `maxMs`, read by the native side. */
    envelope: (path: string, maxMs: number) => Promise<HopEnergies>;
    warn: (text: string) => void;
}

/** Tempo, confidence and beats from the loudness of every hop, in the form kept on the project. */
export function musicBeatsOf(key: string, energies: HopEnergies): MusicBeats {
    const analysis = analyseHops(energies);
    const track = trackBeats(analysis);
    return {
        key,
        bpm: Math.round(track.bpm * 10) / 10,
        confidence: Math.round(analysis.confidence * 1000) / 1000,
        beats: track.beats.map(Math.round),
        durationMs: Math.round(analysis.durationMs),
    };
}

/** How long the video plays its music: every scene, after the opening hook's lead-in. */
function musicPlaysMs(project: Project): number {
    return projectTimeline(project.scenes).totalMs;
}

/**
 * Whether a stored analysis serves a video that plays `playsMs` of the music: a failed one always does (the file is
 * not tried again); another when it reaches that far. One that stops short is either the whole of a short track or
 * the head of a long one read for a shorter video, so it is read again (at most the video's length).
 */
function stillServes(stored: MusicBeats, playsMs: number): boolean {
    const failed = stored.bpm === 0 && stored.durationMs === 0 && stored.beats.length === 0;
    return failed || stored.durationMs >= playsMs;
}

/**
 * The beat of the project's music: none when music is off, has no file or the page is not in the desktop app; the
 * stored analysis when it is of the same file and covers the video; else a new one of the music the video plays. A
 * failure warns and answers an empty record, so that the same file is not tried again.
 */
export async function findMusicBeat(project: Project, deps: MusicBeatDeps): Promise<MusicBeats | undefined> {
    const music = project.music;
    const path = music?.enabled ? music.path.trim() : "";
    if (!path || !deps.inWindow()) return undefined;
    const playsMs = musicPlaysMs(project);
    const stored = (project as Project & { musicBeats?: MusicBeats }).musicBeats;
    if (stored && stored.key === music.path && stillServes(stored, playsMs)) return stored;
    try {
        const readable = await deps.allowMusicFile(music.path);
        const energies = await deps.envelope(readable, playsMs + BEAT_MARGIN_MS);
        if (energies.samples === 0) throw new Error("no samples");
        return musicBeatsOf(music.path, energies);
    } catch {
        deps.warn(BEAT_NOT_FOUND);
        return { key: music.path, bpm: 0, confidence: 0, beats: [], durationMs: 0 };
    }
}

// The open project's layer tracks and their clips: adding, ordering and editing tracks, and placing clips so that
// clips of one track never overlap.

import { newTrack, type Clip, type Track, type TrackKind } from "../../project/document";
import { fitClip, nearestFreeStart } from "../../timeline/trackPlacement";
import { merge, type SliceContext } from "./context";

export interface TracksSlice {
    addTrack(kind: TrackKind, name?: string): string | undefined;
    removeTrack(id: string): void;
    patchTrack(id: string, fields: Partial<Track>): void;
    moveTrack(id: string, step: number): void;
    addClip(trackId: string, clip: Clip): void;
    updateClip(trackId: string, clipId: string, fields: Partial<Clip>): void;
    removeClip(trackId: string, clipId: string): void;
    moveClipToTrack(fromId: string, toId: string, clipId: string, startMs: number): void;
}

export function createTracksSlice({ set, get, clock, edit }: SliceContext): TracksSlice {
    const editTrack = (id: string, fn: (t: Track) => Track) =>
        edit((p) => ({ ...p, tracks: p.tracks.map((t) => (t.id === id ? fn(t) : t)) }));

    return {
        addTrack: (kind, name) => {
            const p = get().project;
            if (!p) return undefined;
            const track = newTrack(kind, p.tracks, clock);
            if (name && name.trim()) track.name = name;
            set({ project: { ...p, tracks: [...p.tracks, track] } });
            return track.id;
        },

        removeTrack: (id) => edit((p) => ({ ...p, tracks: p.tracks.filter((t) => t.id !== id) })),

        patchTrack: (id, fields) => editTrack(id, (t) => merge(t, fields)),

        moveTrack: (id, step) =>
            edit((p) => {
                const i = p.tracks.findIndex((t) => t.id === id);
                const j = i + step;
                if (i < 0 || j < 0 || j >= p.tracks.length || step === 0) return p;
                const tracks = [...p.tracks];
                [tracks[i], tracks[j]] = [tracks[j]!, tracks[i]!];
                return { ...p, tracks };
            }),

        addClip: (trackId, clip) =>
            editTrack(trackId, (t) => {
                const startMs = nearestFreeStart(t.clips, clip.durationMs, clip.startMs);
                return { ...t, clips: [...t.clips, { ...clip, startMs }].sort((a, b) => a.startMs - b.startMs) };
            }),

        updateClip: (trackId, clipId, fields) =>
            editTrack(trackId, (t) => {
                const clip = t.clips.find((c) => c.id === clipId);
                if (!clip) return t;
                const fitted = fitClip(t.clips, merge(clip, fields));
                return {
                    ...t,
                    clips: t.clips.map((c) => (c.id === clipId ? fitted : c)).sort((a, b) => a.startMs - b.startMs),
                };
            }),

        removeClip: (trackId, clipId) =>
            editTrack(trackId, (t) => ({ ...t, clips: t.clips.filter((c) => c.id !== clipId) })),

        moveClipToTrack: (fromId, toId, clipId, startMs) =>
            edit((p) => {
                const from = p.tracks.find((t) => t.id === fromId);
                const to = p.tracks.find((t) => t.id === toId);
                const clip = from?.clips.find((c) => c.id === clipId);
                if (!from || !to || !clip || from.kind !== to.kind) return p;
                const others = to.clips.filter((c) => c.id !== clipId);
                const moved = { ...clip, startMs: nearestFreeStart(others, clip.durationMs, startMs) };
                return {
                    ...p,
                    tracks: p.tracks.map((t) => {
                        if (t.id === toId)
                            return { ...t, clips: [...others, moved].sort((a, b) => a.startMs - b.startMs) };
                        if (t.id === fromId) return { ...t, clips: t.clips.filter((c) => c.id !== clipId) };
                        return t;
                    }),
                };
            }),
    };
}

// The Timeline stage's playback state shared by the preview, the transport and the lanes: the playhead, play or
// pause, the preview volume, the scene a single-scene preview renders, and the message of the bar above the
// preview. It lives while the stage is open; nothing of it is saved.

import { createStore } from "zustand/vanilla";

export interface PlaybackState {
    playheadMs: number;
    playing: boolean;
    /** The preview's master volume, 0..1; the export is not affected. */
    volume: number;
    muted: boolean;
    /** The selected scene (index). */
    sceneIndex: number;
    /** A refusal or failure shown in the dismissible bar above the preview. */
    message?: string;
    /** A rendered proxy moves the playhead while it plays; otherwise the play clock does. */
    videoDriven: boolean;
    /** A preview render asked for from elsewhere on the stage (a double-click on a scene): its scene or null. */
    previewRequest?: { sceneIndex: number | null };
    seek(ms: number): void;
    setPlaying(playing: boolean): void;
    setVolume(volume: number): void;
    setMuted(muted: boolean): void;
    selectScene(index: number): void;
    notify(message: string): void;
    dismiss(): void;
    setVideoDriven(driven: boolean): void;
    /** Asks the preview to render one scene (its index) or the whole video (null). */
    requestPreview(sceneIndex: number | null): void;
    reset(): void;
}

const initial = {
    playheadMs: 0,
    playing: false,
    volume: 1,
    muted: false,
    sceneIndex: 0,
    message: undefined,
    videoDriven: false,
};

export const playbackStore = createStore<PlaybackState>()((set) => ({
    ...initial,
    seek: (ms) => set({ playheadMs: Math.max(0, Number.isFinite(ms) ? ms : 0) }),
    setPlaying: (playing) => set({ playing }),
    setVolume: (volume) => set({ volume: Math.max(0, Math.min(1, volume)) }),
    setMuted: (muted) => set({ muted }),
    selectScene: (sceneIndex) => set({ sceneIndex: Math.max(0, Math.floor(sceneIndex)) }),
    notify: (message) => set({ message }),
    dismiss: () => set({ message: undefined }),
    setVideoDriven: (videoDriven) => set({ videoDriven }),
    requestPreview: (sceneIndex) => set({ previewRequest: { sceneIndex } }),
    reset: () => set({ ...initial }),
}));

/**
 * While the preview plays, the scene under the playhead becomes the preview's scene, so that "Preview scene {n}" names
 * the scene being played; paused, the scene stays the one chosen last. Answers the function that stops following.
 */
export function followPlayedScene(sceneAt: (ms: number) => number): () => void {
    return playbackStore.subscribe((now) => {
        if (!now.playing) return;
        const played = sceneAt(now.playheadMs);
        if (played >= 0 && played !== now.sceneIndex) now.selectScene(played);
    });
}

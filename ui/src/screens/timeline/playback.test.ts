import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Project, type Scene } from "../../project/document";
import { sceneIndexAt } from "./mediaDrop";
import { followPlayedScene, playbackStore } from "./playback";

/** Three scenes of 2000, 2500 and 1600 ms. */
function project(): Project {
    const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
    p.scenes = [2000, 2500, 1600].map((ms, i): Scene => ({
        id: `scene_${i + 1}`,
        index: i,
        narration: "A line.",
        visualPrompt: "",
        audio: { path: `/media/a${i + 1}.wav`, durationMs: ms },
    }));
    return p;
}

const stops: (() => void)[] = [];
afterEach(() => {
    stops.splice(0).forEach((stop) => stop());
    playbackStore.getState().reset();
});

describe("the scene being played", () => {
    it("becomes the preview's scene as the playhead plays through the video, and stays where the playing stopped", () => {
        const p = project();
        stops.push(followPlayedScene((ms) => sceneIndexAt(p, ms)));
        const store = playbackStore.getState();
        store.setPlaying(true);
        const seen = [0, 1500, 2100, 4400, 4600, 6000].map((ms) => {
            playbackStore.getState().seek(ms);
            return playbackStore.getState().sceneIndex + 1;
        });
        expect(seen).toEqual([1, 1, 2, 2, 3, 3]);
        playbackStore.getState().setPlaying(false);
        expect(playbackStore.getState().sceneIndex).toBe(2);
    });

    it("leaves the scene the user chose while paused, wherever the playhead stands", () => {
        const p = project();
        stops.push(followPlayedScene((ms) => sceneIndexAt(p, ms)));
        playbackStore.getState().seek(5000);
        playbackStore.getState().selectScene(0);
        playbackStore.getState().seek(4800);
        expect(playbackStore.getState().sceneIndex).toBe(0);
    });
});

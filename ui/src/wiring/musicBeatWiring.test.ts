import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Scene } from "../project/document";
import { BEAT_MARGIN_MS, findMusicBeat } from "../timeline/musicBeat";
import { closePage, fakePage } from "./page.fixture";
import { windowMusicBeatDeps } from "./musicBeatWiring";

afterEach(closePage);

/** Single-precision numbers as the native side sends them: their little-endian bytes in Base64. */
const base64Floats = (values: Float32Array) => btoa(String.fromCharCode(...new Uint8Array(values.buffer)));

/** The loudness of `seconds` of silence, as `audio_envelope` answers it. */
function silentEnvelope(seconds: number) {
    const hops = Math.floor((seconds * 22050) / 256);
    const floor = base64Floats(new Float32Array(hops).fill(Math.log(1e-10)));
    return {
        rate: 22050,
        hop: 256,
        samples: seconds * 22050,
        low: floor,
        diff: floor,
        rms: base64Floats(new Float32Array(hops)),
    };
}

describe("the music's beat in the window (fault: without its limit, the native side read up to six hours of music)", () => {
    it("asks the native side for the loudness of only what the video plays of the music", async () => {
        const page = fakePage({
            allow_music_file: (args) => args.path,
            audio_envelope: () => silentEnvelope(5),
        });
        const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.25 });
        p.music = { ...p.music, enabled: true, path: "/m/six-hours.wav" };
        p.scenes = [45_000, 15_000].map(
            (durationMs, i) => ({ id: `s${i}`, index: i, durationMs, narration: "", visualPrompt: "" }) as Scene,
        );
        const beats = await findMusicBeat(p, windowMusicBeatDeps());
        expect(page.args("audio_envelope")).toEqual([{ path: "/m/six-hours.wav", maxMs: 60_000 + BEAT_MARGIN_MS }]);
        expect(beats).toMatchObject({ key: "/m/six-hours.wav", bpm: 0, beats: [], durationMs: 5000 });
    });
});

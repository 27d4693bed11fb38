import { describe, expect, it } from "vitest";
import { hostVoice, VOICE_SILENT, VOICE_UNREAD, voiceFrames, voiceFromWords, type VoiceInputs } from "./hostVoice";
import { mouthTrack } from "./mouthTrack";

const WORDS = [
    { word: "Hello", startMs: 100, endMs: 500 },
    { word: "world", startMs: 600, endMs: 1000 },
];
const inputs = (over: Partial<VoiceInputs> = {}): VoiceInputs => ({
    durMs: 1000,
    fps: 30,
    audio: { path: "/voice/s1.mp3", sourceInMs: 1234.6, durationMs: 5000 },
    words: WORDS,
    ...over,
});

/** A fake of the native voice reader: records its calls and answers as told. */
function fakeReader(answer: () => unknown) {
    const calls: unknown[][] = [];
    const warnings: string[] = [];
    return {
        calls,
        warnings,
        deps: {
            avatarVoice: async (...args: unknown[]) => {
                calls.push(args);
                return answer();
            },
            warn: (m: string) => void warnings.push(m),
        },
    };
}

describe("hostVoice", () => {
    it("reads the scene's span of the narration, cut or padded to the clip's frames", async () => {
        const frames = voiceFrames(1000, 30);
        expect(frames).toBe(31);
        const reader = fakeReader(() => ({
            rms: Array.from({ length: 40 }, () => 0.25),
            bright: [0.5, 0.5],
            visemes: "XDD",
        }));
        const voice = await hostVoice(inputs(), reader.deps);
        // The span: the source position rounded, the scene's length when the audio runs longer.
        expect(reader.calls).toEqual([["/voice/s1.mp3", 1235, 1000, 30]]);
        expect([voice.rms.length, voice.rms[30], voice.bright.length, voice.bright[2]]).toEqual([31, 0.25, 31, 0]);
        expect(voice.visemes).toBe("XDD");
        expect(reader.warnings).toEqual([]);
    });

    it.each([
        ["reads as silence", () => ({ rms: [0, 0.00005, 0], bright: [0, 0, 0], visemes: "XXX" }), VOICE_SILENT],
        [
            "fails",
            () => {
                throw new Error("ffmpeg could not decode the file");
            },
            VOICE_UNREAD,
        ],
        ["answers something that is not a voice", () => ({ rms: ["loud"], bright: [] }), VOICE_UNREAD],
    ])("follows the words, with a warning, when the voice %s", async (_, answer, warning) => {
        const reader = fakeReader(answer);
        const voice = await hostVoice(inputs(), reader.deps);
        expect(reader.warnings).toEqual([warning]);
        expect(voice).toEqual(voiceFromWords(WORDS, 31, 30));
        expect(mouthTrack({ fps: 30, words: WORDS }, voice).talking).toBeGreaterThan(10);
    });

    it.each([
        ["no audio", { audio: undefined }, true],
        ["no voice reader (outside the desktop application)", {}, false],
    ])("follows the words without a warning with %s", async (_, over, withReader) => {
        const reader = fakeReader(() => ({ rms: [0.3], bright: [0.3] }));
        const voice = await hostVoice(inputs(over), withReader ? reader.deps : {});
        expect(voice).toEqual(voiceFromWords(WORDS, 31, 30));
        expect([reader.calls.length, reader.warnings]).toEqual([0, []]);
    });

    it("keeps the mouth closed with neither audio nor words", async () => {
        const voice = await hostVoice(inputs({ audio: undefined, words: [] }), {});
        const track = mouthTrack({ fps: 30, words: [] }, voice);
        expect(track.shapes).toBe("X".repeat(31));
        expect(track.talking).toBe(0);
    });

    it("keeps a silent voice without words as it is, without a warning", async () => {
        const reader = fakeReader(() => ({ rms: [0, 0], bright: [0, 0], visemes: "XX" }));
        const voice = await hostVoice(inputs({ words: [] }), reader.deps);
        expect([voice.visemes, reader.warnings]).toEqual(["XX", []]);
        expect(mouthTrack({ fps: 30, words: [] }, voice).talking).toBe(0);
    });
});

describe("voiceFromWords", () => {
    it("rises and falls once per vowel run, bright on i and e, dark on o and u", () => {
        // "Éole" at 10 fps over 600 ms: the runs "eo" and "e" (accents dropped), 300 ms each.
        const voice = voiceFromWords([{ word: "Éole", startMs: 0, endMs: 600 }], 8, 10);
        const rms = [...voice.rms].map((v) => Number(v.toFixed(3)));
        const s = (p: number) => Number(Math.fround(0.02 + 0.12 * Math.sin(Math.PI * p)).toFixed(3));
        expect(rms).toEqual([s(0), s(1 / 3), s(2 / 3), s(0), s(1 / 3), s(2 / 3), 0, 0]);
        expect([...voice.bright]).toEqual([0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0, 0]);
        const dark = voiceFromWords([{ word: "who", startMs: 0, endMs: 200 }], 2, 10);
        const plain = voiceFromWords([{ word: "cat", startMs: 0, endMs: 200 }], 2, 10);
        expect([dark.bright[0], plain.bright[0]]).toEqual([Math.fround(0.15), Math.fround(0.45)]);
    });
});

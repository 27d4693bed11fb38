import { describe, expect, it } from "vitest";
import { voiceFromWords } from "./hostVoice";
import { mouthLogLine, mouthTrack, smoothVisemes, soundShape, type HostVoiceData } from "./mouthTrack";

const rep = (letter: string, n: number) => letter.repeat(n);
const levels = (open: Float32Array) => [...open].map((v) => Math.round(v * 3)).join("");
const flat = (n: number, rms: number, bright = 0.5): HostVoiceData => ({
    rms: new Float32Array(n).fill(rms),
    bright: new Float32Array(n).fill(bright),
});
const word = (w: string, startMs: number, endMs: number) => ({ word: w, startMs, endMs });

describe("smoothVisemes", () => {
    // At 100 fps a talking run needs 7 frames, a rest under 12 frames is bridged and one up to 35 relaxes.
    it.each([
        ["a flicker joins the run before it", rep("D", 20) + rep("B", 3) + rep("D", 20), rep("D", 43)],
        [
            "a short C after a rest joins the D after it as D",
            rep("X", 20) + rep("C", 3) + rep("D", 20),
            rep("X", 20) + rep("D", 23),
        ],
        [
            "a short rest takes the shape before it, then D to B passes through C",
            rep("D", 20) + rep("X", 10) + rep("B", 20),
            rep("D", 28) + rep("C", 5) + rep("B", 17),
        ],
        [
            "a middling rest relaxes past the next shape (D, C, then B)",
            rep("D", 20) + rep("X", 20) + rep("C", 20),
            rep("D", 18) + rep("C", 5) + rep("B", 17) + rep("C", 20),
        ],
        [
            "a rest that cannot relax to anything but the next shape stays closed",
            rep("B", 20) + rep("X", 20) + rep("B", 20),
            rep("B", 20) + rep("X", 20) + rep("B", 20),
        ],
        [
            "a long rest stays, with C late at its start after a D",
            rep("D", 20) + rep("X", 40) + rep("D", 20),
            rep("D", 20) + rep("C", 8) + rep("X", 32) + rep("D", 20),
        ],
        ["letters the network does not have count as X", "??" + rep("D", 10), "XX" + rep("D", 10)],
    ])("%s", (_, letters, smoothed) => {
        expect(smoothVisemes(letters, 100)).toBe(smoothed);
    });

    it("at 30 fps bridges a one-frame flicker and leaves two-frame runs", () => {
        expect(smoothVisemes("DDDDDBDDDDD", 30)).toBe("DDDDDDDDDDD");
        expect(smoothVisemes("XXXXXBBXXXX", 30)).toBe("XXXXXBBXXXX");
    });
});

describe("mouthTrack from the sound", () => {
    it("keeps the mouth closed in silence without words", () => {
        const track = mouthTrack({ fps: 30, words: [] }, flat(90, 0));
        expect(track.shapes).toBe(rep("X", 90));
        expect([track.talking, track.source, track.heard]).toEqual([0, "sound", null]);
        expect(track.stress.every((v) => v === 0)).toBe(true);
    });

    it("opens on each syllable, one frame ahead, and stresses loud beats at most every 0.7 s", () => {
        // Four syllables of 6 frames, 20 frames apart (0.67 s).
        const voice = flat(80, 0);
        for (let i = 0; i < 80; i++) if (i % 20 >= 2 && i % 20 < 8) voice.rms[i] = 0.1;
        const track = mouthTrack({ fps: 30 }, voice);
        expect(levels(track.open)).toBe(rep("01233332211100000000", 4));
        expect(track.shapes.slice(0, 20)).toBe("XBCDDDDCCBBBXXXXXXXX");
        const stressed = [...track.stress.keys()].filter((i) => track.stress[i] === 1);
        expect(stressed).toEqual([7, 47]);
        // The stress fades to nothing within 0.3 s and a little more.
        expect(track.stress[7 + 9]!).toBeCloseTo(0.05, 5);
        expect(track.stress[7 + 12]).toBe(0);
    });

    it("closes the mouth just before each word when the voice runs on", () => {
        const words = [word("one", 0, 480), word("two", 500, 980), word("three", 1000, 1900)];
        const track = mouthTrack({ fps: 30, words }, flat(60, 0.1));
        // Frames 15 and 30 start the second and third words: the two frames before each close, and the
        // mouth waits a moment before it turns back to opening.
        expect(levels(track.open).slice(10, 34)).toBe("331000123333333331000123");
        expect(mouthTrack({ fps: 30 }, flat(60, 0.1)).shapes).toBe("BC" + rep("D", 58));
    });

    it("spreads the lips on bright vowels and rounds them on dark ones, word by word", () => {
        const words = [word("see", 0, 400), word("who", 500, 900), word("cat", 1000, 1400), word("feet", 1500, 1900)];
        const track = mouthTrack({ fps: 30, words }, voiceFromWords(words, 61, 30));
        expect(track.shapes).toBe("ICCCCCCCCCCCXXXFEEEEEEEEEEEXXXBCCDDDDDDDCCXXXICCCCCCCCCCCIXXX");
    });

    it.each([
        [0, 0, "X"],
        [0.34, -1, "F"],
        [0.67, -1, "E"],
        [0.34, 1, "I"],
        [1, 1, "C"],
        [0.34, 0, "B"],
        [0.67, 0, "C"],
        [1, 0, "D"],
    ])("open %d, wide %d draws %s", (open, wide, shape) => {
        expect(soundShape(open, wide)).toBe(shape);
    });
});

describe("mouthTrack with the network's shapes", () => {
    // A voice that is loud for frames 5 to 24: the sound finds about 20 open frames.
    const loud = () => {
        const voice = flat(40, 0);
        for (let i = 5; i < 25; i++) voice.rms[i] = 0.1;
        return voice;
    };

    it("follows the network, padded with rests, with the stress of the sound", () => {
        const voice = { ...loud(), visemes: rep("X", 5) + rep("D", 10) + rep("E", 10) };
        const track = mouthTrack({ fps: 30 }, voice);
        expect(track.source).toBe("model");
        expect(track.shapes).toBe(rep("X", 5) + rep("D", 10) + rep("E", 10) + rep("X", 15));
        expect([track.open[6], track.wide[6], track.open[20], track.wide[20]]).toEqual([1, 0, Math.fround(0.67), -1]);
        expect(track.stress).toEqual(mouthTrack({ fps: 30 }, loud()).stress);
        expect([track.talking, track.heard]).toEqual([20, 20]);
    });

    it.each([
        ["hears nothing", rep("X", 40), "sound"],
        ["hears too little (3 of about 20)", rep("X", 10) + "BBB" + rep("A", 27), "sound"],
        ["hears a fifth as much", rep("X", 10) + rep("B", 5) + rep("X", 25), "model"],
    ])("uses the sound when the network %s while the voice is loud", (_, visemes, source) => {
        expect(mouthTrack({ fps: 30 }, { ...loud(), visemes }).source).toBe(source);
    });

    it("trusts a network that hears nothing in a quiet voice", () => {
        const voice = { ...flat(40, 0), visemes: rep("X", 40) };
        expect(mouthTrack({ fps: 30 }, voice)).toMatchObject({ source: "model", talking: 0, heard: 0 });
    });
});

describe("mouthLogLine", () => {
    it("names the source, the talking frames and what the network heard", () => {
        const voice = { ...flat(10, 0), visemes: "XXDDDDDDDX" };
        expect(mouthLogLine(3, mouthTrack({ fps: 30 }, voice))).toBe(
            "host scene 3: model shapes, 7 of 10 frames talking; model heard 7",
        );
        expect(mouthLogLine(1, mouthTrack({ fps: 30 }, flat(10, 0)))).toBe(
            "host scene 1: sound shapes, 0 of 10 frames talking; model heard nothing (no voice read)",
        );
    });
});

// Times (in processor time) the music beat analysis of a four-minute track on one core: the analysis and the beat
// tracking together (target 300 ms). Prints one line per measurement and fails when the median is over its target.
import { it } from "vitest";
import { time as timeRuns, quick } from "../cpuTime";

const time = (fn: () => void) => timeRuns(fn, 7);
import { trackBeats } from "../../ui/src/timeline/beat";
import { analyseBeat } from "../../ui/src/timeline/beat.fixture";

const RATE = 22050;

/** Four minutes at 128 bpm: a kick on every beat, a hat between, a bass line and a little noise. */
function fourMinuteTrack(): Float32Array {
    const out = new Float32Array(240 * RATE);
    let seed = 11;
    const noise = () => {
        seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
        return seed / 4294967296 - 0.5;
    };
    const beat = 60 / 128;
    for (let i = 0; i < out.length; i++) {
        const t = i / RATE;
        const inBeat = t % beat;
        const inHalf = (t + beat / 2) % beat;
        out[i] =
            0.6 * Math.sin(2 * Math.PI * 60 * inBeat) * Math.exp(-inBeat * 25) +
            0.2 * noise() * Math.exp(-inHalf * 80) +
            0.15 * Math.sin(2 * Math.PI * 110 * t) +
            0.01 * noise();
    }
    return out;
}



it("finds the beat of a four-minute track within its target", () => {
    const samples = fourMinuteTrack();
    const analysis = analyseBeat(samples, RATE);
    const track = trackBeats(analysis);
    const ms = time(() => trackBeats(analyseBeat(samples, RATE)));
    console.log(`# 240 s at ${RATE} Hz: ${analysis.bpm} bpm, confidence ${analysis.confidence.toFixed(3)}, ${track.beats.length} beats`);
    console.log(`analyseBeat + trackBeats: ${ms.toFixed(1)} ms (target 300 ms)`);
    if (!quick && ms > 300) throw new Error("over target");
});

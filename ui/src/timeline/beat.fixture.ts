// The beat analysis of plain samples, for tests and benchmarks: the loudness of every hop computed in the page exactly
// as the native side computes it from a file (`audio_envelope`), then the page's own analysis.

import { analyseHops, HOP, type BeatAnalysis, type HopEnergies } from "./beat";

/** The loudness of every whole hop of 256 mono samples; the low-pass and the difference run on across hops. */
export function hopEnergies(samples: ArrayLike<number>, rate: number): HopEnergies {
    const hops = Math.floor(samples.length / HOP);
    const low = new Float32Array(hops);
    const diff = new Float32Array(hops);
    const rms = new Float32Array(hops);
    const a = 1 - Math.exp((-2 * Math.PI * 150) / rate);
    let y = 0;
    let prev = 0;
    for (let h = 0; h < hops; h++) {
        let lo = 0;
        let df = 0;
        let sq = 0;
        for (let i = h * HOP, end = i + HOP; i < end; i++) {
            const x = samples[i]!;
            y += a * (x - y);
            lo += y * y;
            const d = x - prev;
            df += d * d;
            sq += x * x;
            prev = x;
        }
        low[h] = Math.log(1e-10 + lo / HOP);
        diff[h] = Math.log(1e-10 + df / HOP);
        rms[h] = Math.sqrt(sq / HOP);
    }
    return { rate, samples: samples.length, low, diff, rms };
}

/** Tempo and onset envelopes of mono samples. */
export function analyseBeat(samples: ArrayLike<number>, rate: number): BeatAnalysis {
    return analyseHops(hopEnergies(samples, rate));
}

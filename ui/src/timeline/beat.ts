// The music's tempo and beats, found from the loudness of every hop of 256 samples (read from the file by the native
// side, so that the page never holds the samples): an onset envelope per hop, the tempo from the envelope's
// autocorrelation, beats tracked along it by dynamic programming, the downbeat and the loudness of every
// bar; then the beat grid for cutting pictures to the music, the nearest beat, the drops, and a tempo from taps.

import { LIMITS } from "../project/limits";

export interface BeatAnalysis {
    /** The tempo; 0 when nothing in the sound repeats (silence, a constant level). */
    bpm: number;
    confidence: number;
    hopMs: number;
    /** Onset strength per hop (relative to its running mean, in units of its RMS). */
    env: Float32Array;
    /** Onset strength of the low band per hop, scaled likewise. */
    low: Float32Array;
    /** RMS of the signal per hop. */
    rms: Float32Array;
    durationMs: number;
}

export interface BeatTrack {
    bpm: number;
    /** Beat times in ms. */
    beats: number[];
    /** Index in `beats` of the first beat of a bar. */
    downbeat: number;
    /** Loudness of each bar from the downbeat, 0..1 against the loud bars of the track. */
    barEnergy: number[];
}

export const HOP = 256;

/** The fastest tempo a beat grid is laid at: beats closer than the music's beats are ever found make no grid. */
const MAX_BPM = 60000 / LIMITS.musicBeatGapMs;
const clamp01 = (x: number): number => (x <= 0 ? 0 : x >= 1 ? 1 : x);
const lagOf = (bpm: number, hopMs: number): number => 60000 / (bpm * hopMs);
const round1 = (x: number): number => Math.round(x * 10) / 10;

/** Each value minus the mean of the values within 200 ms either side (at least 0), then divided by the result's RMS. */
function relative(values: Float32Array, window: number): Float32Array {
    const n = values.length;
    const prefix = new Float64Array(n + 1);
    for (let i = 0; i < n; i++) prefix[i + 1] = prefix[i]! + values[i]!;
    const half = Math.max(1, Math.floor(window / 2));
    const out = new Float32Array(n);
    let sq = 0;
    for (let i = 0; i < n; i++) {
        const a = Math.max(0, i - half);
        const b = Math.min(n, i + half + 1);
        const v = Math.max(0, values[i]! - (prefix[b]! - prefix[a]!) / (b - a));
        out[i] = v;
        sq += v * v;
    }
    const rms = Math.sqrt(sq / Math.max(1, n));
    if (rms > 0) for (let i = 0; i < n; i++) out[i] = out[i]! / rms;
    return out;
}

function gaussianSmooth(values: Float32Array, sigma: number): Float32Array {
    const radius = Math.ceil(3 * sigma);
    const kernel: number[] = [];
    let total = 0;
    for (let k = -radius; k <= radius; k++) {
        const w = Math.exp((-0.5 * k * k) / (sigma * sigma));
        kernel.push(w);
        total += w;
    }
    const n = values.length;
    const out = new Float32Array(n);
    for (let i = 0; i < n; i++) {
        let s = 0;
        for (let k = -radius; k <= radius; k++) {
            const j = i + k;
            if (j >= 0 && j < n) s += values[j]! * kernel[k + radius]!;
        }
        out[i] = s / total;
    }
    return out;
}

function autocorrelation(x: Float32Array, maxLag: number): Float64Array {
    const n = x.length;
    const ac = new Float64Array(maxLag + 1);
    for (let lag = 0; lag <= maxLag && lag < n; lag++) {
        let s = 0;
        for (let i = 0; i + lag < n; i++) s += x[i]! * x[i + lag]!;
        ac[lag] = s / (n - lag);
    }
    return ac;
}

/**
 * The loudness of mono samples per hop of 256, as the native side reads it from a file (`audio_envelope`): the log
 * energy after a one-pole low-pass at 150 Hz, the log energy of the first difference, and the RMS.
 */
export interface HopEnergies {
    rate: number;
    /** Mono samples read (the last partial hop included). */
    samples: number;
    low: Float32Array;
    diff: Float32Array;
    rms: Float32Array;
}

/** Tempo and onset envelopes from the loudness of every hop. */
export function analyseHops(energies: HopEnergies): BeatAnalysis {
    const { rate, low: lowE, diff: diffE, rms } = energies;
    const hopMs = (HOP / rate) * 1000;
    const hops = rms.length;
    const durationMs = (energies.samples / rate) * 1000;
    let loudest = 0;
    for (let h = 0; h < hops; h++) loudest = Math.max(loudest, rms[h]!);
    const lowOn = new Float32Array(hops);
    const on = new Float32Array(hops);
    for (let h = 1; h < hops; h++) {
        if (rms[h]! < 0.01 * loudest) continue;
        const l = Math.max(0, lowE[h]! - lowE[h - 1]!);
        lowOn[h] = l;
        on[h] = l + 0.7 * Math.max(0, diffE[h]! - diffE[h - 1]!);
    }
    const window = Math.round(400 / hopMs);
    const env = relative(on, window);
    const low = relative(lowOn, window);
    const { bpm, confidence } = tempo(env, hopMs);
    return { bpm, confidence, hopMs, env, low, rms, durationMs };
}

function tempo(env: Float32Array, hopMs: number): { bpm: number; confidence: number } {
    if (env.length < 16) return { bpm: 120, confidence: 0 };
    const smooth = gaussianSmooth(env, 1.5);
    const minLag = Math.max(2, Math.floor(lagOf(225, hopMs)));
    const maxLag = 2 * Math.ceil(lagOf(56, hopMs)) + 2;
    const ac = autocorrelation(smooth, maxLag);
    let mean = 0;
    for (let l = minLag; l <= maxLag; l++) mean += ac[l]!;
    mean /= maxLag - minLag + 1;
    // Nothing repeats at any tempo (silence, a constant level): every lag scores zero, and no tempo is found.
    if (!(mean > 0)) return { bpm: 0, confidence: 0 };
    const score = (lag: number) => {
        const bpm = 60000 / (lag * hopMs);
        return (ac[lag]! + 0.5 * (ac[2 * lag] ?? 0)) * Math.exp(-0.5 * Math.log2(bpm / 120) ** 2);
    };
    const top = Math.floor(maxLag / 2);
    let best = minLag;
    for (let lag = minLag; lag <= top; lag++) if (score(lag) > score(best)) best = lag;
    let lag = best;
    if (best > minLag && best < top) {
        const l = score(best - 1);
        const c = score(best);
        const r = score(best + 1);
        const curve = l - 2 * c + r;
        if (curve < 0) lag = best + Math.max(-0.5, Math.min(0.5, (0.5 * (l - r)) / curve));
    }
    const acAt = (x: number) => {
        const i = Math.floor(x);
        const f = x - i;
        return (ac[i] ?? 0) * (1 - f) + (ac[i + 1] ?? 0) * f;
    };
    while (60000 / ((lag / 2) * hopMs) <= 180 && lag / 2 >= minLag && acAt(lag / 2) >= 0.8 * acAt(lag)) lag /= 2;
    let bpm = 60000 / (lag * hopMs);
    while (bpm < 70) bpm *= 2;
    while (bpm > 180) bpm /= 2;
    bpm = round1(bpm);
    const confidence = clamp01((acAt(lagOf(bpm, hopMs)) / mean - 1) / 1.5);
    return { bpm, confidence };
}

/** Beats along the onset envelope at the given tempo (else the analysed one), shifted by `offsetMs`. */
export function trackBeats(analysis: BeatAnalysis, bpm?: number, offsetMs = 0): BeatTrack {
    const { env, low, hopMs } = analysis;
    const given = bpm !== undefined && bpm > 0;
    const tempoBpm = given ? Math.min(bpm, MAX_BPM) : analysis.bpm;
    const n = env.length;
    if (n === 0 || !(tempoBpm > 0)) return { bpm: tempoBpm, beats: [], downbeat: 0, barEnergy: [] };
    const P = lagOf(tempoBpm, hopMs);
    const T = given ? 400 : 100;
    const score = new Float64Array(n);
    const back = new Int32Array(n).fill(-1);
    const near = Math.max(1, Math.round(P / 2));
    const far = Math.max(near, Math.round(2 * P));
    for (let b = 0; b < n; b++) {
        let best = 0;
        let from = -1;
        for (let k = Math.max(0, b - far); k <= b - near; k++) {
            const s = score[k]! - T * Math.log((b - k) / P) ** 2;
            if (s > best) {
                best = s;
                from = k;
            }
        }
        score[b] = env[b]! + best;
        back[b] = from;
    }
    let end = Math.max(0, n - Math.ceil(P));
    for (let b = end; b < n; b++) if (score[b]! > score[end]!) end = b;
    const path: number[] = [];
    for (let b = end; b >= 0; b = back[b]!) path.push(b);
    path.reverse();
    const hopsOut: number[] = [];
    for (let t = path[0]! - P; t > 0; t -= P) hopsOut.unshift(t);
    hopsOut.push(...path);
    for (let t = path[path.length - 1]! + P; t < n; t += P) hopsOut.push(t);
    const beats: number[] = [];
    const beatHops: number[] = [];
    for (const h of hopsOut) {
        const ms = h * hopMs + offsetMs;
        if (ms > 0 && ms < analysis.durationMs) {
            beats.push(ms);
            beatHops.push(h);
        }
    }
    const downbeat = downbeatOf(beatHops, env, low);
    return { bpm: tempoBpm, beats, downbeat, barEnergy: barEnergies(beatHops, downbeat, analysis.rms) };
}

function downbeatOf(beatHops: readonly number[], env: Float32Array, low: Float32Array): number {
    const strength = (h: number) => {
        let best = 0;
        for (let k = Math.round(h) - 1; k <= Math.round(h) + 1; k++) {
            if (k >= 0 && k < env.length) best = Math.max(best, env[k]! + 0.3 * low[k]!);
        }
        return best;
    };
    const sums = [0, 0, 0, 0];
    beatHops.forEach((h, i) => (sums[i % 4] = sums[i % 4]! + strength(h)));
    let phase = 0;
    for (let p = 1; p < 4; p++) if (sums[p]! > sums[phase]!) phase = p;
    return Math.min(phase, Math.max(0, beatHops.length - 1));
}

function barEnergies(beatHops: readonly number[], downbeat: number, rms: Float32Array): number[] {
    const dbs: number[] = [];
    for (let i = downbeat; i < beatHops.length; i += 4) {
        const a = Math.max(0, Math.round(beatHops[i]!));
        const b = Math.min(rms.length, Math.round(beatHops[i + 4] ?? rms.length));
        let sq = 0;
        for (let h = a; h < b; h++) sq += rms[h]! * rms[h]!;
        dbs.push(20 * Math.log10(1e-9 + Math.sqrt(sq / Math.max(1, b - a))));
    }
    if (dbs.length === 0) return [];
    const sorted = [...dbs].sort((x, y) => x - y);
    const p90 = sorted[Math.min(sorted.length - 1, Math.floor(0.9 * (sorted.length - 1)))]!;
    return dbs.map((db) => clamp01(1 + (db - p90) / 12));
}

/** The bar of a beat: bars start at the downbeat; beats before it count with the first bar. */
function barOf(track: BeatTrack, beatIndex: number): number {
    return Math.max(0, Math.floor((beatIndex - track.downbeat) / 4));
}

/** The bar of a time: the bar of the last beat at or before it. */
function barAt(track: BeatTrack, ms: number): number {
    let lo = 0;
    let hi = track.beats.length - 1;
    let found = 0;
    while (lo <= hi) {
        const mid = (lo + hi) >> 1;
        if (track.beats[mid]! <= ms) {
            found = mid;
            lo = mid + 1;
        } else hi = mid - 1;
    }
    return barOf(track, found);
}

export const BEAT_RATES = [
    { label: "Every beat", beats: 1 },
    { label: "2 beats", beats: 2 },
    { label: "Every bar", beats: 4 },
    { label: "2 bars", beats: 8 },
    { label: "4 bars", beats: 16 },
] as const;

export interface BeatCutOptions {
    /** Beats between cuts: 1, 2, 4, 8 or 16. */
    rate: number;
    fromDownbeat?: boolean;
    followEnergy?: boolean;
    /** "loop": every cut of the grid is used and the pictures repeat. */
    fill?: string;
}

export interface BeatCutPlan {
    cuts: number[];
    slots: number;
    fasterThanAsked: boolean;
    tooMany: boolean;
}

function gridCuts(
    track: BeatTrack,
    rate: number,
    follow: boolean,
    fromDownbeat: boolean,
    lengthMs: number,
    minGap: number,
): number[] {
    const { beats, downbeat } = track;
    const cuts: number[] = [];
    let last = 0;
    let i = fromDownbeat ? downbeat : 0;
    while (i < beats.length) {
        const t = beats[i]!;
        if (t >= minGap && lengthMs - t >= minGap && t - last >= minGap) {
            cuts.push(t);
            last = t;
        }
        let step = rate;
        if (follow) {
            const e = track.barEnergy[barOf(track, i)] ?? 0;
            if (e >= 0.75) step = rate / 2;
            else if (e < 0.3) step = rate * 2;
            step = Math.max(1, Math.min(16, step));
        }
        let next = i + step;
        if (step >= 4) next = downbeat + Math.ceil((next - downbeat) / 4) * 4;
        i = Math.max(i + 1, next);
    }
    return cuts;
}

/** Cut times on the beat grid for `slots` pictures over `lengthMs`, at least `minGap` ms apart and from the ends. */
export function beatCuts(
    track: BeatTrack,
    options: BeatCutOptions,
    lengthMs: number,
    slots: number,
    minGap: number,
): BeatCutPlan {
    const fromDownbeat = options.fromDownbeat === true;
    let rate = Math.max(1, Math.round(options.rate));
    let cuts = gridCuts(track, rate, options.followEnergy === true, fromDownbeat, lengthMs, minGap);
    if (options.fill === "loop") return { cuts, slots: cuts.length + 1, fasterThanAsked: false, tooMany: false };
    if (slots <= 1) return { cuts: [], slots, fasterThanAsked: false, tooMany: false };
    let fasterThanAsked = false;
    while (cuts.length < slots - 1 && rate > 1) {
        rate = Math.max(1, Math.floor(rate / 2));
        fasterThanAsked = true;
        cuts = gridCuts(track, rate, false, fromDownbeat, lengthMs, minGap);
    }
    if (cuts.length < slots - 1) return { cuts: [], slots, fasterThanAsked, tooMany: true };
    const picked: number[] = [];
    let at = -1;
    for (let h = 1; h <= slots - 1; h++) {
        let k = Math.round((h * (cuts.length + 1)) / slots) - 1;
        k = Math.max(k, at + 1);
        // Leave room for the cuts still to pick.
        k = Math.min(k, cuts.length - (slots - 1 - h) - 1);
        picked.push(cuts[k]!);
        at = k;
    }
    return { cuts: picked, slots, fasterThanAsked, tooMany: false };
}

/** The beat nearest to a time, or undefined without beats. */
export function nearestBeat(beats: readonly number[], ms: number): number | undefined {
    if (beats.length === 0) return undefined;
    let lo = 0;
    let hi = beats.length - 1;
    while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (beats[mid]! < ms) lo = mid + 1;
        else hi = mid;
    }
    const after = beats[lo]!;
    const before = beats[lo - 1];
    return before !== undefined && ms - before <= after - ms ? before : after;
}

/** The cuts where the music drops in: into a loud bar after a quiet one, else the one biggest rise over 0.25. */
export function beatDrops(track: BeatTrack, cuts: readonly number[]): number[] {
    const e = track.barEnergy;
    if (e.length === 0 || track.beats.length === 0) return [];
    const rise = (t: number) => {
        const bar = barAt(track, t);
        return { here: e[bar] ?? 0, before: bar > 0 ? e[bar - 1]! : undefined };
    };
    const drops = cuts.filter((t) => {
        const r = rise(t);
        return r.here >= 0.75 && r.before !== undefined && r.before < 0.5;
    });
    if (drops.length > 0) return drops;
    let best: number | undefined;
    let bestRise = 0.25;
    for (const t of cuts) {
        const r = rise(t);
        if (r.before === undefined) continue;
        if (r.here - r.before > bestRise) {
            bestRise = r.here - r.before;
            best = t;
        }
    }
    return best === undefined ? [] : [best];
}

/** A tempo from tapped times: the median of the intervals between 200 and 2000 ms (at least 3), folded into 46.7–270 bpm. */
export function bpmFromTaps(taps: readonly number[]): number | undefined {
    const intervals: number[] = [];
    for (let i = 1; i < taps.length; i++) {
        const d = taps[i]! - taps[i - 1]!;
        if (d >= 200 && d <= 2000) intervals.push(d);
    }
    if (intervals.length < 3) return undefined;
    intervals.sort((a, b) => a - b);
    const mid = intervals.length >> 1;
    const median = intervals.length % 2 ? intervals[mid]! : (intervals[mid - 1]! + intervals[mid]!) / 2;
    let bpm = 60000 / median;
    while (bpm < 46.7) bpm *= 2;
    while (bpm > 270) bpm /= 2;
    return round1(bpm);
}

import { describe, expect, it } from "vitest";
import {
    analyseHops,
    beatCuts,
    beatDrops,
    bpmFromTaps,
    HOP,
    nearestBeat,
    trackBeats,
    type BeatTrack,
    type HopEnergies,
} from "./beat";
import { analyseBeat, hopEnergies } from "./beat.fixture";

const RATE = 22050;

/** A seeded random source, so the noise is the same on every run. */
function seeded(seed: number): () => number {
    let s = seed >>> 0;
    return () => {
        s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
        return s / 4294967296;
    };
}

/** A click track: a bright click on every beat from `firstMs`, a low thump under every fourth one from the second. */
function clickTrack(bpm: number, seconds: number, firstMs = 250): Float32Array {
    const out = new Float32Array(Math.round(seconds * RATE));
    const period = 60 / bpm;
    const noise = seeded(7);
    for (let i = 0; i < out.length; i++) out[i] = (noise() - 0.5) * 0.002;
    for (let beat = 0; ; beat++) {
        const at = Math.round((firstMs / 1000 + beat * period) * RATE);
        if (at >= out.length) break;
        const down = beat % 4 === 1;
        for (let k = 0; k < 0.06 * RATE && at + k < out.length; k++) {
            const t = k / RATE;
            let v = 0.5 * Math.sin(2 * Math.PI * 1500 * t) * Math.exp(-t * 120);
            if (down) v += 0.8 * Math.sin(2 * Math.PI * 70 * t) * Math.exp(-t * 30);
            out[at + k]! += v;
        }
    }
    return out;
}

describe("analyseBeat and trackBeats", () => {
    it.each([90, 120, 150])("a click track at %d bpm: tempo, confidence and downbeat", (bpm) => {
        const samples = clickTrack(bpm, 30);
        const analysis = analyseBeat(samples, RATE);
        expect(Math.abs(analysis.bpm - bpm)).toBeLessThanOrEqual(0.5);
        expect(analysis.confidence).toBeGreaterThanOrEqual(0.35);
        expect(analysis.durationMs).toBeCloseTo(30_000, 6);
        const track = trackBeats(analysis);
        const period = 60_000 / bpm;
        // Beats land on the clicks (within two hops), every click has one.
        const clicks = Array.from({ length: Math.floor((30_000 - 250) / period) + 1 }, (_, i) => 250 + i * period);
        for (const beat of track.beats) {
            const miss = Math.min(...clicks.map((c) => Math.abs(c - beat)));
            expect(miss).toBeLessThan(2 * analysis.hopMs + 1);
        }
        expect(Math.abs(track.beats.length - clicks.length)).toBeLessThanOrEqual(1);
        // The downbeat is one of the clicks with the thump (clicks 1, 5, 9 ...).
        const first = track.beats[track.downbeat]!;
        const index = Math.round((first - 250) / period);
        expect(index % 4).toBe(1);
    });

    it("a given tempo and offset move the beats", () => {
        const analysis = analyseBeat(clickTrack(120, 20), RATE);
        const plain = trackBeats(analysis, 120);
        const shifted = trackBeats(analysis, 120, 100);
        expect(plain.bpm).toBe(120);
        const common = shifted.beats.filter((b) => b - 100 > 0);
        expect(nearestBeat(plain.beats, common[3]! - 100)).toBeCloseTo(common[3]! - 100, 6);
    });

    // A tempo typed or stepped far beyond any music's is laid no faster than a beat every 100 ms, so the grid's
    // size follows the track's length, never the number.
    it.each([1e308, Infinity, 2 ** 53, 1200])("a given tempo of %d lays at most one beat per 100 ms", (bpm) => {
        const analysis = analyseBeat(clickTrack(120, 20), RATE);
        const track = trackBeats(analysis, bpm);
        expect(track.bpm).toBe(600);
        expect(track.beats.length).toBeGreaterThan(150);
        expect(track.beats.length).toBeLessThanOrEqual(200);
    });

    it("very short input gives 120 bpm with no confidence", () => {
        const short = analyseBeat(new Float32Array(256 * 10), RATE);
        expect(short).toMatchObject({ bpm: 120, confidence: 0 });
    });

    // Nothing rises anywhere, so every lag correlates the same (zero): no tempo is there to be found.
    const hops = 60 * Math.round(RATE / HOP);
    it.each<[string, HopEnergies]>([
        [
            "silence as the native side reads it",
            {
                rate: RATE,
                samples: hops * HOP,
                low: new Float32Array(hops).fill(Math.log(1e-10)),
                diff: new Float32Array(hops).fill(Math.log(1e-10)),
                rms: new Float32Array(hops),
            },
        ],
        ["digital silence", hopEnergies(new Float32Array(RATE * 60), RATE)],
        ["a constant level", hopEnergies(new Float32Array(RATE * 60).fill(0.25), RATE)],
    ])("%s has no tempo, no beats and no confidence", (_, energies) => {
        const analysis = analyseHops(energies);
        expect(analysis).toMatchObject({ bpm: 0, confidence: 0 });
        expect(trackBeats(analysis).beats).toEqual([]);
    });

    it("noise has a low confidence", () => {
        const noise = seeded(3);
        const samples = Float32Array.from({ length: RATE * 30 }, () => noise() - 0.5);
        expect(analyseBeat(samples, RATE).confidence).toBeLessThan(0.35);
    });
});

/** A track of beats every 500 ms from 500 ms, downbeat at index 0, with the given bar energies. */
function grid(count: number, energies: number[]): BeatTrack {
    return {
        bpm: 120,
        beats: Array.from({ length: count }, (_, i) => 500 + i * 500),
        downbeat: 0,
        barEnergy: energies,
    };
}

describe("beatCuts", () => {
    const track = grid(40, Array(10).fill(0.5));

    it.each([
        // Bars from 2500 to 18500 make 9 cuts; 3 of them picked evenly.
        ["every bar", { rate: 4 }, 4, [6500, 10500, 16500]],
        // Beats 1000 ms apart from 1000 to 19000 make 19 cuts.
        ["every beat, kept a second apart", { rate: 1, fromDownbeat: true }, 3, [7000, 13000]],
    ])("%s", (_, options, slots, cuts) => {
        const plan = beatCuts(track, options, 20_000, slots, 1000);
        expect(plan.cuts.slice(0, cuts.length)).toEqual(cuts);
        expect(plan.cuts).toHaveLength(slots - 1);
    });

    it("keeps the minimum gap from the start, the end and the last cut", () => {
        const plan = beatCuts(track, { rate: 1, fill: "loop" }, 5000, 0, 1200);
        expect(plan.cuts).toEqual([1500, 3000]);
        expect(plan.slots).toBe(3);
    });

    it("speeds up when the asked rate gives too few cuts, and refuses when even every beat does", () => {
        const faster = beatCuts(track, { rate: 16 }, 20_000, 10, 400);
        expect(faster.fasterThanAsked).toBe(true);
        expect(faster.tooMany).toBe(false);
        expect(faster.cuts).toHaveLength(9);
        expect(faster.cuts.every((c, i) => i === 0 || c > faster.cuts[i - 1]!)).toBe(true);
        const tooMany = beatCuts(track, { rate: 4 }, 20_000, 60, 400);
        expect(tooMany).toMatchObject({ cuts: [], tooMany: true, fasterThanAsked: true });
        expect(beatCuts(track, { rate: 4 }, 20_000, 1, 400).cuts).toEqual([]);
    });

    it("following the energy cuts faster in loud bars and slower in quiet ones, on bar lines", () => {
        const energy = grid(40, [0.1, 0.1, 0.1, 0.1, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9]);
        const plan = beatCuts(energy, { rate: 4, followEnergy: true, fill: "loop" }, 21_000, 0, 100);
        // Quiet bars: every 8 beats (bar lines); loud bars: every 2 beats.
        expect(plan.cuts.slice(0, 4)).toEqual([500, 4500, 8500, 9500]);
    });
});

describe("nearestBeat, beatDrops and bpmFromTaps", () => {
    it.each([
        [0, 500],
        [740, 500],
        [760, 1000],
        [99_999, 19_500],
    ])("nearest beat to %d is %d", (ms, want) => {
        expect(nearestBeat(grid(39, []).beats, ms)).toBe(want);
    });

    it("finds the drops into a loud bar, else the biggest rise over 0.25", () => {
        const cuts = [600, 2600, 4600, 6600, 8600];
        expect(beatDrops(grid(20, [0.3, 0.4, 0.9, 0.95, 0.2]), cuts)).toEqual([4600]);
        expect(beatDrops(grid(20, [0.5, 0.6, 0.9, 0.7, 0.2]), cuts)).toEqual([4600]);
        expect(beatDrops(grid(20, [0.5, 0.6, 0.8, 0.9, 0.2]), cuts)).toEqual([]);
    });

    it.each([
        ["steady half seconds", [0, 500, 1000, 1500], 120],
        ["a stray pause ignored", [0, 500, 1000, 4000, 4500, 5000], 120],
        ["too few intervals", [0, 500, 1000], undefined],
        ["fast taps folded down", [0, 210, 420, 630], 142.9],
        ["slow taps folded up", [0, 1500, 3000, 4500], 80],
    ])("%s", (_, taps, want) => {
        expect(bpmFromTaps(taps)).toBe(want);
    });
});

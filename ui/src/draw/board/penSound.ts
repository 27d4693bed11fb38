// The sound of the pen on the board, synthesised from filtered white noise whose level follows the
// pen's speed. Pure arithmetic with a seeded generator: the same pen states give the same samples.

import { WAV_MAX_SAMPLES, wavOf } from "../clips/wav";

export const SOUND_RATE = 48000;

export interface PenState {
    drawing: boolean;
    x: number;
    y: number;
    /** The pen family, "brush" or "eraser". */
    tool: string;
    fill: boolean;
}

interface BiquadSpec {
    type: "bp" | "hp";
    f: number;
    q: number;
}

const FILTERS: Readonly<Record<string, readonly [BiquadSpec, BiquadSpec]>> = {
    marker: [
        { type: "bp", f: 1900, q: 2.2 },
        { type: "bp", f: 3100, q: 4 },
    ],
    pencil: [
        { type: "bp", f: 5200, q: 1.2 },
        { type: "hp", f: 3000, q: 0.8 },
    ],
    chalk: [
        { type: "bp", f: 2600, q: 0.9 },
        { type: "hp", f: 1200, q: 0.7 },
    ],
    brush: [
        { type: "bp", f: 900, q: 0.8 },
        { type: "hp", f: 400, q: 0.7 },
    ],
    eraser: [
        { type: "bp", f: 520, q: 0.7 },
        { type: "hp", f: 260, q: 0.7 },
    ],
};

/** A direct-form biquad with the audio-EQ cookbook's band-pass (0 dB peak) or high-pass coefficients. */
class Biquad {
    private readonly b0: number;
    private readonly b1: number;
    private readonly b2: number;
    private readonly a1: number;
    private readonly a2: number;
    private x1 = 0;
    private x2 = 0;
    private y1 = 0;
    private y2 = 0;

    constructor({ type, f, q }: BiquadSpec) {
        const w0 = (2 * Math.PI * f) / SOUND_RATE;
        const cos = Math.cos(w0);
        const alpha = Math.sin(w0) / (2 * q);
        const a0 = 1 + alpha;
        const [b0, b1, b2] = type === "bp" ? [alpha, 0, -alpha] : [(1 + cos) / 2, -(1 + cos), (1 + cos) / 2];
        this.b0 = b0 / a0;
        this.b1 = b1 / a0;
        this.b2 = b2 / a0;
        this.a1 = (-2 * cos) / a0;
        this.a2 = (1 - alpha) / a0;
    }

    step(x: number): number {
        const y = this.b0 * x + this.b1 * this.x1 + this.b2 * this.x2 - this.a1 * this.y1 - this.a2 * this.y2;
        this.x2 = this.x1;
        this.x1 = x;
        this.y2 = this.y1;
        this.y1 = y;
        return y;
    }
}

/** White noise in [−1, 1) from a linear congruential generator. */
function noise(seed: number): () => number {
    let x = seed >>> 0;
    return () => {
        x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
        return (x / 4294967296) * 2 - 1;
    };
}

/** The pen's state at a frame: asked once per frame, in order, as the samples reach it. */
export type PenStateAt = (frame: number) => PenState;

/**
 * The samples of a pen sound one after another: one pen state per frame at `fps`, `frames` frames, 48 kHz. It holds
 * only its filters and the pen's last two states, so a sound of any length costs what its samples are written into.
 */
class PenSynth {
    private readonly rand = noise(12345);
    private readonly filters = new Map<string, [Biquad, Biquad]>();
    private i = 0;
    private level = 0;
    private phase = 0;
    // The frame's state, speed and filters, looked up once per frame.
    private frame = -1;
    private s: PenState | undefined;
    private v = 0;
    private key = "marker";
    private f: [Biquad, Biquad];

    constructor(
        private readonly stateAt: PenStateAt,
        private readonly frames: number,
        private readonly fps: number,
    ) {
        this.f = this.pair("marker").f;
    }

    private pair(family: string) {
        const key = family in FILTERS ? family : "marker";
        let f = this.filters.get(key);
        if (!f) {
            f = [new Biquad(FILTERS[key]![0]), new Biquad(FILTERS[key]![1])];
            this.filters.set(key, f);
        }
        return { key, f };
    }

    /** The next sample. */
    next(): number {
        const { fps } = this;
        const time = this.i++ / SOUND_RATE;
        const k = Math.min(this.frames - 1, Math.floor(time * fps));
        if (k !== this.frame) {
            const prev = k === 0 ? undefined : k === this.frame + 1 ? this.s : this.stateAt(k - 1);
            this.frame = k;
            this.s = this.stateAt(k);
            this.v = prev ? Math.hypot(this.s.x - prev.x, this.s.y - prev.y) * fps : 0;
            ({ key: this.key, f: this.f } = this.pair(this.s.tool));
        }
        const s = this.s!;
        const { v, f, rand } = this;
        const target = s.drawing ? 0.3 + 0.35 * Math.min(1, Math.max(0, v / 2500)) : 0;
        this.level += (target - this.level) * (target > this.level ? 0.004 : 0.0015);
        const white = rand();
        const f1 = f[0].step(white);
        const f2 = f[1].step(white);
        let signal: number;
        switch (this.key) {
            case "pencil": {
                const grit = Math.abs(rand()) > 0.6 ? 1 : 0.4;
                signal = f1 * 0.9 * grit + f2 * 0.25;
                break;
            }
            case "chalk": {
                const crack = rand();
                signal = f1 * 1.1 + (Math.abs(crack) > 0.995 ? crack * 2.2 : 0) + f2 * 0.2;
                break;
            }
            case "eraser":
                signal = f1 * 1.3 + f2 * 0.3;
                break;
            case "brush":
                signal = f1 + f2 * 0.4;
                break;
            default:
                this.phase += (2600 + 0.4 * v) / SOUND_RATE;
                signal =
                    f1 * 1.4 +
                    f2 * 0.5 +
                    Math.sin(2 * Math.PI * this.phase) * 0.008 * (0.5 + 0.5 * Math.sin(23 * time));
        }
        return signal * this.level * (s.fill ? 0.8 : 1) * 0.55;
    }
}

/**
 * The pen sound of a clip: one pen state per frame at `fps`, `duration` seconds of mono samples.
 * @internal The samples as numbers, for the tests: they check each pen's samples, and the WAV file against them.
 */
export function penSound(states: readonly PenState[], fps: number, duration: number): Float32Array {
    const out = new Float32Array(Math.max(0, Math.round(duration * SOUND_RATE)));
    if (!states.length) return out;
    const synth = new PenSynth((k) => states[k]!, states.length, fps);
    for (let i = 0; i < out.length; i++) out[i] = synth.next();
    return out;
}

/**
 * The pen sound of a clip as a WAV file, its samples written straight into the file as they are made: the same
 * samples as `penSound` gives, with no copy of them besides the file and no list of the pen's states. A sound longer
 * than a WAV file holds (about 12 hours) stops there.
 */
export function penSoundWav(stateAt: PenStateAt, frames: number, fps: number, duration: number): ArrayBuffer {
    const n = Math.min(WAV_MAX_SAMPLES, Math.max(0, Math.round(duration * SOUND_RATE)));
    if (frames <= 0) return wavOf(n, () => 0);
    const synth = new PenSynth(stateAt, frames, fps);
    // Rounded to single precision first, as the samples `penSound` keeps are.
    return wavOf(n, () => Math.fround(synth.next()));
}

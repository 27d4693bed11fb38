// The sound of the pen on the board, synthesised from filtered white noise whose level follows the
// pen's speed. Pure arithmetic with a seeded generator: the same pen states give the same samples.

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

/** The pen sound of a clip: one pen state per frame at `fps`, `duration` seconds of mono samples. */
export function penSound(states: readonly PenState[], fps: number, duration: number): Float32Array {
    const n = Math.max(0, Math.round(duration * SOUND_RATE));
    const out = new Float32Array(n);
    if (!states.length) return out;
    const rand = noise(12345);
    const filters = new Map<string, [Biquad, Biquad]>();
    const pair = (family: string) => {
        const key = family in FILTERS ? family : "marker";
        let f = filters.get(key);
        if (!f) {
            f = [new Biquad(FILTERS[key]![0]), new Biquad(FILTERS[key]![1])];
            filters.set(key, f);
        }
        return { key, f };
    };
    let level = 0;
    let phase = 0;
    // The frame's state, speed and filters, looked up once per frame.
    let frame = -1;
    let s = states[0]!;
    let v = 0;
    let key = "marker";
    let f = pair("marker").f;
    for (let i = 0; i < n; i++) {
        const time = i / SOUND_RATE;
        const k = Math.min(states.length - 1, Math.floor(time * fps));
        if (k !== frame) {
            frame = k;
            s = states[k]!;
            const prev = states[Math.max(0, k - 1)]!;
            v = k > 0 ? Math.hypot(s.x - prev.x, s.y - prev.y) * fps : 0;
            ({ key, f } = pair(s.tool));
        }
        const target = s.drawing ? 0.3 + 0.35 * Math.min(1, Math.max(0, v / 2500)) : 0;
        level += (target - level) * (target > level ? 0.004 : 0.0015);
        const white = rand();
        const f1 = f[0].step(white);
        const f2 = f[1].step(white);
        let signal: number;
        switch (key) {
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
                phase += (2600 + 0.4 * v) / SOUND_RATE;
                signal =
                    f1 * 1.4 + f2 * 0.5 + Math.sin(2 * Math.PI * phase) * 0.008 * (0.5 + 0.5 * Math.sin(23 * time));
        }
        out[i] = signal * level * (s.fill ? 0.8 : 1) * 0.55;
    }
    return out;
}

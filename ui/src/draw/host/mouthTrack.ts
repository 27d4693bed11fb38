// The host's mouth, frame by frame: how open, how wide, which mouth shape and how stressed. It
// follows the lip-sync network's shapes when they are believable, else the voice's loudness and
// brightness (or the words' own made-up loudness). Pure: arrays in, arrays out.
import type { WordTiming } from "../../project/document";

/** Loudness and brightness per frame, and the network's mouth shapes when the voice was read. */
export interface HostVoiceData {
    rms: Float32Array;
    bright: Float32Array;
    visemes?: string;
}

export type MouthSource = "model" | "sound";

export interface MouthTrack {
    frames: number;
    open: Float32Array;
    /** −1 rounded, 0, +1 spread. */
    wide: Int8Array;
    stress: Float32Array;
    /** One mouth letter per frame. */
    shapes: string;
    source: MouthSource;
    /** Frames with the mouth open. */
    talking: number;
    /** Talking shapes the network heard; null when no voice was read. */
    heard: number | null;
}

/** Opening and width of each mouth letter; any other letter counts as X. */
export const VISEMES: Readonly<Record<string, readonly [number, number]>> = {
    X: [0, 0],
    A: [0, 0],
    B: [0.2, 0],
    C: [0.6, 0],
    D: [1, 0],
    E: [0.67, -1],
    F: [0.34, -1],
    G: [0.25, 0],
    H: [0.6, 0],
    I: [0.34, 1],
    J: [0.3, -1],
    K: [0.3, -1],
};

const letterOf = (c: string | undefined): string => (c !== undefined && c in VISEMES ? c : "X");
const talkingLetter = (c: string) => c !== "X" && c !== "A";

// ---- the network's shapes, smoothed -------------------------------------------------------------------------------

interface Run {
    letter: string;
    len: number;
}

function runsOf(letters: string): Run[] {
    const runs: Run[] = [];
    for (const c of letters) {
        const last = runs[runs.length - 1];
        if (last && last.letter === c) last.len++;
        else runs.push({ letter: c, len: 1 });
    }
    return runs;
}

function mergeEqual(runs: Run[]): Run[] {
    const out: Run[] = [];
    for (const r of runs) {
        const last = out[out.length - 1];
        if (last && last.letter === r.letter) last.len += r.len;
        else out.push({ ...r });
    }
    return out;
}

const lettersOf = (runs: readonly Run[]) => runs.map((r) => r.letter.repeat(r.len)).join("");

/** One pass joining short talking runs to a neighbour. */
function joinShort(runs: readonly Run[], shortest: number): Run[] {
    const out = runs.map((r) => ({ ...r }));
    let i = 0;
    while (i < out.length) {
        const run = out[i]!;
        const prev = out[i - 1];
        const next = out[i + 1];
        if (run.letter === "X" || run.len >= shortest || (!prev && !next)) {
            i++;
            continue;
        }
        // The next run after a rest; else the previous one when the next rests or is no longer.
        const toPrev = !next || (!!prev && prev.letter !== "X" && (next.letter === "X" || prev.len >= next.len));
        const target = toPrev ? prev! : next;
        if ([run.letter, target.letter].sort().join("") === "CD") target.letter = "D";
        target.len += run.len;
        out.splice(i, 1);
        let at = toPrev ? i - 1 : i;
        if (at > 0 && out[at - 1]!.letter === out[at]!.letter) {
            out[at - 1]!.len += out[at]!.len;
            out.splice(at--, 1);
        }
        if (at + 1 < out.length && out[at + 1]!.letter === out[at]!.letter) {
            out[at]!.len += out[at + 1]!.len;
            out.splice(at + 1, 1);
        }
        i = at + 1;
    }
    return out;
}

/** Where each mouth shape relaxes to when the mouth rests between two sounds. */
const REST: Readonly<Record<string, string>> = {
    A: "A",
    B: "B",
    C: "B",
    D: "C",
    E: "C",
    F: "B",
    G: "X",
    H: "B",
    I: "B",
    J: "B",
    K: "C",
    X: "X",
};

type Timing = "early" | "late" | "centred";
/** In-between shapes on a change of shape: the pair, the shape put between and where it goes. */
const BETWEEN: Readonly<Record<string, readonly [string, Timing]>> = {
    DA: ["C", "early"],
    DB: ["C", "centred"],
    DG: ["C", "early"],
    DX: ["C", "late"],
    CF: ["E", "centred"],
    FC: ["E", "centred"],
    DF: ["E", "centred"],
    HF: ["E", "late"],
    FH: ["E", "early"],
};

/** The network's shapes made watchable: no flicker, short rests bridged, in-between shapes added. */
export function smoothVisemes(letters: string, fps: number): string {
    const p = fps / 100;
    let runs = runsOf([...letters].map(letterOf).join(""));
    for (let pass = 0; pass < 3; pass++) {
        const shortest = Math.max(1, Math.round(7 * p));
        if (!runs.some((r) => r.letter !== "X" && r.len < shortest)) break;
        runs = joinShort(runs, shortest);
    }
    for (let i = 1; i + 1 < runs.length; i++) {
        const run = runs[i]!;
        if (run.letter !== "X") continue;
        const prev = runs[i - 1]!.letter;
        const next = runs[i + 1]!.letter;
        if (run.len < 12 * p) run.letter = prev;
        else if (run.len <= 35 * p) {
            let rest = REST[prev] ?? "X";
            for (let step = 1; step < 4 && rest === next; step++) rest = REST[rest] ?? "X";
            run.letter = rest === next ? "X" : rest;
        }
    }
    runs = mergeEqual(runs);
    const out = [...lettersOf(runs)];
    let at = 0;
    for (let i = 0; i + 1 < runs.length; i++) {
        const a = runs[i]!;
        const b = runs[i + 1]!;
        at += a.len;
        const between = BETWEEN[a.letter + b.letter];
        if (!between) continue;
        const [shape, timing] = between;
        const len =
            timing === "early"
                ? Math.min(a.len / 3, 8 * p)
                : timing === "late"
                  ? Math.min(b.len / 3, 8 * p)
                  : Math.min(a.len / 4, b.len / 4, 8 * p);
        if (len < 4 * p) continue;
        const frames = Math.max(1, Math.round(len));
        const from = timing === "early" ? at - frames : timing === "late" ? at : at - Math.floor(frames / 2);
        for (let k = from; k < from + frames; k++) if (k >= 0 && k < out.length) out[k] = shape;
    }
    return out.join("");
}

// ---- the sound track -----------------------------------------------------------------------------------------------

const LEVEL_OPEN = [0, 0.34, 0.67, 1] as const;

/** The value at a fraction of the sorted values. */
function percentile(sorted: readonly number[], q: number): number {
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
}

/** [start, end) frame runs where a test holds. */
function runsWhere(n: number, test: (i: number) => boolean): [number, number][] {
    const out: [number, number][] = [];
    for (let i = 0; i < n; i++) {
        if (!test(i)) continue;
        const start = i;
        while (i < n && test(i)) i++;
        out.push([start, i]);
    }
    return out;
}

interface SoundTrack {
    open: Float32Array;
    wide: Int8Array;
    stress: Float32Array;
}

/** The mouth made from loudness and brightness alone. */
export function soundTrack(words: readonly WordTiming[], fps: number, rms: Float32Array, bright: Float32Array) {
    const n = rms.length;
    const l = fps / 30;
    const frameOf = (ms: number) => Math.round((ms / 1000) * fps);
    const timeOf = (i: number) => (i * 1000) / fps;

    // 1. Speaking frames, the reference level and the envelope.
    const speaking = new Uint8Array(n);
    if (words.length === 0) speaking.fill(1);
    for (const w of words) {
        for (let i = Math.max(0, Math.ceil(((w.startMs - 40) / 1000) * fps)); i < n; i++) {
            if (timeOf(i) > w.endMs + 60) break;
            speaking[i] = 1;
        }
    }
    const heard = [...rms].filter((v, i) => speaking[i] && v > 0.005).sort((a, b) => a - b);
    const ref = heard.length > 0 ? percentile(heard, 0.9) : 0.1;
    const rise = 1 - Math.pow(0.35, 1 / l);
    const fall = 1 - Math.pow(0.7, 1 / l);
    const env = new Float32Array(n);
    let e = 0;
    for (let i = 0; i < n; i++) {
        const x = speaking[i] ? rms[i]! / ref : 0;
        e += (x - e) * (x > e ? rise : fall);
        env[i] = e;
    }

    // 2. Open runs: joined across short gaps, the shortest dropped, the rest lengthened.
    const minOpen = Math.max(2, Math.round(3 * l));
    const joinGap = Math.max(2, Math.round(4 * l));
    let runs = runsWhere(n, (i) => speaking[i] === 1 && env[i]! >= 0.16);
    runs = runs.reduce<[number, number][]>((acc, r) => {
        const last = acc[acc.length - 1];
        if (last && r[0] - last[1] < joinGap) last[1] = r[1];
        else acc.push([r[0], r[1]]);
        return acc;
    }, []);
    runs = runs.filter(([s, t]) => t - s >= minOpen - 1).map(([s, t]) => [s, Math.min(n, Math.max(t, s + minOpen))]);

    // 3. Width of each span from where its brightness sits in the voice's range.
    const loudBright = [...bright].filter((_, i) => speaking[i] && rms[i]! / ref > 0.45).sort((a, b) => a - b);
    let lo = loudBright.length > 0 ? percentile(loudBright, 0.2) : 0;
    let hi = loudBright.length > 0 ? percentile(loudBright, 0.8) : 1;
    if (hi - lo < 0.05) {
        const mid = (hi + lo) / 2;
        [lo, hi] = [mid - 0.025, mid + 0.025];
    }
    const widthAt = new Int8Array(n);
    const spans: [number, number][] =
        words.length > 0
            ? words.map((w, k) => [
                  frameOf(w.startMs),
                  frameOf(k + 1 < words.length ? words[k + 1]!.startMs : w.endMs + 60),
              ])
            : runs;
    for (const [s, t] of spans) {
        const values = [...bright.subarray(Math.max(0, s), Math.min(n, t))].sort((a, b) => a - b);
        if (values.length === 0) continue;
        const scaled = ((values[Math.floor(values.length / 2)]! - lo) / (hi - lo)) * 2 - 1;
        const width = scaled > 0.4 ? 1 : scaled < -0.4 ? -1 : 0;
        for (let i = Math.max(0, s); i < Math.min(n, t); i++) widthAt[i] = width;
    }

    // 4. Levels inside the runs.
    const level = new Uint8Array(n);
    for (const [s, t] of runs) for (let i = s; i < t; i++) level[i] = env[i]! >= 0.75 ? 3 : env[i]! >= 0.42 ? 2 : 1;

    // 5. The mouth closes before each word.
    if (words.length >= 2) {
        const g = Math.max(3, Math.round(0.2 * fps));
        const c = Math.max(1, Math.round(2 * l));
        let boundary = 0;
        for (let k = 1; k < words.length; k++) {
            const word = words[k]!;
            const z = frameOf(word.startMs);
            if (z - boundary < g || z > n) continue;
            if (k === words.length - 1 && frameOf(word.endMs) - z < g - c) continue;
            const open: number[] = [];
            for (let i = boundary; i < z - c; i++) if (level[i]! > 0) open.push(i);
            if (open.length !== 0 && open.length < minOpen + 1) continue;
            if (open.length > 0) {
                const loudest = open.reduce((a, b) => (env[b]! > env[a]! ? b : a));
                level[loudest] = Math.max(2, level[loudest]!);
            }
            for (let i = Math.max(0, z - c); i < z; i++) level[i] = 0;
            boundary = z;
        }
    }

    // 6. Stepping towards the next frame's level.
    const hold = Math.max(2, Math.round(3 * l));
    const open = new Float32Array(n);
    const wide = new Int8Array(n);
    let cur = 0;
    let lastDir = 0;
    let lastMove = -Infinity;
    for (let i = 0; i < n; i++) {
        const ahead = Math.min(i + 1, n - 1);
        const target = level[ahead]!;
        const dir = Math.sign(target - cur);
        const turning = dir !== 0 && lastDir !== 0 && dir !== lastDir;
        if (dir !== 0 && !(turning && i - lastMove < hold && target !== 0)) {
            cur = dir > 0 ? cur + 1 : Math.max(target, cur - 2);
            lastDir = dir;
            lastMove = i;
        }
        open[i] = LEVEL_OPEN[cur]!;
        wide[i] = widthAt[ahead]!;
    }

    // 7. Open stretches too short to read are held a little longer, half open.
    const c = Math.max(1, Math.round(2 * l));
    for (const [s0, t0] of runsWhere(n, (i) => open[i]! > 0)) {
        let [s, t] = [s0, t0];
        let nextOpen = t;
        while (nextOpen < n && open[nextOpen] === 0) nextOpen++;
        while (t - s < minOpen && t < n && open[t] === 0 && (nextOpen >= n || nextOpen - t > c)) open[t++] = 0.34;
        while (t - s < minOpen && s > 0 && open[s - 1] === 0) open[--s] = 0.34;
    }

    // 8. Stress on the loudest beat of a run.
    const stress = new Float32Array(n);
    const decay = Math.pow(0.05, 1 / (0.3 * fps));
    let lastStress = -Infinity;
    for (const [s, t] of runs) {
        let loudest = s;
        for (let i = s; i < t; i++) if (env[i]! > env[loudest]!) loudest = i;
        if (env[loudest]! < 0.9 || loudest - lastStress < 0.7 * fps) continue;
        lastStress = loudest;
        for (let i = loudest, v = 1; i < n && v >= 0.03; i++, v *= decay) stress[i] = Math.max(stress[i]!, v);
    }
    return { open, wide, stress } satisfies SoundTrack;
}

/** The mouth letter that draws a sound frame's opening and width. */
export function soundShape(open: number, wide: number): string {
    if (open === 0) return "X";
    if (wide < 0) return open >= 0.6 ? "E" : "F";
    if (wide > 0) return open >= 0.6 ? "C" : "I";
    return open >= 0.9 ? "D" : open >= 0.6 ? "C" : "B";
}

const countWhere = (n: number, test: (i: number) => boolean) => {
    let k = 0;
    for (let i = 0; i < n; i++) if (test(i)) k++;
    return k;
};

/** The host's mouth for every frame of its voice. */
export function mouthTrack(inputs: { fps: number; words?: readonly WordTiming[] }, voice: HostVoiceData): MouthTrack {
    const n = voice.rms.length;
    const sound = soundTrack(inputs.words ?? [], inputs.fps, voice.rms, voice.bright);
    const heard = voice.visemes === undefined ? null : countWhere(n, (i) => talkingLetter(letterOf(voice.visemes![i])));
    if (voice.visemes !== undefined) {
        const raw = voice.visemes.slice(0, n).padEnd(n, "X");
        const shapes = smoothVisemes(raw, inputs.fps);
        const soundOpen = countWhere(n, (i) => sound.open[i]! > 0);
        const modelOpen = countWhere(n, (i) => talkingLetter(shapes[i]!));
        if (!(soundOpen > 10 && modelOpen < 0.2 * soundOpen)) {
            const open = new Float32Array(n);
            const wide = new Int8Array(n);
            for (let i = 0; i < n; i++) [open[i], wide[i]] = VISEMES[shapes[i]!]!;
            const talking = countWhere(n, (i) => open[i]! > 0);
            return { frames: n, open, wide, stress: sound.stress, shapes, source: "model", talking, heard };
        }
    }
    let shapes = "";
    for (let i = 0; i < n; i++) shapes += soundShape(sound.open[i]!, sound.wide[i]!);
    const talking = countWhere(n, (i) => sound.open[i]! > 0);
    return { frames: n, ...sound, shapes, source: "sound", talking, heard };
}

/** The line the log gets once a scene's mouth is made. */
export function mouthLogLine(sceneNumber: number, track: MouthTrack): string {
    const heard = track.heard === null ? "nothing (no voice read)" : String(track.heard);
    return `host scene ${sceneNumber}: ${track.source} shapes, ${track.talking} of ${track.frames} frames talking; model heard ${heard}`;
}

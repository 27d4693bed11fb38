// Waveforms of audio files for the timeline: the peaks of the first channel in 600 buckets, scaled to the largest,
// decoded one file at a time and kept per file and stamp with the file's length; and where the copies of a waveform
// sit on a clip that is longer than its file.

export const WAVEFORM_BUCKETS = 600;
/** Larger files show no waveform. */
export const WAVEFORM_MAX_BYTES = 80 * 1024 * 1024;
/** A clip many times longer than its file repeats the waveform at most this often. */
export const WAVEFORM_MAX_COPIES = 200;

/** The peak of every bucket over every fourth sample, divided by the largest peak (taken as at least 0.01). */
export function waveformPeaks(samples: ArrayLike<number>, buckets = WAVEFORM_BUCKETS): number[] {
    const peaks = new Array<number>(buckets).fill(0);
    const n = samples.length;
    if (n === 0) return peaks;
    for (let b = 0; b < buckets; b++) {
        const from = Math.floor((b * n) / buckets);
        const to = Math.floor(((b + 1) * n) / buckets);
        let peak = 0;
        for (let i = from; i < to; i += 4) {
            const v = Math.abs(samples[i]!);
            if (v > peak) peak = v;
        }
        peaks[b] = peak;
    }
    const largest = Math.max(0.01, ...peaks);
    return peaks.map((p) => p / largest);
}

/**
 * Where the copies of a file's waveform sit on a clip, in milliseconds from the clip's start: the first shifted
 * back by the clip's trimmed head, then one after another to the clip's end, at most 200. A source that plays
 * once (`repeat` false) draws only the first copy.
 */
export function waveformCopies(clipMs: number, sourceInMs: number, fileMs: number, repeat = true): number[] {
    if (!(fileMs > 0) || !(clipMs > 0)) return [];
    const head = ((Math.max(0, sourceInMs) % fileMs) + fileMs) % fileMs;
    const out: number[] = [];
    const most = repeat ? WAVEFORM_MAX_COPIES : 1;
    for (let at = head === 0 ? 0 : -head; at < clipMs && out.length < most; at += fileMs) out.push(at);
    return out;
}

/**
 * The length one copy of the waveform stands for: the length the caller knows for the file, else the decoded
 * length, else the block's own length (drawn once across it).
 */
export function waveformFileMs(knownMs: number | undefined, decodedMs: number | undefined, blockMs: number): number {
    if (knownMs !== undefined && knownMs > 0) return knownMs;
    if (decodedMs !== undefined && decodedMs > 0) return decodedMs;
    return blockMs;
}

export interface WaveformDeps {
    /** The file's size in bytes, when it can be learnt without reading it. */
    size: (path: string) => Promise<number | undefined>;
    read: (path: string) => Promise<ArrayBuffer>;
    /** The first channel of the decoded file and the file's length. */
    decode: (bytes: ArrayBuffer) => Promise<{ channel: Float32Array; durationMs: number }>;
}

/** The peaks of a file and its decoded length. */
export interface WaveformData {
    peaks: number[];
    fileMs: number;
}

export type WaveformLoader = (path: string, stamp?: string | number) => Promise<WaveformData | null>;

/** A loader that decodes one file at a time and answers each file and stamp from its cache; null for no waveform. */
export function createWaveformLoader(deps: WaveformDeps): WaveformLoader {
    const cache = new Map<string, Promise<WaveformData | null>>();
    let queue: Promise<unknown> = Promise.resolve();
    const load = async (path: string): Promise<WaveformData | null> => {
        try {
            const size = await deps.size(path);
            if (size !== undefined && size > WAVEFORM_MAX_BYTES) return null;
            const bytes = await deps.read(path);
            if (bytes.byteLength > WAVEFORM_MAX_BYTES) return null;
            const { channel, durationMs } = await deps.decode(bytes);
            return { peaks: waveformPeaks(channel), fileMs: durationMs };
        } catch {
            return null;
        }
    };
    return (path, stamp) => {
        const key = `${path}\u0000${stamp ?? ""}`;
        let found = cache.get(key);
        if (!found) {
            found = queue.then(() => load(path));
            queue = found;
            cache.set(key, found);
        }
        return found;
    };
}

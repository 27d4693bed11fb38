// Waveforms of audio files for the timeline: the peaks of the first channel in 600 buckets (read by the native side, so
// that the page never holds a file's samples), scaled to the largest, read one file at a time and kept per file and
// stamp with the file's length; and where the copies of a waveform sit on a clip that is longer than its file.

export const WAVEFORM_BUCKETS = 600;
/** Larger files show no waveform. */
export const WAVEFORM_MAX_BYTES = 80 * 1024 * 1024;
/** A clip many times longer than its file repeats the waveform at most this often. */
export const WAVEFORM_MAX_COPIES = 200;

/** The peaks of the buckets divided by the largest (taken as at least 0.01). */
export function scaledPeaks(peaks: readonly number[]): number[] {
    const largest = Math.max(0.01, ...peaks);
    return peaks.map((p) => p / largest);
}

/**
 * The widest a waveform's canvas is, in device pixels: a longer block (a clip of hours, zoomed in) stretches its
 * waveform over its width rather than holding a canvas as long as itself.
 */
export const WAVEFORM_MAX_PX = 8192;

/** The width of a waveform's canvas for a block `cssWidth` wide at the screen's pixel ratio. */
export function waveformCanvasWidth(cssWidth: number, pixelRatio: number): number {
    const width = Math.round(cssWidth * pixelRatio);
    return Number.isFinite(width) ? Math.max(1, Math.min(WAVEFORM_MAX_PX, width)) : 1;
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
    /** The peaks of the file's first channel in 600 buckets (each over every fourth sample) and the file's length. */
    peaks: (path: string) => Promise<{ peaks: number[]; durationMs: number }>;
}

/** The peaks of a file and its decoded length. */
export interface WaveformData {
    peaks: number[];
    fileMs: number;
}

export type WaveformLoader = (path: string, stamp?: string | number) => Promise<WaveformData | null>;

/** A loader that reads one file at a time and answers each file and stamp from its cache; null for no waveform. */
export function createWaveformLoader(deps: WaveformDeps): WaveformLoader {
    const cache = new Map<string, Promise<WaveformData | null>>();
    let queue: Promise<unknown> = Promise.resolve();
    const load = async (path: string): Promise<WaveformData | null> => {
        try {
            const size = await deps.size(path);
            if (size !== undefined && size > WAVEFORM_MAX_BYTES) return null;
            const { peaks, durationMs } = await deps.peaks(path);
            return { peaks: scaledPeaks(peaks), fileMs: durationMs };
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

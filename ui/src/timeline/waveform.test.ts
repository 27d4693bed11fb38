import { describe, expect, it, vi } from "vitest";
import {
    createWaveformLoader,
    scaledPeaks,
    waveformCanvasWidth,
    waveformCopies,
    waveformFileMs,
    WAVEFORM_MAX_BYTES,
} from "./waveform";

describe("waveform peaks", () => {
    it("divides the buckets' peaks by the largest", () => {
        expect(scaledPeaks([0.5, 0.25, 0.125, 0])).toEqual([1, 0.5, 0.25, 0]);
    });

    it.each<[string, number, number]>([
        ["a quiet file keeps its level under the 0.01 floor", 0.005, 0.5],
        ["silence stays flat", 0, 0],
        ["a loud file reaches 1", 0.8, 1],
    ])("%s", (_, level, first) => {
        const peaks = scaledPeaks(new Array<number>(600).fill(level));
        expect(peaks[0]).toBeCloseTo(first);
        expect(peaks.every((p) => p === peaks[0])).toBe(true);
    });
});

describe("the waveform's canvas", () => {
    it.each<[string, number, number, number]>([
        ["a block of ten seconds at the default zoom", 600, 1, 600],
        ["on a screen of two pixels to a point", 600, 2, 1200],
        ["a clip of a day at the default zoom", 5_184_000, 1, 8192],
        ["a block of no width", 0, 1, 1],
    ])("%s", (_, css, ratio, width) => {
        expect(waveformCanvasWidth(css, ratio)).toBe(width);
    });
});

describe("waveform copies", () => {
    it.each<[string, number, number, number, number[]]>([
        ["a clip as long as the file", 10_000, 0, 10_000, [0]],
        ["a clip shorter than the file", 4_000, 0, 10_000, [0]],
        ["a clip longer than the file repeats it", 25_000, 0, 10_000, [0, 10_000, 20_000]],
        ["a trimmed head shifts every copy", 25_000, 3_000, 10_000, [-3_000, 7_000, 17_000]],
        ["a head past the file's end wraps", 10_000, 12_000, 10_000, [-2_000, 8_000]],
        ["an unknown length draws nothing", 10_000, 0, 0, []],
    ])("%s", (_, clip, sourceIn, file, copies) => {
        expect(waveformCopies(clip, sourceIn, file)).toEqual(copies);
    });

    it("stops at 200 copies", () => {
        expect(waveformCopies(3_600_000, 0, 100)).toHaveLength(200);
    });

    it("draws one copy of a source that plays once, at the file's own scale", () => {
        expect(waveformCopies(25_000, 3_000, 10_000, false)).toEqual([-3_000]);
    });

    it.each<[string, number | undefined, number | undefined, number]>([
        ["the length the clip knows comes first", 4_000, 4_100, 4_000],
        ["an unknown length takes the decoded one", undefined, 4_100, 4_100],
        ["a zero length takes the decoded one", 0, 4_100, 4_100],
        ["nothing known spreads one copy across the block", undefined, undefined, 9_000],
    ])("file length: %s", (_, known, decoded, file) => {
        expect(waveformFileMs(known, decoded, 9_000)).toBe(file);
    });
});

describe("waveform loader", () => {
    function loader(sizes: Record<string, number | undefined>, failing: string[] = []) {
        let running = 0;
        let most = 0;
        const deps = {
            size: vi.fn(async (path: string) => sizes[path]),
            peaks: vi.fn(async (path: string) => {
                running++;
                most = Math.max(most, running);
                await new Promise((r) => setTimeout(r, 5));
                running--;
                if (failing.includes(path)) throw new Error("could not read that audio");
                return { peaks: new Array<number>(600).fill(0.5), durationMs: 1500 };
            }),
        };
        return { load: createWaveformLoader(deps), deps, most: () => most };
    }

    it("reads one file at a time, once per file and stamp", async () => {
        const { load, deps, most } = loader({ "/a.mp3": 1000, "/b.wav": 2000 });
        const answers = await Promise.all([load("/a.mp3", 1), load("/b.wav", 1), load("/a.mp3", 1), load("/a.mp3", 2)]);
        expect(answers.every((a) => a?.peaks.length === 600 && a.peaks[0] === 1 && a.fileMs === 1500)).toBe(true);
        expect(deps.peaks).toHaveBeenCalledTimes(3);
        expect(most()).toBe(1);
    });

    it("shows nothing for files over 80 MiB or that fail", async () => {
        const { load, deps } = loader({ "/big.wav": WAVEFORM_MAX_BYTES + 1, "/edge.wav": WAVEFORM_MAX_BYTES }, [
            "/gone.mp3",
        ]);
        expect(await load("/big.wav")).toBeNull();
        expect(deps.peaks).not.toHaveBeenCalledWith("/big.wav");
        expect((await load("/edge.wav"))?.peaks).toHaveLength(600);
        expect(await load("/gone.mp3")).toBeNull();
    });
});

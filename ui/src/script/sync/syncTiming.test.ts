import { describe, expect, it } from "vitest";
import { randomCameraMove } from "../../tables/camera";
import { newDraft, type BeatGrid, type SyncDraft, type SyncItem } from "./syncDraft";
import { beatSyncCuts, buildChecks, computeCuts, dragCut, syncSlots, tapTempo, timingValid } from "./syncTiming";

const item = (label: string, kind: SyncItem["kind"] = "image"): SyncItem => ({
    id: `it_${label}`,
    kind,
    path: `/p/media/${label}`,
    label,
    kenBurns: randomCameraMove(() => 0.3),
});

/** A steady grid: a beat every 500 ms over `ms`, bars of four, quiet then loud from bar 4. */
function grid(ms: number): BeatGrid {
    const beats = Array.from({ length: Math.floor(ms / 500) }, (_, i) => i * 500);
    return {
        bpm: 120,
        beats,
        downbeat: 0,
        barEnergy: beats.filter((_, i) => i % 4 === 0).map((_, b) => (b < 4 ? 0.3 : 0.9)),
    };
}

function draft(fields: Partial<SyncDraft>): SyncDraft {
    return { ...newDraft("proj_t"), audio: { path: "/p/audio/a.wav", label: "a.wav", durationMs: 10000 }, ...fields };
}

describe("beat cuts", () => {
    it.each([
        ["every bar for 4 pictures, spread over the bar lines", 4, 4, "fit", [2000, 6000, 8000], []],
        [
            "halved when the bars are too few",
            8,
            16,
            "fit",
            [1000, 3000, 4000, 5000, 6000, 8000, 9000],
            ["There are more pictures than cuts at this pace, so they change faster than you picked to fit them all."],
        ],
        [
            "too many",
            30,
            4,
            "fit",
            [],
            ["30 pictures are more than there are beats to cut on. Remove some, or loop fewer."],
        ],
        [
            "loop fills the track",
            2,
            4,
            "loop",
            [2000, 4000, 6000, 8000],
            ["Your 2 pictures play about 3 times round to fill the track."],
        ],
    ])("%s", (_, n, rate, fill, cuts, notes) => {
        const items = Array.from({ length: n as number }, (_, i) => item(`${i + 1}.jpg`));
        const d = draft({ mode: "beat", items, beatGrid: grid(10000) });
        d.beatSettings = { ...d.beatSettings, rate: rate as number, fill: fill as "fit" | "loop" };
        const plan = beatSyncCuts(d);
        expect(plan.cuts).toEqual(cuts);
        expect(plan.notes).toEqual(notes);
    });

    it("warns of an unclear beat unless the tempo was set", () => {
        const d = draft({ mode: "beat", items: [item("1.jpg")], beatGrid: grid(10000) });
        d.beat = { bpm: 120, confidence: 0.2 } as SyncDraft["beat"];
        expect(beatSyncCuts(d).notes[0]).toMatch(/^This track has no clear steady beat/);
        d.beatSettings = { ...d.beatSettings, bpm: 120 };
        expect(beatSyncCuts(d).notes).toEqual([]);
    });
});

describe("slots and validity", () => {
    it("slots run from cut to cut; looped pictures repeat in order", () => {
        expect(syncSlots([3000, 6000], 9000, 2)).toEqual([
            { startMs: 0, endMs: 3000, item: 0 },
            { startMs: 3000, endMs: 6000, item: 1 },
            { startMs: 6000, endMs: 9000, item: 0 },
        ]);
    });

    const three = [item("1.jpg"), item("2.jpg"), item("3.jpg")];
    it.each([
        ["auto cuts", draft({ items: three, cuts: [3000, 6000] }), true],
        ["no audio", draft({ items: three, cuts: [3000, 6000], audio: undefined }), false],
        ["a cut too few", draft({ items: three, cuts: [3000] }), false],
        ["cuts too close", draft({ items: three, cuts: [3000, 3200] }), false],
        ["last slot too short", draft({ items: three, cuts: [3000, 9800] }), false],
        [
            "too many pictures",
            draft({ items: three, cuts: [3000, 6000], audio: { path: "a", label: "a", durationMs: 800 } }),
            false,
        ],
        [
            "guided: one picture per scene",
            draft({
                mode: "guided",
                items: three.slice(0, 2),
                cuts: [5000],
                guide: [
                    { id: "g1", startMs: 0, endMs: 5000, text: "" },
                    { id: "g2", startMs: 5000, endMs: 10000, text: "" },
                ],
            }),
            true,
        ],
        [
            "guided: a picture short",
            draft({
                mode: "guided",
                items: three.slice(0, 1),
                cuts: [],
                guide: [
                    { id: "g1", startMs: 0, endMs: 5000, text: "" },
                    { id: "g2", startMs: 5000, endMs: 10000, text: "" },
                ],
            }),
            false,
        ],
        [
            "exact with a timing error",
            draft({ mode: "exact", items: [item("01_00-02.jpg"), item("02_00-02.jpg")], cuts: [2000] }),
            false,
        ],
        ["beat without a grid", draft({ mode: "beat", items: three, cuts: [3000, 6000] }), false],
    ])("%s", (_, d, valid) => {
        expect(timingValid(d)).toBe(valid);
    });

    it("exact mode cuts at the names' times", () => {
        const d = draft({ mode: "exact", items: [item("01.jpg"), item("02_00-04.jpg"), item("03.jpg")], pacing: 0 });
        expect(computeCuts(d)).toEqual([4000, 7000]);
    });

    it("checks before building", () => {
        const many = Array.from({ length: 40 }, (_, i) => item(`${i + 1}.jpg`));
        expect(buildChecks(draft({ items: many, cuts: [] }))).toEqual([
            "40 pictures don't fit in 0:10 of audio. Remove some, or bring a longer recording.",
        ]);
        expect(buildChecks(draft({ items: three, cuts: [400, 6000] }))).toEqual([
            "1 picture is on screen for under half a second and will only flash. Use fewer pictures or move the cuts.",
        ]);
        const long = draft({ items: three, cuts: [30000, 60000], audio: { path: "a", label: "a", durationMs: 90000 } });
        expect(buildChecks(long)).toEqual([
            "Each picture stays on screen for over 20 seconds. More pictures would keep the video moving.",
        ]);
    });
});

describe("dragging a cut", () => {
    it.each([
        ["free", [3000, 6000], 0, 4000, undefined, [4000, 6000]],
        ["kept 500 ms from the next", [3000, 6000], 0, 5900, undefined, [5500, 6000]],
        ["kept 500 ms from the start", [3000, 6000], 0, 100, undefined, [500, 6000]],
        ["onto the nearest beat", [3000, 6000], 1, 7200, [5000, 7000, 7500], [3000, 7000]],
        ["a beat too near a neighbour is not taken", [3000, 6000], 0, 5800, [5800], [5500, 6000]],
    ])("%s", (_, cuts, i, ms, beats, out) => {
        expect(dragCut(cuts, i, ms, 10000, beats)).toEqual(out);
    });
});

describe("tapping the tempo", () => {
    const tapAll = (times: number[]) =>
        times.reduce<{ taps: number[]; bpm?: number }>((s, t) => tapTempo(s.taps, t), { taps: [] });
    it.each([
        ["three taps set nothing", [0, 500, 1000], undefined],
        ["four taps at 500 ms: 120 BPM", [0, 500, 1000, 1500], 120],
        ["a pause over 2 s starts over", [0, 500, 1000, 3100, 3600, 4100], undefined],
        ["fast taps are doubled back into range", [0, 210, 420, 630, 840], 142.9],
    ])("%s", (_, times, bpm) => {
        expect(tapAll(times).bpm).toBe(bpm);
    });

    it("keeps the last 12 taps", () => {
        expect(tapAll(Array.from({ length: 20 }, (_, i) => i * 600)).taps).toEqual(
            Array.from({ length: 12 }, (_, i) => (i + 8) * 600),
        );
    });
});

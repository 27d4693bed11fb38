import { describe, expect, it } from "vitest";
import { autoCuts, exactCuts, pausesOf, sortByTimes, timingChecks, worstLevels, type Pause } from "./syncCuts";
import type { Timed } from "./timingFile";

const pause = (at: number, len = 600): Pause => ({ at, len });
const at = (...ms: (number | undefined)[]): Timed[] => ms.map((startMs) => (startMs === undefined ? {} : { startMs }));

describe("auto cuts", () => {
    const pauses = [pause(2600), pause(5300), pause(7900, 200)];

    it.each([
        ["pacing 0: even cuts whatever the pauses", 0, [2500, 5000, 7500]],
        ["pacing 1: the pauses' midpoints", 1, [2600, 5300, 7900]],
        ["pacing 0.05: pauses beyond the window are passed over", 0.05, [2500, 5000, 7500]],
    ])("%s", (_, pacing, cuts) => {
        expect(autoCuts(0, 10000, 4, pauses, pacing)).toEqual(cuts);
    });

    it("prefers the longer of two pauses at the same distance", () => {
        expect(autoCuts(0, 10000, 2, [pause(4600, 200), pause(5400, 1000)], 1)).toEqual([5400]);
    });

    it("works on a span of its own and ignores pauses outside it", () => {
        expect(autoCuts(10000, 20000, 2, [pause(10000), pause(15200), pause(20000)], 1)).toEqual([15200]);
    });

    it("keeps the minimum gap when pictures are crowded", () => {
        const cuts = autoCuts(0, 1000, 3, [pause(100), pause(900)], 1);
        expect(cuts).toEqual([333, 667]);
        expect(autoCuts(0, 5000, 1, [], 1)).toEqual([]);
    });

    it("pauses come from silences and word gaps of 120 ms or more", () => {
        const words = [
            { word: "a", startMs: 0, endMs: 500 },
            { word: "b", startMs: 600, endMs: 900 },
            { word: "c", startMs: 1100, endMs: 1400 },
        ];
        expect(
            pausesOf(
                [
                    [3000, 3400],
                    [5000, 5000],
                ],
                words,
            ),
        ).toEqual([pause(1000, 200), { at: 3200, len: 400 }]);
    });
});

describe("timing checks", () => {
    const labels = ["a.jpg", "b.jpg", "c.jpg", "d.jpg"];
    const texts = (times: Timed[], length = 10000) => {
        const c = timingChecks(labels, times, length);
        return c.issues.map((i) => `${i.level}: ${i.text}`);
    };

    it.each([
        [
            "no start anywhere",
            at(undefined, undefined, undefined, undefined),
            [
                "error: None of these pictures has a start time. Put it in each file name, like 02_00-07.5.jpg, or add a cue sheet, Audacity labels or subtitles.",
            ],
        ],
        ["equal starts", at(0, 3000, 3000, 6000), ["error: b.jpg and c.jpg both start at 0:03."]],
        [
            "out of order",
            at(0, 5000, 4000, 6000),
            ["error: c.jpg starts at 0:04, before b.jpg (0:05), which comes earlier in the list."],
        ],
        [
            "past the end, first late",
            at(1500, 3000, 5000, 12000),
            [
                "error: d.jpg starts at 0:12, but the audio is only 0:10 long.",
                "warning: a.jpg is first but starts at 0:01.5. It will start at 0:00, so the video doesn't open on black.",
            ],
        ],
        [
            "one picture too short",
            at(0, 3000, 3200, 6000),
            ["warning: b.jpg is on screen for only 200 ms before the next picture."],
        ],
        [
            "untimed pictures squeezed",
            at(0, 5000, undefined, 5500),
            [
                "warning: 2 pictures (b.jpg to c.jpg) have to fit between 0:05 and 0:05.5, which is too short.",
                "info: 1 picture has no time, so it is spread between the timed pictures around it.",
            ],
        ],
        [
            "untimed pictures spread",
            at(undefined, undefined, 5000, undefined),
            ["info: 2 pictures have no time, so they are spread between the timed pictures around them."],
        ],
    ])("%s", (_, times, expected) => {
        expect(texts(times)).toEqual(expected);
    });

    it("marks the list out of order and sorts by the times, untimed pictures following their timed one", () => {
        const times = at(0, 8000, undefined, 2000);
        expect(timingChecks(labels, times, 10000).outOfOrder).toBe(true);
        expect(sortByTimes(labels, times)).toEqual(["a.jpg", "d.jpg", "b.jpg", "c.jpg"]);
    });
});

describe("the worst level of each picture in the table", () => {
    const labels = ["a.jpg", "b.jpg", "c.jpg", "d.jpg"];
    it.each([
        ["all timed and clear", at(0, 2000, 4000, 6000), 10000, [undefined, undefined, undefined, undefined]],
        // The warning on the first picture and the info on the untimed ones stay apart.
        ["first late, one untimed", at(1000, undefined, 4000, 6000), 10000, ["warning", "info", undefined, undefined]],
        // b and c start together: their error; d only has the info of untimed pictures.
        ["errors beat the rest", at(0, 3000, 3000, undefined), 10000, [undefined, "error", "error", "info"]],
        [
            "a squeezed stretch warns every picture in it",
            at(0, 9800, undefined, undefined),
            10000,
            [undefined, "warning", "warning", "warning"],
        ],
    ])("%s", (_, times, length, levels) => {
        expect(worstLevels(timingChecks(labels, times, length).issues, labels.length)).toEqual(levels);
    });

    it("a picture named by several issues shows the worst", () => {
        const issues = [
            { level: "info" as const, text: "i", items: [0, 1] },
            { level: "error" as const, text: "e", items: [1] },
            { level: "warning" as const, text: "w", items: [0, 1, 9] },
        ];
        expect(worstLevels(issues, 3)).toEqual(["warning", "error", undefined]);
    });
});

describe("exact cuts", () => {
    it("cuts at every given start; the untimed are spread inside their stretch", () => {
        expect(exactCuts(at(2000, undefined, 6000, undefined), 10000, [], 0, false, false)).toEqual([3000, 6000, 8000]);
    });

    it("equal starts give an error and no cuts", () => {
        const times = at(0, 3000, 3000);
        const check = timingChecks(["a", "b", "c"], times, 10000);
        expect(check.hasError).toBe(true);
        expect(exactCuts(times, 10000, [], 0.7, false, check.hasError)).toEqual([]);
    });

    it.each([
        ["a pause 250 ms away", [pause(3250)], [3250]],
        ["a pause 350 ms away is too far", [pause(3350)], [3000]],
        ["the nearer of two", [pause(2800), pause(3100)], [3100]],
        ["never within 300 ms of the next start", [pause(3250)], [3000], 3500],
    ])("snap: %s", (_, pauses, cuts, next?: number) => {
        const times = next === undefined ? at(0, 3000) : at(0, 3000, next);
        const got = exactCuts(times, 10000, pauses, 0, true, false);
        expect(got.slice(0, 1)).toEqual(cuts);
    });
});

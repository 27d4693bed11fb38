import { describe, expect, it } from "vitest";
import { cutLongSpan, cutRecordingIntoScenes, NOTHING_TO_CUT, recordingPlan, sceneBoundaries } from "./recording";
import { timed } from "./timedWords.fixture";
import { systemClock } from "../store/clock";

describe("recording plan", () => {
    it("cuts a 20 s sentence with no pause after 6.72 s after its first word", () => {
        const toks = [
            { word: "Long", startMs: 0, endMs: 19000 },
            { word: "end.", startMs: 19000, endMs: 20000 },
        ];
        expect(cutLongSpan(toks, 0, false).map((s) => s.text)).toEqual(["Long", "end."]);
    });

    it("cuts a long sentence at its longest pause, clause pauses counting more", () => {
        const toks = timed(Array.from({ length: 50 }, (_, i) => `w${i}`).join(" "), 400, 300).map((t, i) =>
            i >= 25 ? { ...t, startMs: t.startMs + 300, endMs: t.endMs + 300 } : t,
        );
        toks[20] = { ...toks[20]!, word: "w20," };
        // Pauses are 100 ms; before w25 it is 400 ms, after "w20," 100 + 250 ms.
        const spans = cutLongSpan(toks, 0, true);
        expect(spans.map((s) => [s.text.split(" ").at(-1), s.entry])).toEqual([
            ["w24", true],
            ["w49", false],
        ]);
    });

    it.each([
        [
            "groups sentences near 9.6 s",
            "One two three four. Five six seven eight. Nine ten eleven twelve.",
            [
                ["One two three four. Five six seven eight.", 0, 7900],
                ["Nine ten eleven twelve.", 8000, 11900],
            ],
        ],
        [
            "folds a group under 3.2 s into its neighbour",
            "One two three four. Five six seven eight. Nine ten.",
            [["One two three four. Five six seven eight. Nine ten.", 0, 9900]],
        ],
    ])("%s", (_, text, expected) => {
        const heard = timed(text.replace(/\./gu, ""), 1000, 900);
        const plan = recordingPlan(text, heard, 12000);
        expect(plan.map((p) => [p.narration, p.startMs, p.endMs])).toEqual(expected);
    });

    it("a new paragraph closes a group", () => {
        const text =
            "One two three four five six seven eight.\n\nNine ten eleven twelve thirteen fourteen fifteen sixteen.";
        const heard = timed(text.replace(/\./gu, ""), 500, 400);
        expect(recordingPlan(text, heard, 8000)).toHaveLength(2);
    });

    it.each([
        [
            "the middle of the pause",
            [
                [0, 1000],
                [2000, 3000],
            ],
            4000,
            [0, 1500, 4000],
        ],
        [
            "touching groups cut at the next start",
            [
                [0, 1000],
                [1000, 3000],
            ],
            4000,
            [0, 1000, 4000],
        ],
        [
            "boundaries pushed 200 ms apart",
            [
                [0, 50],
                [60, 100],
                [110, 3000],
            ],
            4000,
            [0, 200, 400, 4000],
        ],
        [
            "kept 200 ms before the end",
            [
                [0, 3990],
                [3995, 4000],
            ],
            4000,
            [0, 3800, 4000],
        ],
    ])("boundaries: %s", (_, groups, total, expected) => {
        const plan = (groups as number[][]).map(([a, b]) => ({ startMs: a!, endMs: b! }));
        expect(sceneBoundaries(plan, total as number)).toEqual(expected);
    });

    it("slices one take per scene with relative word timings", async () => {
        const rec = {
            path: "/p/voiceover_1.mp3",
            label: "take",
            durationMs: 4000,
            transcript: "Hello there. Bye now.",
            words: [
                { word: "Hello", startMs: 0, endMs: 500 },
                { word: "there.", startMs: 500, endMs: 1000 },
                { word: "Bye", startMs: 2000, endMs: 2500 },
                { word: "now.", startMs: 2500, endMs: 3000 },
            ],
        };
        const plan = [
            { narration: "Hello there.", startMs: 0, endMs: 1000, spans: [] },
            { narration: "Bye now.", startMs: 2000, endMs: 3000, spans: [] },
        ];
        const phases: string[] = [];
        let asked: unknown;
        const scenes = await cutRecordingIntoScenes("proj_1", rec, plan, {
            slice: async (req) => {
                asked = req;
                return req.cuts.map((c) => ({
                    sceneId: c.sceneId,
                    path: `/p/${c.sceneId}.mp3`,
                    durationMs: c.endMs - c.startMs,
                }));
            },
            progress: (p) => phases.push(`${p.phase}: ${p.message}`),
            clock: systemClock,
        });
        expect(phases).toEqual(["slicing: Cutting the narration into 2 scenes…"]);
        expect((asked as { cuts: { startMs: number; endMs: number }[] }).cuts.map((c) => [c.startMs, c.endMs])).toEqual(
            [
                [0, 1500],
                [1500, 4000],
            ],
        );
        expect(scenes[1]!.audio).toMatchObject({ durationMs: 2500, sourceInMs: 1500 });
        expect(scenes[1]!.words).toEqual([
            { word: "Bye", startMs: 500, endMs: 1000 },
            { word: "now.", startMs: 1000, endMs: 1500 },
        ]);
        await expect(
            cutRecordingIntoScenes("p", rec, [], { slice: async () => [], progress: () => {}, clock: systemClock }),
        ).rejects.toThrow(NOTHING_TO_CUT);
    });
});

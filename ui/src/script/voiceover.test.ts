import { beforeEach, describe, expect, it } from "vitest";
import {
    matchTokens,
    splitTimedWords,
    tidyTranscript,
    timeScriptLines,
    timeScriptWords,
    type TimedWord,
} from "./align";
import { importVoiceover, listenVoiceoverProgress, resetVoiceoverProgress, voiceoverProgress } from "./importVoiceover";
import { cutLongSpan, cutRecordingIntoScenes, NOTHING_TO_CUT, recordingPlan, sceneBoundaries } from "./recording";

/** Timed words, one every `step` ms, each lasting `len` ms. */
function timed(text: string, step = 400, len = 300, from = 0): TimedWord[] {
    return text
        .split(/\s+/u)
        .filter(Boolean)
        .map((w, i) => ({ word: w, startMs: from + i * step, endMs: from + i * step + len }));
}

describe("transcript tidying", () => {
    it.each([
        [
            "a dollar sign the transcriber kept only in its words",
            "It cost 5 dollars.",
            [
                ["It", 0],
                ["cost", 1],
                ["$5", 2],
                ["dollars.", 3],
            ],
            "It cost $5 dollars.",
        ],
        [
            "a percent sign",
            "Up 20 today",
            [
                ["Up", 0],
                ["20%", 1],
                ["today", 2],
            ],
            "Up 20% today",
        ],
        [
            "a sign after leading punctuation",
            "(5) items",
            [
                ["(€5)", 0],
                ["items", 1],
            ],
            "(€5) items",
        ],
        [
            "skipped number pieces join the token before",
            "It was 1 today",
            [
                ["It", 0],
                ["was", 1],
                ["1", 2],
                [",000", 3],
                ["today", 4],
            ],
            "It was 1,000 today",
        ],
    ])("%s", (_, text, ws, expected) => {
        const words = (ws as [string, number][]).map(([w, i]) => ({ word: w, startMs: i * 400, endMs: i * 400 + 300 }));
        expect(tidyTranscript(text as string, words)).toBe(expected);
    });

    it("splits a timed word with spaces by letter counts", () => {
        expect(splitTimedWords([{ word: "ab cdef", startMs: 0, endMs: 600 }])).toEqual([
            { word: "ab", startMs: 0, endMs: 200 },
            { word: "cdef", startMs: 200, endMs: 600 },
        ]);
    });
});

describe("token matching", () => {
    it("widens the search window after each miss", () => {
        // The script's first words are never said; "target" lies 20 words into the recording.
        const heard = timed(`${Array.from({ length: 20 }, (_, i) => `w${i}`).join(" ")} target after`);
        // One miss gives a window of 16 words: too short. Two misses give 32.
        expect(matchTokens(["nope1", "target"], heard)).toEqual([-1, -1]);
        expect(matchTokens(["nope1", "nope2", "target"], heard)).toEqual([-1, -1, 20]);
    });

    it("prefers a candidate confirmed by the next tokens", () => {
        const heard = timed("the cat sat on the dog ran");
        expect(matchTokens(["the", "dog", "ran"], heard)).toEqual([4, 5, 6]);
    });
});

describe("timing script lines", () => {
    it("a line the recording never says shares the gap around it", () => {
        const heard = timed("alpha beta gamma delta", 1000, 500);
        const lines = timeScriptLines(
            [
                { text: "alpha beta", para: 0 },
                { text: "unsaid words here", para: 0 },
                { text: "gamma delta", para: 0 },
            ],
            heard,
            5000,
        );
        expect(lines.map((l) => [l.startMs, l.endMs])).toEqual([
            [0, 1500],
            [1500, 2000],
            [2000, 3500],
        ]);
    });

    it("unmatched lines at the end share the time up to the total", () => {
        const lines = timeScriptLines(
            [
                { text: "alpha", para: 0 },
                { text: "x y", para: 0 },
                { text: "z", para: 0 },
            ],
            timed("alpha", 1000, 1000),
            4000,
        );
        expect(lines.map((l) => [l.startMs, l.endMs])).toEqual([
            [0, 1000],
            [1000, 3000],
            [3000, 4000],
        ]);
    });

    it("times every word", () => {
        expect(timeScriptWords("alpha beta", timed("alpha beta"), 1000)).toEqual([
            { word: "alpha", startMs: 0, endMs: 300 },
            { word: "beta", startMs: 400, endMs: 700 },
        ]);
    });
});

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
            cutRecordingIntoScenes("p", rec, [], { slice: async () => [], progress: () => {} }),
        ).rejects.toThrow(NOTHING_TO_CUT);
    });
});

describe("importing a voiceover", () => {
    beforeEach(() => resetVoiceoverProgress());

    it("imports, transcribes and tidies, following progress events while busy", async () => {
        let emit: (p: { phase: string; value: number; message: string }) => void = () => {};
        const stop = listenVoiceoverProgress({ listen: (_e, fn) => ((emit = fn), () => {}) });
        const calls: [string, unknown][] = [];
        const answer = await importVoiceover(
            {
                invoke: async <T>(name: string, args?: Record<string, unknown>) => {
                    calls.push([name, args]);
                    if (name === "audio_import") return { path: "/p/v.mp3", label: "v", durationMs: 9000 } as T;
                    emit({ phase: "transcribing", value: 0.5, message: "half" });
                    expect(voiceoverProgress.getState()).toMatchObject({
                        busy: true,
                        phase: "transcribing",
                        value: 0.5,
                    });
                    return { text: "It cost 5", words: timed("It cost $5"), durationMs: 8000 } as T;
                },
                listen: () => () => {},
            },
            "proj_1",
            "/home/me/v.mp3",
            "groq",
            "",
        );
        stop();
        expect(calls[1]).toEqual(["whisper_transcribe", { req: { provider: "groq", audioPath: "/p/v.mp3" } }]);
        expect(answer).toMatchObject({ path: "/p/v.mp3", durationMs: 8000, transcript: "It cost $5" });
        expect(voiceoverProgress.getState()).toMatchObject({ busy: false, value: 1, message: "Transcribed." });
    });

    it("a failed transcription leaves the store idle with the error", async () => {
        const deps = {
            invoke: async <T>(name: string) => {
                if (name === "audio_import") return { path: "/p/v.mp3", label: "v", durationMs: 1 } as T;
                throw "the transcription service refused the key";
            },
            listen: () => () => {},
        };
        await expect(importVoiceover(deps, "p", "/x.mp3", "groq", "en")).rejects.toBe(
            "the transcription service refused the key",
        );
        expect(voiceoverProgress.getState()).toEqual({
            busy: false,
            phase: "preparing",
            value: 0,
            message: "",
            error: "the transcription service refused the key",
        });
    });
});

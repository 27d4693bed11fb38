import { beforeEach, describe, expect, it } from "vitest";
import { importVoiceover, listenVoiceoverProgress, resetVoiceoverProgress, voiceoverProgress } from "./importVoiceover";
import { timed } from "./timedWords.fixture";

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

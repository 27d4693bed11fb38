import { describe, expect, it } from "vitest";
import { presentFailure, serviceWaitLine } from "./serviceSentences";

describe("failure sentences", () => {
    it.each([
        [
            "GROQ_API_KEY is not set — add it in Settings",
            "Groq has no key yet — add it in Settings → API keys, under Language & Transcription",
        ],
        [
            "MODAL_ENDPOINT_URL is not set — add it in Settings",
            "Modal endpoint has no address yet — add it in Settings → API keys, under AI Images",
        ],
        // inside a longer sentence, as a voice list reports it
        [
            "error: DEEPGRAM_API_KEY is not set — add it in Settings",
            "error: Deepgram has no key yet — add it in Settings → API keys, under Text to Speech",
        ],
        // sentences that already speak the user's language stay as they are
        [
            "Replicate can't be reached — check your connection and try again.",
            "Replicate can't be reached — check your connection and try again.",
        ],
        ["SOME_OTHER_NAME is not set — add it in Settings", "SOME_OTHER_NAME is not set — add it in Settings"],
    ])("%s", (native, shown) => {
        expect(presentFailure(native)).toBe(shown);
    });

    it("says what a wait is for and which try comes next", () => {
        expect(serviceWaitLine({ service: "Groq", try: 3, seconds: 19.6, reason: "busy" })).toBe(
            "Groq is busy — trying again in 20 s (try 3)",
        );
        expect(serviceWaitLine({ service: "Ollama", try: 2, seconds: 2, reason: "unreachable" })).toBe(
            "Ollama can't be reached — trying again in 2 s (try 2 of 3)",
        );
    });
});

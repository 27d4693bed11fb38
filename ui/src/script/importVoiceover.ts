// Importing the user's recording into a project and transcribing it, with the shared progress the panels show.

import { createStore } from "zustand/vanilla";
import { tidyTranscript, type TimedWord } from "./align";

export interface VoiceoverProgressState {
    busy: boolean;
    phase: string;
    value: number;
    message: string;
    error: string | undefined;
}

const initial = (): VoiceoverProgressState => ({
    busy: false,
    phase: "preparing",
    value: 0,
    message: "",
    error: undefined,
});

export const voiceoverProgress = createStore<VoiceoverProgressState>()(() => initial());

export function resetVoiceoverProgress(): void {
    voiceoverProgress.setState(initial(), true);
}

export interface ImportedVoiceover {
    path: string;
    label: string;
    durationMs: number;
    transcript: string;
    words: TimedWord[];
}

export interface VoiceoverDeps {
    invoke: <T>(name: string, args?: Record<string, unknown>) => Promise<T>;
    listen: (event: string, fn: (payload: { phase: string; value: number; message: string }) => void) => () => void;
}

/** Follows "voiceover://progress" while busy; answers the function that stops listening. */
export function listenVoiceoverProgress(deps: Pick<VoiceoverDeps, "listen">): () => void {
    return deps.listen("voiceover://progress", (p) => {
        if (!voiceoverProgress.getState().busy) return;
        voiceoverProgress.setState({ phase: p.phase, value: p.value, message: p.message });
    });
}

function errorText(e: unknown): string {
    return e instanceof Error ? e.message : String(e);
}

/** Copies the recording into the project, transcribes it with word timings and tidies the transcript. */
export async function importVoiceover(
    deps: VoiceoverDeps,
    projectId: string,
    srcPath: string,
    provider: string,
    language: string | undefined,
): Promise<ImportedVoiceover> {
    voiceoverProgress.setState({
        busy: true,
        phase: "preparing",
        value: 0.02,
        message: "Importing the recording…",
        error: undefined,
    });
    try {
        const imported = await deps.invoke<{ path: string; label: string; durationMs: number }>("audio_import", {
            projectId,
            srcPath,
        });
        const req: Record<string, unknown> = { provider, audioPath: imported.path };
        if (language && language.trim()) req.language = language;
        const heard = await deps.invoke<{ text: string; words: TimedWord[]; durationMs?: number }>(
            "whisper_transcribe",
            { req },
        );
        const words = Array.isArray(heard.words) ? heard.words : [];
        voiceoverProgress.setState({ busy: false, value: 1, message: "Transcribed." });
        return {
            path: imported.path,
            label: imported.label,
            durationMs: heard.durationMs && heard.durationMs > 0 ? heard.durationMs : imported.durationMs,
            transcript: tidyTranscript(heard.text ?? "", words),
            words,
        };
    } catch (e) {
        voiceoverProgress.setState({ ...initial(), error: errorText(e) }, true);
        throw e;
    }
}

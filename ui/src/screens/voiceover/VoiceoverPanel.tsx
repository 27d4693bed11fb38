// Bring your own voiceover: choose and transcribe a recording, then edit its transcript and see the planned scenes.

import { countText } from "../../project/countText";
import { useMemo, useState } from "react";
import { useStore } from "zustand";
import { invoke, inWindow, listen } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import type { Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { TRANSCRIPTION_SERVICES } from "../../tables/services";
import { transcriptionLanguages } from "../../tables/languages";
import { Button, Warning } from "../shell/kit";
import { recordingPlan } from "../../script/recording";
import { wordCount } from "../../script/sentences";
import { canJoin, joinScenes, lengthText, splitSceneAt } from "../wizard/wizardModel";
import { importVoiceover, listenVoiceoverProgress, voiceoverProgress } from "../../script/importVoiceover";

export const RECORDING_EXTENSIONS = ["mp3", "wav", "m4a", "aac", "ogg", "flac", "opus", "wma"];

const PHASE_LINES: Record<string, string> = {
    transcribing: "Long recordings are split at the pauses and transcribed in parts.",
    slicing: "Cutting your reading into one file per scene.",
    preparing: "Preparing the audio for transcription.",
};

function fileLabel(path: string): string {
    const name = path.split(/[\\/]/u).pop() ?? path;
    return name.replace(/\.[^.]+$/u, "");
}

export function VoiceoverPanel({ project }: { project: Project }) {
    const progress = useStore(voiceoverProgress);
    const [chosen, setChosen] = useState<string | undefined>();
    const [replacing, setReplacing] = useState(false);
    const [message, setMessage] = useState<string | undefined>();
    const vo = project.voiceover;
    const plan = useMemo(() => (vo ? recordingPlan(vo.transcript, vo.words, vo.durationMs) : []), [vo]);
    const languages = transcriptionLanguages(project.transcription);

    const choose = async () => {
        setMessage(undefined);
        if (!inWindow()) return setMessage("Recordings can only be brought in inside the Lumarro window.");
        const picked = await dialogs.open({
            title: "Choose a recording",
            filters: [{ name: "Audio", extensions: RECORDING_EXTENSIONS }],
        });
        if (typeof picked === "string") setChosen(picked);
    };
    const transcribe = async () => {
        if (!chosen) return;
        const stop = listenVoiceoverProgress({ listen });
        try {
            const rec = await importVoiceover(
                { invoke, listen },
                project.id,
                chosen,
                project.transcription,
                project.transcriptionLanguage,
            );
            if (appStore.getState().project?.id !== project.id) return;
            appStore.getState().patchProject({
                voiceover: rec,
                scriptSource: "voiceover",
                ...(project.title.trim() ? {} : { title: fileLabel(chosen) }),
            });
            setChosen(undefined);
            setReplacing(false);
        } catch {
            // The error is in the shared progress and shown below.
        } finally {
            stop();
        }
    };
    const setTranscript = (transcript: string) =>
        vo && appStore.getState().patchProject({ voiceover: { ...vo, transcript } });

    if (!vo || replacing) {
        return (
            <section
                className="flex flex-col gap-3 rounded-xl border border-border bg-surface p-4"
                data-panel="voiceover"
            >
                <h3 className="font-medium">Bring your own voiceover</h3>
                <div className="flex items-center gap-3">
                    <Button id="choose-recording" onClick={() => void choose()}>
                        Choose a recording
                    </Button>
                    <span className="truncate text-sm text-muted" id="chosen-recording">
                        {chosen ?? ""}
                    </span>
                </div>
                <label className="flex items-center gap-2 text-sm">
                    Transcribe with
                    <select
                        value={project.transcription}
                        onChange={(e) => appStore.getState().patchProject({ transcription: e.target.value })}
                        className="rounded-lg border border-border bg-surface px-2 py-1"
                    >
                        {TRANSCRIPTION_SERVICES.map((s) => (
                            <option key={s.id} value={s.id}>
                                {s.label}
                            </option>
                        ))}
                    </select>
                </label>
                <label className="flex items-center gap-2 text-sm">
                    Spoken language
                    <select
                        value={project.transcriptionLanguage ?? ""}
                        onChange={(e) =>
                            appStore.getState().patchProject({ transcriptionLanguage: e.target.value || undefined })
                        }
                        className="rounded-lg border border-border bg-surface px-2 py-1"
                    >
                        <option value="">Detect</option>
                        {languages.map((l) => (
                            <option key={l.code} value={l.code}>
                                {l.name}
                            </option>
                        ))}
                    </select>
                </label>
                <div className="flex items-center gap-3">
                    <Button
                        id="transcribe"
                        tone="primary"
                        disabled={!chosen || progress.busy}
                        onClick={() => void transcribe()}
                    >
                        Transcribe
                    </Button>
                    {replacing && (
                        <Button tone="ghost" onClick={() => setReplacing(false)}>
                            Cancel
                        </Button>
                    )}
                </div>
                {progress.busy && (
                    <p className="text-sm text-muted" data-progress={progress.phase}>
                        {progress.message} {PHASE_LINES[progress.phase] ?? ""}
                    </p>
                )}
                {progress.error && <Warning>{progress.error}</Warning>}
                {message && <Warning>{message}</Warning>}
            </section>
        );
    }

    const total = plan.reduce((a, g) => a + (g.endMs - g.startMs), 0);
    return (
        <section className="flex flex-col gap-3 rounded-xl border border-border bg-surface p-4" data-panel="voiceover">
            <div className="flex items-center justify-between">
                <div>
                    <h3 className="font-medium">{vo.label}</h3>
                    <div className="text-xs text-muted">{lengthText(vo.durationMs)}</div>
                </div>
                <Button onClick={() => setReplacing(true)}>Replace</Button>
            </div>
            <label className="flex flex-col gap-1 text-sm">
                <span className="text-xs text-muted">
                    corrections here reach the captions · a blank line forces a scene break
                </span>
                <textarea
                    value={vo.transcript}
                    onChange={(e) => setTranscript(e.target.value)}
                    rows={8}
                    className="rounded-lg border border-border bg-bg p-3"
                    aria-label="Transcript"
                />
            </label>
            <div className="text-xs text-muted">
                {countText(wordCount(vo.transcript), "word")} · {countText(plan.length, "scene")} · {lengthText(total)}{" "}
                narration
            </div>
            {plan.length === 0 ? (
                <p className="text-sm text-muted">There is nothing in the transcript to cut into scenes.</p>
            ) : (
                <ol className="flex flex-col gap-1" data-plan={plan.length}>
                    {plan.map((g, i) => (
                        <li key={i} className="rounded-lg bg-surface-2 p-2 text-sm">
                            <div className="flex gap-2 text-xs text-muted">
                                <span>{i + 1}</span>
                                <span>{lengthText(g.endMs - g.startMs)}</span>
                                <span>
                                    {lengthText(g.startMs)}–{lengthText(g.endMs)}
                                </span>
                            </div>
                            <div>
                                {g.spans.map((s, k) => (
                                    <span key={k}>
                                        {k > 0 && (
                                            <button
                                                type="button"
                                                className="mx-1 text-xs text-accent"
                                                onClick={() => setTranscript(splitSceneAt(plan, i, k))}
                                            >
                                                split here
                                            </button>
                                        )}
                                        {s.text}{" "}
                                    </span>
                                ))}
                            </div>
                            {canJoin(plan, i) && (
                                <button
                                    type="button"
                                    className="mt-1 text-xs text-accent"
                                    onClick={() => setTranscript(joinScenes(plan, i))}
                                >
                                    join
                                </button>
                            )}
                        </li>
                    ))}
                </ol>
            )}
            {progress.error && <Warning>{progress.error}</Warning>}
        </section>
    );
}

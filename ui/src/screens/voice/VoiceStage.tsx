// The Voice stage: every scene's take and captions, made one scene at a time, with the voice and its preview.

import { useModelLabel, useVoiceLabel } from "./useVoiceLabel";
import { countText } from "../../project/countText";
import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { inWindow, mediaUrl, tts, whisper } from "../../bridge/api";
import type { Project, Scene } from "../../project/document";
import { appStore } from "../../store/instance";
import { Button, Progress, Warning, cx } from "../shell/kit";
import { lengthText } from "../wizard/wizardModel";
import { TranscriptionPicker } from "./Pickers";
import { VoicePicker } from "./VoicePicker";
import { VoicePreview } from "./VoicePreview";
import { speechService, stageCounts, takeLength, wordAt } from "./voiceModel";
import { batchLabel, batchScenes, timeScene, voiceScene, voiceScenes, type Take, type VoicingDeps } from "./voicing";

const deps: VoicingDeps = {
    store: appStore,
    synthesize: (req) => tts.synthesize(req) as Promise<Take>,
    align: (req) => whisper.align(req) as Promise<{ words: NonNullable<Scene["words"]> }>,
    inWindow,
};

const NO_WORDS: NonNullable<Scene["words"]> = [];

/** A take with its words lit as they are spoken; a word click plays from it, arrow keys move by a second. */
function TakePlayer({ scene }: { scene: Scene }) {
    const audio = scene.audio!;
    const offset = audio.sourceInMs ?? 0;
    const el = useRef<HTMLAudioElement | null>(null);
    const words = scene.words ?? NO_WORDS;
    const at = useRef(0);
    const [lit, setLit] = useState(-1);
    useEffect(() => {
        let frame = 0;
        const tick = () => {
            const a = el.current;
            if (a) {
                const ms = a.currentTime * 1000 - offset;
                if (!a.paused && ms >= audio.durationMs) a.pause();
                at.current = ms;
                // Only a change of the spoken word renders again.
                setLit(a.paused && ms <= 0 ? -1 : wordAt(words, ms));
            }
            frame = requestAnimationFrame(tick);
        };
        frame = requestAnimationFrame(tick);
        return () => cancelAnimationFrame(frame);
    }, [offset, audio.durationMs, words]);
    const seek = (ms: number) => {
        const a = el.current;
        if (!a) return;
        a.currentTime = (offset + Math.max(0, Math.min(audio.durationMs, ms))) / 1000;
        void a.play().catch(() => undefined);
    };
    return (
        <div
            className="flex flex-col gap-2"
            tabIndex={0}
            onKeyDown={(e) => {
                if (e.key === "ArrowRight") seek(at.current + 1000);
                else if (e.key === "ArrowLeft") seek(at.current - 1000);
                else return;
                e.preventDefault();
            }}
        >
            <audio
                ref={el}
                controls
                preload="metadata"
                className="h-8 w-full"
                src={mediaUrl(audio.path)}
                onLoadedMetadata={(e) => {
                    if (offset > 0) e.currentTarget.currentTime = offset / 1000;
                }}
            />
            {words.length > 0 ? (
                <p className="leading-relaxed">
                    {words.map((w, i) => (
                        <span key={i}>
                            <button
                                type="button"
                                onClick={() => seek(w.startMs)}
                                className={cx(
                                    "rounded px-0.5",
                                    i === lit ? "bg-accent text-white" : "hover:bg-surface-2",
                                )}
                            >
                                {w.word}
                            </button>{" "}
                        </span>
                    ))}
                </p>
            ) : (
                <p className="text-muted">{scene.narration}</p>
            )}
        </div>
    );
}

function SceneRow({
    scene,
    n,
    recording,
    busy,
    error,
    onGenerate,
    onTime,
}: {
    scene: Scene;
    n: number;
    recording: boolean;
    busy: boolean;
    error?: string;
    onGenerate: () => void;
    onTime: () => void;
}) {
    const voiced = !!scene.audio;
    const words = scene.words?.length ?? 0;
    return (
        <li
            className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4 text-sm"
            data-voice-scene={scene.id}
        >
            <div className="flex items-center gap-3">
                <span className="flex h-6 w-6 items-center justify-center rounded-full border border-border text-xs">
                    {n}
                </span>
                <span className="font-medium">Scene {n}</span>
                {voiced ? (
                    <>
                        <span className="text-muted" data-take-length>
                            {takeLength(scene.audio!.durationMs)}
                        </span>
                        {words > 0 ? (
                            <span className="text-muted" data-captions>
                                {countText(words, "word")}
                            </span>
                        ) : (
                            <button
                                type="button"
                                className="text-muted underline"
                                disabled={busy}
                                onClick={onTime}
                                data-captions
                            >
                                No captions — align
                            </button>
                        )}
                    </>
                ) : (
                    <span className="text-muted">Not voiced</span>
                )}
                <div className="flex-1" />
                {recording
                    ? voiced && (
                          <Button disabled={busy} onClick={onTime}>
                              {busy ? "Timing…" : "Re-time"}
                          </Button>
                      )
                    : scene.narration.trim() && (
                          <Button disabled={busy} onClick={onGenerate} data-generate>
                              {busy ? "Generating…" : voiced ? "Redo" : "Generate"}
                          </Button>
                      )}
            </div>
            {voiced ? (
                <TakePlayer scene={scene} />
            ) : (
                <p className="text-muted">{scene.narration.trim() ? scene.narration : "Empty narration"}</p>
            )}
            {error && <Warning>{error}</Warning>}
        </li>
    );
}

function Header({ project, recording }: { project: Project; recording: boolean }) {
    const anyVoiced = project.scenes.some((s) => s.audio);
    const [open, setOpen] = useState(!anyVoiced);
    const v = project.voice;
    const service = speechService(v.provider)?.label ?? v.provider;
    const voice = useVoiceLabel(v);
    const modelLabel = useModelLabel(v.provider, v.model);
    if (recording) {
        const vo = project.voiceover;
        return (
            <header className="flex flex-col gap-1">
                <h2 className="font-display text-xl font-semibold">Voiceover</h2>
                <p className="text-sm text-muted">
                    Your recording, cut into {countText(project.scenes.length, "scene")} · captions timed to what you
                    actually said
                </p>
                {vo && (
                    <p className="text-sm">
                        {vo.label} · {lengthText(vo.durationMs)}
                    </p>
                )}
                <p className="text-xs text-muted">
                    Every scene plays its own stretch of this file, so what you hear here is what the export carries.
                </p>
            </header>
        );
    }
    return (
        <header className="flex flex-col gap-2">
            <h2 className="font-display text-xl font-semibold">Voiceover</h2>
            <p className="text-sm text-muted">
                {service} narration, with Whisper captions snapped to your script. Click any word to play from it.
            </p>
            <div className="flex flex-wrap items-center gap-3 text-sm">
                <span>{service}</span>
                <span>{voice}</span>
                {v.model && <span className="text-muted">{modelLabel}</span>}
                <span className="text-muted">
                    {v.rate} · {v.pitch}
                </span>
                <VoicePreview project={project} onStage />
                <Button tone="ghost" onClick={() => setOpen((o) => !o)} id="change-voice">
                    Change voice
                </Button>
            </div>
            {open && (
                <div className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-4">
                    <VoicePicker project={project} sliders="rate+pitch" />
                    <p className="text-xs text-muted">Changes apply to new takes — regenerate a scene to hear them.</p>
                </div>
            )}
        </header>
    );
}

export function VoiceStage() {
    const project = useStore(appStore, (s) => s.project);
    const [busy, setBusy] = useState<Set<string>>(() => new Set());
    const [errors, setErrors] = useState<Record<string, string | undefined>>({});
    const [batchAt, setBatchAt] = useState<string | undefined>();
    if (!project) return null;
    const recording = project.scriptSource === "voiceover";
    const counts = stageCounts(project);
    const run = async (sceneId: string, fn: () => Promise<string | undefined>) => {
        setBusy((b) => new Set(b).add(sceneId));
        setErrors((e) => ({ ...e, [sceneId]: undefined }));
        try {
            const message = await fn();
            setErrors((e) => ({ ...e, [sceneId]: message }));
        } finally {
            setBusy((b) => {
                const next = new Set(b);
                next.delete(sceneId);
                return next;
            });
        }
    };
    const share = counts.scenes ? counts.voiced / counts.scenes : 0;
    const batch = batchScenes(project);
    const runBatch = () => {
        setBatchAt(batch.ids[0]);
        void voiceScenes(deps, batch.ids, {
            progress: setBatchAt,
            done: (id, failure) => setErrors((e) => ({ ...e, [id]: failure })),
        });
    };
    return (
        <div className="grid grid-cols-[1fr_300px] gap-6 p-6" data-stage="voice">
            <div className="flex flex-col gap-4">
                <Header project={project} recording={recording} />
                <ol className="flex flex-col gap-3">
                    {project.scenes.map((s, i) => (
                        <SceneRow
                            key={s.id}
                            scene={s}
                            n={i + 1}
                            recording={recording}
                            busy={busy.has(s.id) || batchAt === s.id}
                            error={errors[s.id]}
                            onGenerate={() => void run(s.id, () => voiceScene(deps, s.id))}
                            onTime={() => void run(s.id, () => timeScene(deps, project.id, s.id))}
                        />
                    ))}
                </ol>
            </div>
            <aside className="flex flex-col gap-3 self-start rounded-xl border border-border bg-surface p-4 text-sm">
                <div id="voiced-count">
                    Voiced {counts.voiced} / {countText(counts.scenes, "scene")}
                </div>
                <Progress value={share} />
                <div className="text-muted">{lengthText(counts.audioMs)} of audio</div>
                <div className="text-muted">
                    Captioned {counts.captioned}/{counts.scenes}
                </div>
                {!recording && batch.ids.length > 0 && (
                    <Button
                        id="voice-batch"
                        tone={counts.voiced === 0 ? "primary" : "plain"}
                        disabled={batchAt !== undefined || busy.size > 0}
                        onClick={runBatch}
                    >
                        {batchLabel(project, batchAt !== undefined)}
                    </Button>
                )}
                {counts.voiced > 0 && (
                    <Button tone="primary" onClick={() => appStore.getState().setStage("plan")}>
                        Continue to Plan
                    </Button>
                )}
                <TranscriptionPicker project={project} label="Caption transcription" />
            </aside>
        </div>
    );
}

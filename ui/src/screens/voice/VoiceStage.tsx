// The Voice stage: every scene's take and captions, made one scene at a time, with the voice and its preview.

import { useModelLabel, useVoiceLabel } from "./useVoiceLabel";
import { countText } from "../../project/countText";
import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { inWindow, mediaUrl, tts, whisper } from "../../bridge/api";
import type { Project, Scene } from "../../project/document";
import { takeStartMs } from "../../project/timing";
import { appStore } from "../../store/instance";
import { Button, Progress, Range, Warning, cx } from "../shell/kit";
import { VirtualList } from "../shell/VirtualList";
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

/** Minutes and seconds of a time in milliseconds. */
const clock = (ms: number) => {
    const s = Math.max(0, Math.floor(ms / 1000));
    return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
};

/**
 * A take with its words lit as they are spoken, played by the app's own controls (play, the place in the take, the
 * time); a word click plays from it, arrow keys move by a second. Only the take being heard has an audio element (a
 * long project would otherwise load hundreds), and its words are followed frame by frame only while it plays: any
 * other take's controls make it the one heard.
 */
function TakePlayer({
    scene,
    startMs: offset,
    hearing,
    onHear,
}: {
    scene: Scene;
    startMs: number;
    /** Where the take started playing when it is the one heard. */
    hearing: { fromMs: number } | undefined;
    onHear: (fromMs: number) => void;
}) {
    const audio = scene.audio!;
    const el = useRef<HTMLAudioElement | null>(null);
    const words = scene.words ?? NO_WORDS;
    const at = useRef(0);
    const [lit, setLit] = useState(-1);
    const [shown, setShown] = useState(0);
    const [playing, setPlaying] = useState(false);
    const live = hearing !== undefined;
    useEffect(() => {
        if (live) return;
        setPlaying(false);
        setLit(-1);
    }, [live]);
    useEffect(() => {
        if (!playing) return;
        let frame = 0;
        const tick = () => {
            const a = el.current;
            if (a) {
                const ms = a.currentTime * 1000 - offset;
                if (!a.paused && ms >= audio.durationMs) a.pause();
                at.current = ms;
                // Only a change of the spoken word or of the tenth of a second shown renders again.
                setLit(a.paused && ms <= 0 ? -1 : wordAt(words, ms));
                setShown(Math.max(0, Math.min(audio.durationMs, Math.round(ms / 100) * 100)));
            }
            frame = requestAnimationFrame(tick);
        };
        frame = requestAnimationFrame(tick);
        return () => cancelAnimationFrame(frame);
    }, [playing, offset, audio.durationMs, words]);
    const seek = (ms: number, play = true) => {
        const to = Math.max(0, Math.min(audio.durationMs, ms));
        const a = el.current;
        if (!live || !a) {
            at.current = to;
            setShown(to);
            if (play) onHear(to);
            return;
        }
        a.currentTime = (offset + to) / 1000;
        setShown(Math.round(to / 100) * 100);
        if (play) void a.play().catch(() => undefined);
    };
    const toggle = () => {
        const a = el.current;
        if (!live || !a) onHear(at.current >= audio.durationMs - 50 ? 0 : at.current);
        else if (!a.paused) a.pause();
        else if (at.current >= audio.durationMs - 50) seek(0);
        else void a.play().catch(() => undefined);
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
            {hearing && (
                <audio
                    ref={el}
                    autoPlay
                    preload="auto"
                    className="hidden"
                    src={mediaUrl(audio.path)}
                    data-take-audio
                    onPlay={() => setPlaying(true)}
                    onPause={() => setPlaying(false)}
                    onLoadedMetadata={(e) => {
                        e.currentTarget.currentTime = (offset + hearing.fromMs) / 1000;
                    }}
                />
            )}
            <div className="flex items-center gap-3" data-take-player>
                <Button
                    tone="plain"
                    className="h-8 w-8 shrink-0 px-0"
                    aria-label={playing ? "Pause" : "Play"}
                    title={playing ? "Pause" : "Play"}
                    onClick={toggle}
                >
                    {playing ? "❚❚" : "▶"}
                </Button>
                <Range
                    aria-label="Place in the take"
                    className="min-w-0 flex-1"
                    min={0}
                    max={Math.max(1, audio.durationMs)}
                    step={100}
                    value={shown}
                    onChange={(e) => seek(Number(e.target.value), playing)}
                />
                <span className="shrink-0 text-xs text-muted tabular-nums">
                    {clock(shown)} / {clock(audio.durationMs)}
                </span>
            </div>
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
    startMs,
    busy,
    error,
    hearing,
    onHear,
    onGenerate,
    onTime,
}: {
    scene: Scene;
    n: number;
    recording: boolean;
    /** Where the scene's take starts in its file. */
    startMs: number;
    busy: boolean;
    error?: string;
    hearing: { fromMs: number } | undefined;
    onHear: (fromMs: number) => void;
    onGenerate: () => void;
    onTime: () => void;
}) {
    const voiced = !!scene.audio;
    const words = scene.words?.length ?? 0;
    return (
        <div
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
                <TakePlayer scene={scene} startMs={startMs} hearing={hearing} onHear={onHear} />
            ) : (
                <p className="text-muted">{scene.narration.trim() ? scene.narration : "Empty narration"}</p>
            )}
            {error && <Warning>{error}</Warning>}
        </div>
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
    // The one take being heard; every other take is shown without an audio element.
    const [hearing, setHearing] = useState<{ sceneId: string; fromMs: number } | undefined>();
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
                <VirtualList
                    className="flex flex-col gap-3"
                    gap={12}
                    items={project.scenes}
                    keyOf={(s) => s.id}
                    estimate={(s) => (s.audio ? 150 : 90)}
                    render={(s, i) => (
                        <SceneRow
                            scene={s}
                            n={i + 1}
                            recording={recording}
                            startMs={s.audio ? takeStartMs(project, s.audio) : 0}
                            busy={busy.has(s.id) || batchAt === s.id}
                            error={errors[s.id]}
                            hearing={hearing?.sceneId === s.id ? hearing : undefined}
                            onHear={(fromMs) => setHearing({ sceneId: s.id, fromMs })}
                            onGenerate={() => void run(s.id, () => voiceScene(deps, s.id))}
                            onTime={() => void run(s.id, () => timeScene(deps, project.id, s.id))}
                        />
                    )}
                />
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

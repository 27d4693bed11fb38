// The Scenes stage: every scene's line with its length, ordering and editing, the pacing strip and re-splitting.
// A long project's list draws only the scenes near the view.

import { countText } from "../../project/countText";
import { useState } from "react";
import { useStore } from "zustand";
import { appStore } from "../../store/instance";
import { Button, cx, Range, Warning } from "../shell/kit";
import { REBUILD_WARNING } from "../../script/building";
import { narrationMs, wordCount } from "../../script/sentences";
import { maxSceneCount } from "../../script/split";
import { lengthText } from "../wizard/wizardModel";
import { VirtualList } from "../shell/VirtualList";
import { LimitNote } from "../shell/LimitNote";
import { LIMITS } from "../../project/limits";

export function ScenesStage() {
    const project = useStore(appStore, (s) => s.project);
    const [mode, setMode] = useState<"auto" | "manual">(project?.chunkMode ?? "auto");
    const [target, setTarget] = useState(project?.targetScenes || 1);
    const [error, setError] = useState<string | undefined>();
    const [resplitting, setResplitting] = useState(false);
    // A scene chosen on the pacing strip, brought to the top of the list.
    const [goTo, setGoTo] = useState<{ key: string }>();
    if (!project) return null;
    const scenes = project.scenes;
    const lengths = scenes.map((s) => (s.audio ? s.audio.durationMs : narrationMs(s.narration)));
    const total = lengths.reduce((a, b) => a + b, 0);
    const longest = Math.max(1, ...lengths);
    const fromRecording = project.scriptSource === "voiceover";
    const max = Math.max(1, maxSceneCount(project.script));
    const store = () => appStore.getState();
    const resplit = async () => {
        setError(undefined);
        setResplitting(true);
        try {
            await store().rechunk(mode, mode === "manual" ? Math.min(target, max) : 0);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        } finally {
            setResplitting(false);
        }
    };
    return (
        <div className="grid grid-cols-[1fr_300px] gap-6 p-6" data-stage="scenes">
            <div className="flex flex-col gap-2">
                <p className="text-sm text-muted">Each scene is one voice take. Edit any line before it is voiced.</p>
                <VirtualList
                    as="ol"
                    className="flex flex-col gap-2"
                    gap={8}
                    id="scene-list"
                    items={scenes}
                    keyOf={(s) => s.id}
                    estimate={() => 150}
                    scrollTo={goTo}
                    render={(s, i) => (
                        <li id={`scene-${s.id}`} data-scene={i + 1} className="flex flex-col gap-1">
                            <div className="rounded-xl border border-border bg-surface p-3">
                                <div className="flex items-center gap-3 text-xs text-muted">
                                    <span className="font-display text-base font-semibold text-fg">{i + 1}</span>
                                    <span>{lengthText(lengths[i]!)}</span>
                                    <span>{countText(wordCount(s.narration), "word")}</span>
                                    <div className="h-1 flex-1 rounded-full bg-surface-2">
                                        <div
                                            className="h-full rounded-full bg-accent/60"
                                            style={{ width: `${(lengths[i]! / longest) * 100}%` }}
                                        />
                                    </div>
                                    <Button
                                        tone="ghost"
                                        aria-label="Move up"
                                        title="Move up"
                                        disabled={i === 0}
                                        onClick={() => store().moveScene(s.id, -1)}
                                    >
                                        ↑
                                    </Button>
                                    <Button
                                        tone="ghost"
                                        aria-label="Move down"
                                        title="Move down"
                                        disabled={i === scenes.length - 1}
                                        onClick={() => store().moveScene(s.id, 1)}
                                    >
                                        ↓
                                    </Button>
                                    <Button
                                        tone="ghost"
                                        aria-label="Delete scene"
                                        title="Delete scene"
                                        disabled={scenes.length === 1}
                                        onClick={() => store().removeScene(s.id)}
                                    >
                                        ✕
                                    </Button>
                                </div>
                                <textarea
                                    value={s.narration}
                                    placeholder="The spoken line for this scene…"
                                    rows={2}
                                    aria-label={`Scene ${i + 1}`}
                                    onChange={(e) => store().updateScene(s.id, { narration: e.target.value })}
                                    maxLength={LIMITS.narrationChars}
                                    className="mt-2 w-full resize-y bg-transparent text-sm leading-relaxed outline-none"
                                />
                                <LimitNote text={s.narration} max={LIMITS.narrationChars} what="narration of a scene" />
                            </div>
                            {i < scenes.length - 1 && (
                                <button
                                    type="button"
                                    className="self-center text-xs text-muted hover:text-fg"
                                    onClick={() => store().addScene(s.id)}
                                >
                                    Insert scene
                                </button>
                            )}
                        </li>
                    )}
                />
                <Button onClick={() => store().addScene()}>Add scene at the end</Button>
            </div>
            <aside className="flex flex-col gap-4">
                <div className="grid grid-cols-2 gap-2 rounded-xl border border-border bg-surface p-3 text-sm">
                    <div>
                        <div className="text-xs text-muted">Scenes</div>
                        {scenes.length}
                    </div>
                    <div>
                        <div className="text-xs text-muted">Narration</div>
                        {lengthText(total)}
                    </div>
                    <div>
                        <div className="text-xs text-muted">Average</div>
                        {lengthText(scenes.length ? total / scenes.length : 0)}
                    </div>
                    <div>
                        <div className="text-xs text-muted">Longest</div>
                        {lengthText(scenes.length ? longest : 0)}
                    </div>
                </div>
                <div className="rounded-xl border border-border bg-surface p-3">
                    <div className="flex h-6 gap-0.5 overflow-hidden rounded">
                        {scenes.map((s, i) => (
                            <button
                                key={s.id}
                                type="button"
                                title={`Scene ${i + 1}`}
                                style={{ flex: Math.max(1, lengths[i]!) }}
                                className={cx("h-full", i % 2 ? "bg-accent/50" : "bg-accent/80")}
                                onClick={() => setGoTo({ key: s.id })}
                            />
                        ))}
                    </div>
                    <div className="mt-1 text-xs text-muted">
                        {lengthText(total)} across {countText(scenes.length, "scene")}
                    </div>
                </div>
                <Button tone="primary" onClick={() => store().setStage("voice")}>
                    Continue to voiceover
                </Button>
                {fromRecording ? (
                    <div className="rounded-xl border border-border bg-surface p-3 text-sm">
                        <h3 className="font-medium">Change the cut</h3>
                        <p className="mt-1 text-muted">
                            These scenes are slices of your recording, so their boundaries move with the audio on the
                            script stage.
                        </p>
                        <Button className="mt-2" onClick={() => store().setStage("script")}>
                            Edit the cut
                        </Button>
                    </div>
                ) : (
                    <div className="flex flex-col gap-2 rounded-xl border border-border bg-surface p-3 text-sm">
                        <h3 className="font-medium">Re-split</h3>
                        <div className="flex gap-2">
                            {(["auto", "manual"] as const).map((m) => (
                                <button
                                    key={m}
                                    type="button"
                                    aria-pressed={mode === m}
                                    onClick={() => setMode(m)}
                                    className={cx(
                                        "rounded-md border px-2 py-0.5",
                                        mode === m ? "border-fg" : "border-border text-muted",
                                    )}
                                >
                                    {m === "auto" ? "Auto" : "Manual"}
                                </button>
                            ))}
                        </div>
                        {mode === "auto" ? (
                            <p className="text-muted">
                                Cuts on sentence endings and paragraph breaks, about 10s of narration each.
                            </p>
                        ) : (
                            <>
                                <Range
                                    min={1}
                                    max={max}
                                    value={Math.min(target, max)}
                                    onChange={(e) => setTarget(Number(e.target.value))}
                                    aria-label="Target scenes"
                                />
                                <p className="text-muted">
                                    Up to one scene per sentence — a sentence is never split across two takes.
                                </p>
                            </>
                        )}
                        <p className="text-danger">{REBUILD_WARNING(scenes.length)}</p>
                        <Button disabled={resplitting} onClick={() => void resplit()}>
                            Apply re-split
                        </Button>
                    </div>
                )}
                {error && <Warning>{error}</Warning>}
            </aside>
        </div>
    );
}

// The Plan stage: the edit strip, one card per scene with its shots on its words, the progress panel with the plan
// buttons, the story-bible panel, and the confirmations around planning again. The hook, story marks, chapters and
// Cast & style are edited on the Visuals stage.

import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { events, inWindow, llm, serviceWaitLine } from "../../bridge/api";
import { countText, lengthText } from "../../project/countText";
import type { Project, Scene } from "../../project/document";
import { visualsInProgress } from "../../plan/director/run/runState";
import { GROQ_FREE_TOKENS, keyBudget } from "../../plan/director/run/directing";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { Modal } from "../timeline/Modal";
import { Button, cx, Eyebrow, Warning } from "../shell/kit";
import { VirtualList } from "../shell/VirtualList";
import { LIMITS } from "../../project/limits";
import { BiblePanel } from "./BiblePanel";
import { NarrationMarks } from "./NarrationMarks";
import {
    AUTO_PLANNING,
    GROQ_BUDGET,
    missedText,
    narrated,
    planAgainText,
    planMissingLabel,
    planningText,
    planSceneMs,
    promptPlaceholder,
    promptsMissing,
    shotTimes,
    sourceOf,
    stripHover,
    stripIdle,
    UNPLANNED_COLOUR,
} from "./planModel";

type Ask = { heading: string; text: string; buttons: { label: string; value: string; tone?: "primary" | "plain" }[] };

/** Projects whose gaps the stage has planned by itself in this session. */
const selfPlanned = new Set<string>();

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function PlanStage() {
    const project = useStore(appStore, (s) => s.project);
    const autoRun = useStore(appStore, (s) => s.autoRun);
    const [progress, setProgress] = useState<string | undefined>();
    const [error, setError] = useState<string | undefined>();
    const [notes, setNotes] = useState<string[]>([]);
    const [missed, setMissed] = useState<number[]>([]);
    const [hover, setHover] = useState<string | undefined>();
    // A scene the edit strip or the missed list asked to see; the list draws only the scenes in view.
    const [jumpTo, setJumpTo] = useState<{ key: string } | undefined>();
    const [ask, setAsk] = useState<(Ask & { resolve: (v: string) => void }) | undefined>();
    const planning = progress !== undefined;
    // While planning: the wait the model's client sits through before its next try, if any.
    const [waiting, setWaiting] = useState<string | undefined>();
    useEffect(() => {
        setWaiting(undefined);
        if (!planning) return;
        return events.serviceWaiting((w) => setWaiting(serviceWaitLine(w)));
    }, [planning]);

    const askUser = (a: Ask) => new Promise<string>((resolve) => setAsk({ ...a, resolve }));

    // A plan under way, known at once: the buttons show it only once the page has drawn again, and a second
    // press (or a press as the stage starts its own plan) must not plan the same scenes twice.
    const running = useRef(false);
    async function plan(ids: string[], confirmAll: boolean) {
        if (running.current) return;
        running.current = true;
        try {
            await planOnce(ids, confirmAll);
        } finally {
            running.current = false;
        }
    }

    async function planOnce(ids: string[], confirmAll: boolean) {
        const p = appStore.getState().project;
        if (!p) return;
        setError(undefined);
        if (!inWindow()) return setError("Planning runs in the Lumarro desktop application.");
        const chosen = p.scenes.filter((s) => ids.includes(s.id) && narrated(s));
        if (chosen.length === 0) return setError("There is no narration to plan pictures for.");
        if (confirmAll) {
            const text = planAgainText(chosen, p.scenes.filter(narrated).length, p.sourceMode);
            if (text) {
                const answer = await askUser({
                    heading: "Plan again?",
                    text,
                    buttons: [
                        { label: "Cancel", value: "cancel" },
                        { label: "Plan again", value: "go", tone: "primary" },
                    ],
                });
                if (answer !== "go") return;
            }
        }
        let continuity = true;
        const director_ = p.sourceMode === "ai-director";
        if (confirmAll && director_ && p.llm.provider === "groq" && p.director.storyContinuity !== false) {
            setProgress("Checking what your key allows…");
            try {
                const { free, tokens } = await keyBudget((q) => llm.directorPlan(q), p, chosen);
                if (free && tokens > GROQ_FREE_TOKENS) {
                    setProgress(undefined);
                    const answer = await askUser({
                        heading: "Plan the shots",
                        text: GROQ_BUDGET(Math.round(tokens / 1000)),
                        buttons: [
                            { label: "Cancel", value: "cancel" },
                            { label: "Turn off Story continuity for this run", value: "off" },
                            { label: "Continue anyway", value: "go", tone: "primary" },
                        ],
                    });
                    if (answer === "cancel") return;
                    continuity = answer !== "off";
                }
            } catch {
                // without an answer the plan goes ahead
            }
        }
        setProgress(planningText(p, chosen.length));
        setNotes([]);
        try {
            const out = await director.planScenes(
                chosen.map((s) => s.id),
                { progress: setProgress, continuity },
            );
            setNotes(out);
        } catch (e) {
            setError(errorText(e));
        } finally {
            setProgress(undefined);
            const now = appStore.getState().project;
            if (now?.id === p.id)
                setMissed(
                    now.scenes
                        .filter((s) => ids.includes(s.id) && narrated(s) && !s.shots?.length)
                        .map((s) => s.index + 1),
                );
        }
    }

    const openFlag = project?.id;
    useEffect(() => {
        // A project just made without auto mode plans its gaps once by itself (the flag stays for the Visuals stage).
        const p = appStore.getState().project;
        if (!p || selfPlanned.has(p.id) || !appStore.getState().pendingVisuals || !inWindow()) return;
        selfPlanned.add(p.id);
        const gaps = p.scenes.filter((s) => narrated(s) && !s.shots?.length).map((s) => s.id);
        if (gaps.length > 0) void plan(gaps, false);
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, [openFlag]);

    if (!project) return null;
    const scenes = project.scenes;
    const voiced = scenes.filter((s) => narrated(s) && s.audio).length;
    const withNarration = scenes.filter(narrated);
    const planned = withNarration.filter((s) => (s.shots?.length ?? 0) > 0);
    const unplanned = withNarration.filter((s) => !(s.shots?.length ?? 0));
    const allShots = planned.flatMap((s) => shotTimes(project, s));
    const byKind = new Map<string, number>();
    for (const t of allShots) byKind.set(t.shot.footage, (byKind.get(t.shot.footage) ?? 0) + 1);
    const totalMs = scenes.reduce((a, s) => a + planSceneMs(s).ms, 0);
    const locked = visualsInProgress(autoRun, project.id);
    const busy = planning || locked;
    const fromRecording = project.scriptSource === "voiceover" && !!project.voiceover;
    const isDirector = project.sourceMode === "ai-director";
    const jump = (id: string) => setJumpTo({ key: id });

    return (
        <div className="grid grid-cols-[minmax(0,1fr)_300px] gap-6 p-6" data-stage="plan">
            <div className="flex min-w-0 flex-col gap-4">
                <header>
                    <Eyebrow>Plan</Eyebrow>
                    <h2 className="font-display text-2xl font-semibold">Shot plan</h2>
                    <p className="text-sm text-muted">What each scene shows, and the exact words every cut lands on.</p>
                </header>
                <section aria-label="The edit" className="flex flex-col gap-1">
                    <div className="text-xs font-semibold tracking-widest text-muted uppercase">The edit</div>
                    <div className="flex h-8 w-full overflow-hidden rounded-lg border border-border" id="edit-strip">
                        {scenes.map((s) => {
                            const ms = planSceneMs(s).ms;
                            const times = shotTimes(project, s);
                            return (
                                <button
                                    type="button"
                                    key={s.id}
                                    className="flex h-full border-r border-surface last:border-r-0"
                                    style={{ width: `${(ms / Math.max(1, totalMs)) * 100}%` }}
                                    onClick={() => jump(s.id)}
                                    aria-label={`Scene ${s.index + 1}`}
                                >
                                    {times.length === 0 ? (
                                        <span className="h-full w-full" style={{ background: UNPLANNED_COLOUR }} />
                                    ) : (
                                        times.map((t, k) => (
                                            <span
                                                key={t.shot.id}
                                                className="h-full"
                                                style={{
                                                    width: `${(t.durationMs / Math.max(1, ms)) * 100}%`,
                                                    background: sourceOf(t.shot.footage).colour,
                                                }}
                                                onMouseEnter={() =>
                                                    setHover(
                                                        stripHover(s.index + 1, k + 1, t.shot.footage, t.durationMs),
                                                    )
                                                }
                                                onMouseLeave={() => setHover(undefined)}
                                            />
                                        ))
                                    )}
                                </button>
                            );
                        })}
                    </div>
                    <div className="text-xs text-muted" id="edit-strip-line">
                        {hover ?? stripIdle(scenes.length, totalMs)}
                    </div>
                </section>
                {locked && <Warning>{AUTO_PLANNING}</Warning>}
                {progress && (
                    <p className="text-sm" id="plan-progress" role="status">
                        {progress}
                        {waiting && (
                            <span className="block text-muted" id="plan-waiting">
                                {waiting}
                            </span>
                        )}
                    </p>
                )}
                {error && <Warning>{error}</Warning>}
                {notes.length > 0 && (
                    <ul className="flex flex-col gap-1 text-sm text-muted" id="plan-notes">
                        {notes.map((n) => (
                            <li key={n}>{n}</li>
                        ))}
                    </ul>
                )}
                {missed.length > 0 && (
                    <Missed
                        numbers={missed}
                        scenes={scenes}
                        busy={busy}
                        onPlan={(ids) => void plan(ids, false)}
                        onJump={jump}
                    />
                )}
                <VirtualList
                    id="plan-scenes"
                    className="flex flex-col gap-3"
                    gap={12}
                    items={scenes}
                    keyOf={(s) => s.id}
                    estimate={(s) => 110 + 44 * (s.shots?.length ?? 0)}
                    scrollTo={jumpTo}
                    render={(s) => (
                        <SceneCard project={project} scene={s} busy={busy} onPlan={() => void plan([s.id], true)} />
                    )}
                />
            </div>
            <aside className="flex flex-col gap-4">
                <section
                    className="rounded-xl border border-border bg-surface p-4"
                    aria-label="Progress"
                    id="plan-progress-panel"
                >
                    <h3 className="font-display mb-3 font-semibold">Progress</h3>
                    <ol className="flex flex-col gap-3 text-sm">
                        <li>
                            <div className="font-medium">1 Voice the scenes</div>
                            <div className="text-muted">
                                {fromRecording
                                    ? "Your recording"
                                    : `${voiced} of ${withNarration.length} voiced` +
                                      (voiced < withNarration.length ? " — cuts are estimated until then" : "")}
                            </div>
                            {!fromRecording && voiced < withNarration.length && (
                                <Button tone="ghost" onClick={() => appStore.getState().setStage("voice")}>
                                    Voice them
                                </Button>
                            )}
                        </li>
                        <li>
                            <div className="font-medium">2 {isDirector ? "Plan the shots" : "Write the prompts"}</div>
                            <div className="text-muted" id="planned-count">
                                {planned.length} of {withNarration.length} scenes planned
                            </div>
                        </li>
                        <li>
                            <div className="font-medium">3 Fill the visuals</div>
                        </li>
                    </ol>
                    <dl className="mt-3 grid grid-cols-2 gap-2 text-sm">
                        <dt className="text-muted">Shots</dt>
                        <dd id="shot-count">{allShots.length}</dd>
                        <dt className="text-muted">Avg. shot</dt>
                        <dd>
                            {allShots.length
                                ? lengthText(allShots.reduce((a, t) => a + t.durationMs, 0) / allShots.length)
                                : "—"}
                        </dd>
                    </dl>
                    <div className="mt-3 flex flex-col gap-2">
                        {unplanned.length > 0 && planned.length > 0 && (
                            <Button
                                id="plan-missing"
                                disabled={busy}
                                title="Only the scenes and prompts the plan left out — every other scene keeps its shots and pictures"
                                onClick={() =>
                                    void plan(
                                        unplanned.map((s) => s.id),
                                        false,
                                    )
                                }
                            >
                                {planMissingLabel(unplanned.length)}
                            </Button>
                        )}
                        <Button
                            id="plan-all"
                            tone="primary"
                            disabled={busy}
                            onClick={() =>
                                void plan(
                                    withNarration.map((s) => s.id),
                                    true,
                                )
                            }
                        >
                            {planned.length === 0 ? "Plan all scenes" : "Plan all again"}
                        </Button>
                    </div>
                    {byKind.size > 0 && (
                        <ul className="mt-3 flex flex-col gap-1 text-xs" id="shots-by-source">
                            {[...byKind].map(([kind, n]) => (
                                <li key={kind} className="flex items-center gap-2">
                                    <span
                                        className="h-2.5 w-2.5 rounded-sm"
                                        style={{ background: sourceOf(kind).colour }}
                                    />
                                    {sourceOf(kind).label}
                                    <span className="ml-auto text-muted">{n}</span>
                                </li>
                            ))}
                        </ul>
                    )}
                </section>
                {isDirector && project.director.storyContinuity !== false && <BiblePanel busy={busy} />}
            </aside>
            {ask && (
                <Modal id="plan-ask" eyebrow="Plan" heading={ask.heading} sub={ask.text}>
                    <div className="flex justify-end gap-2">
                        {ask.buttons.map((b) => (
                            <Button
                                key={b.value}
                                tone={b.tone ?? "plain"}
                                onClick={() => {
                                    setAsk(undefined);
                                    ask.resolve(b.value);
                                }}
                            >
                                {b.label}
                            </Button>
                        ))}
                    </div>
                </Modal>
            )}
        </div>
    );
}

function Missed({
    numbers,
    scenes,
    busy,
    onPlan,
    onJump,
}: {
    numbers: number[];
    scenes: Scene[];
    busy: boolean;
    onPlan: (ids: string[]) => void;
    onJump: (id: string) => void;
}) {
    const m = missedText(numbers);
    const ids = numbers.map((n) => scenes[n - 1]?.id).filter((id): id is string => !!id);
    return (
        <div className="flex flex-wrap items-center gap-2 text-sm" id="plan-missed">
            <span>{m.label}</span>
            {m.shown.map((n) => (
                <a
                    key={n}
                    href={`#plan-scene-${scenes[n - 1]?.id}`}
                    className="text-accent underline"
                    onClick={(e) => {
                        e.preventDefault();
                        const id = scenes[n - 1]?.id;
                        if (id) onJump(id);
                    }}
                >
                    {n}
                </a>
            ))}
            {m.more && <span>{m.more}</span>}
            <Button disabled={busy} onClick={() => onPlan(ids)}>
                {m.button}
            </Button>
        </div>
    );
}

function SceneCard({
    project,
    scene,
    busy,
    onPlan,
}: {
    project: Project;
    scene: Scene;
    busy: boolean;
    onPlan: () => void;
}) {
    const { ms, estimated } = planSceneMs(scene);
    const times = shotTimes(project, scene);
    const planned = times.length > 0;
    const missing = promptsMissing(scene);
    return (
        <div
            id={`plan-scene-${scene.id}`}
            data-plan-scene={scene.index + 1}
            className="rounded-xl border border-border bg-surface p-4"
        >
            <div className="flex items-center gap-3 text-xs text-muted">
                <span className="font-display text-base font-semibold text-fg">{scene.index + 1}</span>
                <span>
                    {lengthText(ms)}
                    {estimated ? " est." : ""}
                </span>
                {missing > 0 && <span className="text-warning">{countText(missing, "prompt")} missing</span>}
                <span data-shot-count>{planned ? countText(times.length, "shot") : "Not planned yet"}</span>
                <Button className="ml-auto" tone="ghost" disabled={busy || !narrated(scene)} onClick={onPlan}>
                    {planned ? "Plan again" : "Plan"}
                </Button>
            </div>
            <NarrationMarks
                className="mt-2 text-sm leading-relaxed"
                narration={scene.narration}
                shots={times.map((t) => t.shot)}
            />
            {!planned && narrated(scene) && (
                <textarea
                    aria-label={`Prompt of scene ${scene.index + 1}`}
                    data-scene-prompt
                    rows={1}
                    className="mt-3 min-h-8 w-full resize-y rounded-md border border-border bg-surface-2 px-2 py-1 text-sm"
                    value={scene.visualPrompt}
                    placeholder={promptPlaceholder({ footage: project.sourceMode, visualPrompt: "" }, false)}
                    onChange={(e) => appStore.getState().updateScene(scene.id, { visualPrompt: e.target.value })}
                />
            )}
            {planned && (
                <ol className="mt-3 flex flex-col gap-2">
                    {times.map((t, k) => (
                        <li key={t.shot.id} className="flex items-start gap-2" data-shot={k + 1}>
                            <span
                                className={cx("rounded-md px-2 py-0.5 text-[11px] font-medium text-white")}
                                style={{ background: sourceOf(t.shot.footage).colour }}
                            >
                                {sourceOf(t.shot.footage).label}
                            </span>
                            <span className="w-10 text-xs text-muted">{lengthText(t.durationMs)}</span>
                            <textarea
                                aria-label={`Prompt of shot ${k + 1}`}
                                rows={1}
                                className="min-h-8 flex-1 resize-y rounded-md border border-border bg-surface-2 px-2 py-1 text-sm"
                                value={t.shot.visualPrompt}
                                maxLength={LIMITS.promptChars}
                                placeholder={promptPlaceholder(t.shot, true)}
                                onChange={(e) =>
                                    appStore
                                        .getState()
                                        .updateShot(scene.id, t.shot.id, { visualPrompt: e.target.value })
                                }
                            />
                        </li>
                    ))}
                </ol>
            )}
        </div>
    );
}

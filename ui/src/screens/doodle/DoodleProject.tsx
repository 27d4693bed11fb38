// An open doodle video: its title, the way back (saving first), and the Voice, Plan, Boards and
// Timeline stages.
import { useEffect, useMemo, useState } from "react";
import { useStore } from "zustand";
import { BOARD_ROW } from "../../draw/board/boardClip";
import type { BoardInputs } from "../../draw/board/boardTypes";
import { listDrawnClipJobs } from "../../draw/clips/clipKinds";
import {
    boardsFooter,
    boardStatus,
    missingPictures,
    planAgainText,
    planSummary,
    voiceMissingLine,
} from "../../plan/board/doodle";
import { addThing, canMerge, canSplit, mergeBoards, splitBoard, type AddKind } from "../../plan/board/edits";
import { newId } from "../../project/ids";
import { splitWords, type Project, type Scene } from "../../project/document";
import type { Stage } from "../../store/appStore";
import { isBusy } from "../../plan/director/run/runState";
import { systemClock } from "../../store/clock";
import { appStore } from "../../store/instance";
import { autoFill, boardDrawn, drawBoardNow, planBoardsNow, planOneBoardNow, stopAutoFill } from "../../wiring/doodle";
import { Button, Range, Warning, cx } from "../shell/kit";
import { TimelineStage } from "../timeline/TimelineStage";
import { VoiceStage } from "../voice/VoiceStage";
import { BoardPreview } from "./BoardPreview";
import { BoardTab } from "./BoardTab";
import { StageTab } from "../shell/StageTab";
import { doodleStageDone, leaveDoodle, STAGE_TITLES } from "./doodleScreens";

const STAGES: Stage[] = ["voice", "plan", "visuals", "timeline"];
const shotId = () => newId("shot_", systemClock.random, systemClock.now);
const sceneId = () => newId("scene_", systemClock.random, systemClock.now);

function firstWords(s: Scene): string {
    const w = splitWords(s.narration).slice(0, 5).join(" ");
    return w || "Empty board";
}

const thingLabel = (shot: NonNullable<Scene["shots"]>[number]) => {
    const wb = shot.wb ?? {};
    const kind = String(wb.kind ?? "picture");
    const label = String(wb.text ?? wb.icon ?? wb.shape ?? shot.visualPrompt ?? "");
    return { kind, label };
};

function PlanPanel({ project }: { project: Project }) {
    const [progress, setProgress] = useState<string | undefined>();
    const blocked = voiceMissingLine(project);
    const planned = project.scenes.some((s) => (s.shots?.length ?? 0) > 0);
    const plan = async () => {
        setProgress("Reading your script…");
        try {
            await planBoardsNow(setProgress);
        } finally {
            setProgress(undefined);
        }
    };
    return (
        <section className="flex flex-col gap-4 p-6" data-doodle-stage="plan">
            <p id="plan-summary">{planSummary(project)}</p>
            {blocked ? (
                <div className="flex items-center gap-3">
                    <Warning>{blocked}</Warning>
                    <Button onClick={() => appStore.getState().setStage("voice")}>Go to Voice</Button>
                </div>
            ) : (
                <div className="flex items-center gap-3">
                    <Button tone="primary" id="plan-boards" disabled={!!progress} onClick={() => void plan()}>
                        {planned ? "Plan again" : "Plan the boards"}
                    </Button>
                    {planned && (
                        <span className="text-sm text-muted">
                            Plan again replaces every board, including anything you changed on Boards.
                        </span>
                    )}
                    {progress && (
                        <span className="text-sm" id="plan-progress">
                            {progress}
                        </span>
                    )}
                </div>
            )}
            <ol className="flex flex-col gap-2" id="plan-boards-list">
                {project.scenes.map((s, i) => (
                    <li key={s.id} className="rounded-lg border border-border bg-surface p-3 text-sm">
                        <div className="font-medium">
                            {i + 1}. {firstWords(s)}
                        </div>
                        <ul className="mt-1 text-muted">
                            {(s.shots ?? []).map((shot) => {
                                const start = s.words?.[shot.fromWord ?? 0]?.startMs ?? 0;
                                const { kind, label } = thingLabel(shot);
                                return (
                                    <li key={shot.id} data-thing-kind={kind}>
                                        {(start / 1000).toFixed(1)} s · {kind} · {label}
                                    </li>
                                );
                            })}
                        </ul>
                    </li>
                ))}
            </ol>
        </section>
    );
}

function BoardsPanel({ project }: { project: Project }) {
    const [selected, setSelected] = useState(0);
    const [t, setT] = useState(0);
    const [status, setStatus] = useState<string | undefined>();
    const [word, setWord] = useState<number | undefined>();
    const [asking, setAsking] = useState<string | undefined>();
    const [note, setNote] = useState<string | undefined>();
    const running = useStore(appStore, (s) => isBusy(s.autoRun));
    const scene = project.scenes[Math.min(selected, project.scenes.length - 1)];
    const job = useMemo(
        () => listDrawnClipJobs(project).find((j) => j.kind === "board" && j.scene.id === scene?.id),
        [project, scene?.id],
    );
    const inputs = job ? (BOARD_ROW.inputs(project, job) as BoardInputs) : undefined;
    const allDrawn = project.scenes.every((s) => boardDrawn(project, s.id));
    useEffect(() => setT(0), [selected]);
    if (!scene) return <section className="p-6" />;
    const setScenes = (scenes: Scene[]) => appStore.getState().setScenes(scenes);
    const draw = async () => {
        setStatus(`Drawing board ${selected + 1}: 0 of 1 drawn`);
        try {
            await drawBoardNow(scene.id, (done, total) =>
                setStatus(`Drawing board ${selected + 1}: ${done} of ${total} drawn`),
            );
        } finally {
            setStatus(undefined);
        }
    };
    const replan = async () => {
        setAsking(undefined);
        setStatus("Planning this board…");
        try {
            setNote(await planOneBoardNow(scene.id));
        } finally {
            setStatus(undefined);
        }
    };
    const askReplan = () => {
        const question = planAgainText(selected + 1, scene);
        if (question) setAsking(question);
        else void replan();
    };
    const split = () => {
        const out = splitBoard(project.scenes, selected, sceneId, shotId);
        if (typeof out !== "string") setScenes(out);
    };
    const add = (kind: AddKind) => {
        if (word === undefined) return;
        appStore.getState().updateScene(scene.id, { shots: addThing(scene, word, kind, shotId).shots });
    };
    const durS = (job?.durMs ?? 0) / 1000;
    const n = missingPictures(scene);
    return (
        <section className="grid grid-cols-[16rem_1fr] gap-4 p-6" data-doodle-stage="boards">
            <ol className="flex flex-col gap-1" id="board-list">
                {project.scenes.map((s, i) => (
                    <li key={s.id}>
                        <button
                            type="button"
                            onClick={() => setSelected(i)}
                            className={cx(
                                "w-full rounded-lg px-3 py-2 text-left text-sm",
                                i === selected ? "bg-surface-2" : "hover:bg-surface-2",
                            )}
                            data-board-status={boardStatus(s, boardDrawn(project, s.id))}
                        >
                            <div className="font-medium">
                                {i + 1}. {firstWords(s)}
                            </div>
                            <div className="text-muted">{boardStatus(s, boardDrawn(project, s.id))}</div>
                        </button>
                    </li>
                ))}
            </ol>
            <div className="flex min-w-0 flex-col gap-3">
                <div className="flex flex-wrap items-center gap-2">
                    <strong>
                        Board {selected + 1} of {project.scenes.length}
                    </strong>
                    {canSplit(scene) && <Button onClick={split}>Split</Button>}
                    {canMerge(project.scenes, selected) && (
                        <Button onClick={() => setScenes(mergeBoards(project.scenes, selected))}>Merge</Button>
                    )}
                    {scene.narration.trim() && (
                        <Button disabled={!!status || running} onClick={askReplan}>
                            Plan again
                        </Button>
                    )}
                    <Button tone="primary" id="draw-board" disabled={!!status || !job} onClick={() => void draw()}>
                        Draw board
                    </Button>
                </div>
                {asking && (
                    <div className="flex flex-col gap-2 rounded-lg border border-border bg-surface p-3 text-sm">
                        <strong>Plan again?</strong>
                        <span>{asking}</span>
                        <div className="flex gap-2">
                            <Button tone="primary" onClick={() => void replan()}>
                                Plan again
                            </Button>
                            <Button onClick={() => setAsking(undefined)}>Cancel</Button>
                        </div>
                    </div>
                )}
                {note && <Warning>{note}</Warning>}
                {inputs && (
                    <div className="max-w-3xl">
                        <BoardPreview inputs={inputs} t={t} label={`Board ${selected + 1}`} />
                        <Range
                            aria-label="Preview time"
                            id="board-scrub"
                            min={0}
                            max={durS}
                            step={0.05}
                            value={t}
                            onChange={(e) => setT(Number(e.target.value))}
                            className="w-full"
                        />
                    </div>
                )}
                {n > 0 && (
                    <div id="pictures-to-make">
                        <p className="text-sm font-medium">{n} pictures to make</p>
                        <ul className="text-sm text-muted">
                            {(scene.shots ?? [])
                                .filter(
                                    (s) =>
                                        !s.visual?.path &&
                                        (s.wb?.kind ?? "picture") === "picture" &&
                                        s.visualPrompt.trim(),
                                )
                                .map((s) => (
                                    <li key={s.id}>{s.visualPrompt}</li>
                                ))}
                        </ul>
                    </div>
                )}
                <p className="text-sm text-muted">Click a word to use it.</p>
                <p className="flex flex-wrap gap-1 text-sm" id="board-words">
                    {splitWords(scene.narration).map((w, i) => (
                        <button
                            key={i}
                            type="button"
                            onClick={() => setWord(i)}
                            className={cx("rounded px-0.5", word === i && "bg-accent text-white")}
                        >
                            {w}
                        </button>
                    ))}
                </p>
                {word !== undefined && (
                    <div className="flex gap-2">
                        {(["Picture", "Words", "Icon", "Arrow"] as const).map((k) => (
                            <Button key={k} onClick={() => add(k)}>
                                {k}
                            </Button>
                        ))}
                    </div>
                )}
                <footer className="flex flex-wrap items-center gap-3 text-sm">
                    <span id="boards-footer">{status ?? boardsFooter(project, allDrawn)}</span>
                    {running ? (
                        <Button onClick={stopAutoFill}>Stop</Button>
                    ) : (
                        <Button onClick={() => void autoFill()}>
                            {project.whiteboardStage === "making" ? "Continue auto fill" : "Auto fill"}
                        </Button>
                    )}
                    <Button
                        disabled={!allDrawn}
                        title={allDrawn ? undefined : "Draw every board first"}
                        onClick={() => appStore.getState().setStage("timeline")}
                    >
                        Continue to Timeline
                    </Button>
                </footer>
            </div>
        </section>
    );
}

export function DoodleProject() {
    const project = useStore(appStore, (s) => s.project);
    const stage = useStore(appStore, (s) => s.stage);
    const [leaving, setLeaving] = useState(false);
    const [saveError, setSaveError] = useState<string | undefined>();
    if (!project) return null;
    const allDrawn = project.scenes.length > 0 && project.scenes.every((s) => boardDrawn(project, s.id));
    const planned = project.scenes.some((s) => (s.shots?.length ?? 0) > 0);
    const shown: Stage = STAGES.includes(stage) ? stage : "voice";
    const disabledWhy = (st: Stage) =>
        st === "visuals" && !planned
            ? "Plan the boards first"
            : st === "timeline" && !allDrawn
              ? "Draw every board first"
              : undefined;
    const back = async () => {
        setLeaving(true);
        setSaveError(await leaveDoodle(appStore));
        setLeaving(false);
    };
    return (
        <div className="flex h-full flex-col" data-screen="doodle-project">
            <header className="flex items-center gap-4 border-b border-border bg-surface px-6 py-3">
                <Button tone="ghost" id="doodle-back" disabled={leaving} onClick={() => void back()}>
                    ← Back to Doodle Maker
                </Button>
                <input
                    aria-label="Title"
                    value={project.title}
                    placeholder="Untitled video"
                    onChange={(e) => appStore.getState().patchProject({ title: e.target.value })}
                    className="font-display min-w-0 flex-1 bg-transparent text-lg font-semibold outline-none"
                />
            </header>
            {saveError && (
                <div className="px-6 pt-3" id="doodle-save-error">
                    <Warning>{saveError}</Warning>
                </div>
            )}
            <nav className="flex gap-1 border-b border-border bg-surface px-6 py-2" aria-label="Stages">
                {STAGES.map((st, i) => (
                    <StageTab
                        key={st}
                        stage={st}
                        number={i + 1}
                        title={st === "voice" && project.scriptSource === "voiceover" ? "Voiceover" : STAGE_TITLES[st]!}
                        shown={st === shown}
                        state={doodleStageDone(st, project, allDrawn) ? "done" : "todo"}
                        closedWhy={disabledWhy(st)}
                    />
                ))}
            </nav>
            <div className="min-h-0 flex-1 overflow-auto" data-stage-shown={shown}>
                {shown === "voice" ? (
                    <VoiceStage />
                ) : shown === "plan" ? (
                    <PlanPanel project={project} />
                ) : shown === "visuals" ? (
                    <BoardsPanel project={project} />
                ) : (
                    <>
                        <BoardTab project={project} />
                        <TimelineStage />
                    </>
                )}
            </div>
        </div>
    );
}

// An open doodle video: its title, the way back (saving first), and the Voice, Plan, Boards and
// Timeline stages.
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { everyBoardDrawn, planSummary, stageByItself, voiceMissingLine } from "../../plan/board/doodle";
import { isBusy } from "../../plan/director/run/runState";
import type { Project, Scene } from "../../project/document";
import type { Stage } from "../../store/appStore";
import { appStore } from "../../store/instance";
import { planBoardsNow } from "../../wiring/doodle";
import { Button, Warning } from "../shell/kit";
import { OpenNotesBanner } from "../shell/OpenNotesBanner";
import { StageTab } from "../shell/StageTab";
import { VoiceStage } from "../voice/VoiceStage";
import { BoardsStage, firstWords } from "./BoardsStage";
import { DoodleTimeline } from "./DoodleTimeline";
import { doodleStageDone, leaveDoodle, STAGE_TITLES, thingKindLabel } from "./doodleScreens";

const STAGES: Stage[] = ["voice", "plan", "visuals", "timeline"];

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
                                        {(start / 1000).toFixed(1)} s · {thingKindLabel(kind)} · {label}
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

export function DoodleProject() {
    const project = useStore(appStore, (s) => s.project);
    const stage = useStore(appStore, (s) => s.stage);
    const [leaving, setLeaving] = useState(false);
    const [saveError, setSaveError] = useState<string | undefined>();
    const running = useStore(appStore, (s) => isBusy(s.autoRun));
    const allDrawn = !!project && everyBoardDrawn(project);
    // Once every board is drawn while nothing runs, the video is ready.
    useEffect(() => {
        const next = project && stageByItself(project, allDrawn, running);
        if (next) appStore.getState().settleProject({ whiteboardStage: next });
    }, [project, allDrawn, running]);
    if (!project) return null;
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
            <OpenNotesBanner />
            {/* The scroll bar's gutter is kept, so a stage that grows past the window does not shift sideways. */}
            <div className="min-h-0 flex-1 overflow-auto [scrollbar-gutter:stable]" data-stage-shown={shown}>
                {shown === "voice" ? (
                    <VoiceStage />
                ) : shown === "plan" ? (
                    <PlanPanel project={project} />
                ) : shown === "visuals" ? (
                    <BoardsStage project={project} />
                ) : (
                    <DoodleTimeline project={project} />
                )}
            </div>
        </div>
    );
}

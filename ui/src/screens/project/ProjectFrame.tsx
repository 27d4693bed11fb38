// The frame of an open project: header (back, title, counts, length, save state, folder), stage bar and the stage.

import { countText } from "../../project/countText";
import { useState } from "react";
import { useStore } from "zustand";
import { inWindow, projects } from "../../bridge/api";
import { opener } from "../../bridge/dialogs";
import { appStore } from "../../store/instance";
import type { Stage } from "../../store/appStore";
import { Button } from "../shell/kit";
import { clock } from "../home/dashboardModel";
import { leaveProject, saveState, stagesOf, stageState, stageTitle, videoLengthMs } from "./frameModel";
import { ScriptStage } from "./ScriptStage";
import { ScenesStage } from "./ScenesStage";
import { TimelineStage } from "../timeline/TimelineStage";
import { VoiceStage } from "../voice/VoiceStage";
import { PlanStage } from "../plan/PlanStage";
import { VisualsStage } from "../visuals/VisualsStage";
import { AutoRunBanner } from "./AutoRunBanner";
import { StageTab } from "../shell/StageTab";
import { OpenNotesBanner } from "../shell/OpenNotesBanner";

async function showFolder(id: string) {
    try {
        await appStore.autosave.flush();
        await opener.revealItemInDir(await projects.dirPath(id));
    } catch {
        // Showing the folder is a convenience: failures are ignored.
    }
}

export function ProjectFrame() {
    const project = useStore(appStore, (s) => s.project);
    const stage = useStore(appStore, (s) => s.stage);
    const summaries = useStore(appStore, (s) => s.summaries);
    const [leaving, setLeaving] = useState(false);
    if (!project) return null;
    const stages = stagesOf(project);
    const shown: Stage = stages.includes(stage) ? stage : stages[0]!;
    const back = async () => {
        setLeaving(true);
        try {
            await leaveProject(appStore);
        } finally {
            setLeaving(false);
        }
    };
    return (
        <div className="flex h-full flex-col" data-screen="project">
            <header className="flex items-center gap-4 border-b border-border bg-surface px-6 py-3">
                <Button tone="ghost" onClick={() => void back()} disabled={leaving}>
                    {leaving ? "…" : "←"} {project.origin === "scenesync" ? "Back to SceneSync" : "Back to projects"}
                </Button>
                <input
                    aria-label="Title"
                    value={project.title}
                    placeholder="Untitled video"
                    onChange={(e) => appStore.getState().patchProject({ title: e.target.value })}
                    className="font-display min-w-0 flex-1 bg-transparent text-lg font-semibold outline-none"
                />
                <span className="text-sm text-muted">{countText(project.scenes.length, "scene")}</span>
                <span className="text-sm text-muted">{clock(videoLengthMs(project))}</span>
                <span className="text-sm text-muted">{project.aspectRatio}</span>
                <span className="text-sm text-muted" id="save-state">
                    {saveState(project, summaries)}
                </span>
                {inWindow() && (
                    <Button tone="ghost" onClick={() => void showFolder(project.id)}>
                        Show the project folder
                    </Button>
                )}
            </header>
            <nav className="flex gap-1 border-b border-border bg-surface px-6 py-2" aria-label="Stages">
                {stages.map((st, i) => (
                    <StageTab
                        key={st}
                        stage={st}
                        number={i + 1}
                        title={stageTitle(st, project)}
                        shown={st === shown}
                        state={stageState(st, project)}
                    />
                ))}
            </nav>
            <AutoRunBanner />
            <OpenNotesBanner />
            {/* The scroll bar's gutter is kept, so a stage that grows past the window does not shift sideways. */}
            <div className="min-h-0 flex-1 overflow-auto [scrollbar-gutter:stable]" data-stage-shown={shown}>
                {shown === "script" ? (
                    <ScriptStage />
                ) : shown === "scenes" ? (
                    <ScenesStage />
                ) : shown === "voice" ? (
                    <VoiceStage />
                ) : shown === "plan" ? (
                    <PlanStage />
                ) : shown === "visuals" ? (
                    <VisualsStage />
                ) : shown === "timeline" ? (
                    <TimelineStage />
                ) : (
                    <section className="p-8" />
                )}
            </div>
        </div>
    );
}

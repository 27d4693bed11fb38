// The Timeline stage: its toolbar with Export MP4, Subtitles and To CapCut, and the dialogs they open.

import { useCallback, useEffect, useMemo, useState } from "react";
import { useStore } from "zustand";
import { capcut, inWindow } from "../../bridge/api";
import { windowCapCutDeps, windowExportDeps, windowSubtitlesDeps } from "../../render/exportWiring";
import { pressSubtitles, subtitlesButtonLabel, type SubtitlesButtonState } from "../../render/subtitlesExport";
import { underAutomation } from "../../bridge/native";
import { appStore } from "../../store/instance";
import { Button } from "../shell/kit";
import { CapCutDialog } from "./CapCutDialog";
import { ExportDialog } from "./ExportDialog";
import { playbackStore } from "./playback";
import { timelineSpan } from "./previewModel";
import { PreviewPane } from "./PreviewPane";
import { installTimelineTestHooks, windowDropDeps, windowPreviewDeps } from "./previewWiring";
import { toolbarButtons } from "./timelineModel";
import { Transport } from "./Transport";
import { useDesktopDrop } from "./useDesktopDrop";

/** Records a finished export in the open project. */
function recordExport(outPath: string, atMs: number): void {
    appStore.getState().patchProject({ renderedAt: atMs, renderPath: outPath });
}

export function TimelineStage() {
    const project = useStore(appStore, (s) => s.project);
    const [dialog, setDialog] = useState<"export" | "capcut" | null>(null);
    const [subtitles, setSubtitles] = useState<SubtitlesButtonState>("idle");
    const [capcutStatus, setCapcutStatus] = useState<{ draftDir: string | null } | null>(null);
    useEffect(() => {
        if (!inWindow()) return;
        let live = true;
        capcut.status().then(
            (s) => live && setCapcutStatus(s),
            () => undefined,
        );
        return () => {
            live = false;
        };
    }, []);
    const exportDeps = useMemo(() => windowExportDeps(recordExport), []);
    const capcutDeps = useMemo(() => windowCapCutDeps(), []);
    const closeDialog = useCallback(() => setDialog(null), []);
    const previewDeps = useMemo(() => windowPreviewDeps(), []);
    useDesktopDrop(windowDropDeps);
    // Leaving the stage stops playback.
    useEffect(() => {
        installTimelineTestHooks(underAutomation());
        return () => playbackStore.getState().reset();
    }, []);
    if (!project) return null;
    const span = timelineSpan(project);
    const buttons = toolbarButtons(project, capcutStatus);
    return (
        <div className="flex h-full flex-col" data-stage="timeline">
            <div
                className="flex items-center gap-2 border-b border-border bg-surface px-6 py-2"
                role="toolbar"
                aria-label="Timeline"
            >
                <div className="flex-1" />
                <Button
                    id="subtitles"
                    title={buttons.subtitles.title}
                    disabled={!buttons.subtitles.enabled || subtitles === "saving"}
                    onClick={() => void pressSubtitles(project, windowSubtitlesDeps(), setSubtitles)}
                >
                    {subtitles === "saving" ? (
                        <span className="animate-spin" aria-label="Saving">
                            ◌
                        </span>
                    ) : (
                        subtitlesButtonLabel(subtitles)
                    )}
                </Button>
                {buttons.capcut.shown && (
                    <Button id="to-capcut" onClick={() => setDialog("capcut")}>
                        To CapCut
                    </Button>
                )}
                <Button
                    id="export-mp4"
                    tone="primary"
                    disabled={!buttons.exportMp4.enabled}
                    onClick={() => setDialog("export")}
                >
                    Export MP4
                </Button>
            </div>
            <div className="flex min-h-0 flex-1 flex-col" data-timeline-body>
                <PreviewPane project={project} deps={previewDeps} lengthMs={span.lengthMs} />
                <Transport lengthMs={span.lengthMs} fps={project.fps} sceneStarts={span.sceneStarts} />
                {/* The lanes and the editing tools of the timeline go below the preview. */}
            </div>
            {dialog === "export" && <ExportDialog project={project} deps={exportDeps} onClose={closeDialog} />}
            {dialog === "capcut" && <CapCutDialog project={project} deps={capcutDeps} onClose={closeDialog} />}
        </div>
    );
}

// The Timeline stage of a doodle video: Subtitles and Export in its toolbar, the video drawn live at the
// playhead with its transport (Space plays), the doodle lanes below, and beside them the side tabs:
// Captions, Music, the drawing Sound, the Board settings with the user's own hand, and the drawn thing
// picked on the lanes.
import { useCallback, useEffect, useMemo, useState } from "react";
import { doodleTabs, openTab, type DoodleTab } from "../../plan/board/doodleTimeline";
import { boardEditsOpen } from "../../plan/board/things";
import { splitWords, type Project } from "../../project/document";
import { windowExportDeps } from "../../wiring/exportWiring";
import { appStore } from "../../store/instance";
import { CaptionPanel } from "../script/CaptionSettings";
import { Button, cx } from "../shell/kit";
import { SubtitlesButton } from "../timeline/SubtitlesButton";
import { ExportDialog } from "../timeline/ExportDialog";
import { LivePane } from "../timeline/LivePane";
import { playbackStore } from "../timeline/playback";
import { timelineSpan } from "../timeline/previewModel";
import { toolbarButtons } from "../timeline/timelineModel";
import { Transport } from "../timeline/Transport";
import { MusicPanel } from "../voice/MusicPanel";
import { BoardTab } from "./BoardTab";
import { BoardSetting } from "./DoodleWizard";
import { DoodleLanes, usePlans, type PickedThing } from "./DoodleLanes";
import { BOARD_SETTINGS, THING_CHOICES } from "./doodleScreens";
import { ThingEditor } from "./ThingEditor";

const SOUND = BOARD_SETTINGS.find((s) => s.key === "sounds")!;

/** Records a finished export in the open project. */
function recordExport(outPath: string, atMs: number): void {
    appStore.getState().patchProject({ renderedAt: atMs, renderPath: outPath });
}

export function DoodleTimeline({ project }: { project: Project }) {
    const [tab, setTab] = useState<DoodleTab>("board");
    const [picked, setPicked] = useState<PickedThing | undefined>();
    const [exporting, setExporting] = useState(false);
    const plans = usePlans(project);
    const exportDeps = useMemo(() => windowExportDeps(recordExport), []);
    const closeExport = useCallback(() => setExporting(false), []);
    // Leaving the stage stops playback.
    useEffect(() => () => playbackStore.getState().reset(), []);
    const scene = picked && project.scenes.find((s) => s.id === picked.sceneId);
    const shot = scene?.shots?.find((k) => k.id === picked?.shotId);
    const kind = String(shot?.wb?.kind ?? "picture");
    const thingLabel = shot ? (THING_CHOICES.kind.find(([v]) => v === kind)?.[1] ?? "Thing") : undefined;
    const tabs = doodleTabs(thingLabel);
    const shown = openTab(tab, !!shot);
    const span = timelineSpan(project);
    const buttons = toolbarButtons(project, null);
    const select = (thing: PickedThing) => {
        setPicked(thing);
        setTab("thing");
    };
    return (
        <div className="flex h-full min-h-0 flex-col" data-doodle-stage="timeline">
            <div
                className="flex items-center gap-2 border-b border-border bg-surface px-6 py-2"
                role="toolbar"
                aria-label="Timeline"
            >
                <span className="text-xs text-muted">{project.fps} fps</span>
                <div className="flex-1" />
                <SubtitlesButton project={project} button={buttons.subtitles} />
                <Button
                    id="export-mp4"
                    tone="primary"
                    title={buttons.exportMp4.title}
                    disabled={!buttons.exportMp4.enabled}
                    onClick={() => setExporting(true)}
                >
                    Export
                </Button>
            </div>
            <div className="flex min-h-0 flex-1">
                <div className="flex min-w-0 flex-1 flex-col">
                    <section
                        className="flex min-h-0 flex-1 flex-col bg-surface-2"
                        aria-label="Preview"
                        data-doodle-preview
                    >
                        <div className="flex min-h-0 flex-1 items-center justify-center overflow-hidden p-3">
                            <LivePane project={project} />
                        </div>
                        <Transport lengthMs={span.lengthMs} fps={project.fps} sceneStarts={span.sceneStarts} />
                    </section>
                    <DoodleLanes project={project} plans={plans} selected={picked} onSelect={select} />
                </div>
                <aside
                    className="flex w-80 shrink-0 flex-col border-l border-border bg-surface xl:w-[22rem]"
                    aria-label="Side tabs"
                >
                    <div className="flex gap-0.5 overflow-x-auto border-b border-border p-2" role="tablist">
                        {tabs.map(([id, label]) => (
                            <button
                                key={id}
                                type="button"
                                role="tab"
                                aria-selected={shown === id}
                                data-doodle-tab={id}
                                onClick={() => setTab(id)}
                                className={cx(
                                    "shrink-0 whitespace-nowrap rounded px-1.5 py-1 text-sm",
                                    shown === id ? "bg-surface-2 font-medium" : "text-muted hover:bg-surface-2",
                                )}
                            >
                                {label}
                            </button>
                        ))}
                    </div>
                    <div className="min-h-0 flex-1 overflow-y-auto p-3" role="tabpanel" data-doodle-panel={shown}>
                        {shown === "captions" ? (
                            <CaptionPanel
                                project={project}
                                words={splitWords(project.scenes[0]?.narration ?? "").slice(0, 12)}
                                narrow
                            />
                        ) : shown === "music" ? (
                            <MusicPanel project={project} narrow />
                        ) : shown === "sound" ? (
                            <BoardSetting project={project} setting={SOUND} />
                        ) : shown === "thing" && scene && shot ? (
                            <ThingEditor
                                key={shot.id}
                                scene={scene}
                                shot={shot}
                                items={plans.get(scene.id)?.items ?? []}
                                durMs={plans.get(scene.id)?.durMs ?? 0}
                                open={boardEditsOpen(project)}
                                busy={false}
                            />
                        ) : (
                            <BoardTab project={project} />
                        )}
                    </div>
                </aside>
            </div>
            {exporting && <ExportDialog project={project} deps={exportDeps} onClose={closeExport} />}
        </div>
    );
}

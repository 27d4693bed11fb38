// The Visuals stage: the header with the fill and its cost, the tools, the Plan panels and the coverage strip above
// the scene cards, the shot editors and "Preview all".

import { useMemo, useState } from "react";
import { useStore } from "zustand";
import { inWindow } from "../../bridge/api";
import { canStartLane, visualsInProgress } from "../../plan/director/run/runState";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { listDrawnClipJobs } from "../../draw/clips/clipKinds";
import { screenProject } from "../../project/screenText";
import { clipRunner } from "../../wiring/drawnClips";
import { Button, Eyebrow, Progress, Warning } from "../shell/kit";
import { VirtualList } from "../shell/VirtualList";
import { HookEditor } from "../plan/HookEditor";
import { MarksPanel } from "../plan/MarksPanel";
import { chapterHeads, projectChapters } from "../../plan/chapters";
import { CastDialog } from "./CastDialog";
import { ChapterHeader } from "./ChapterHeader";
import { PortraitsFirstDialog } from "./PortraitsFirstDialog";
import { useImageModel } from "./imageModel";
import { useStoredKeys } from "../voice/useStoredKeys";
import { missingPortraits } from "../../plan/director/portraitsFirst";
import { Modal } from "../timeline/Modal";
import { SceneCard } from "./SceneCard";
import { ShotEditor, type EditorId } from "./ShotEditors";
import { PreviewAll } from "./PreviewAll";
import { VisualsTools } from "./VisualsTools";
import {
    ALL_SHOWN,
    allShots,
    costEstimate,
    coverage,
    COVERAGE_LABEL,
    fillLabel,
    graphicsLine,
    hasPicture,
    headerLine,
    FILL_KEYS,
    missingKeyWarning,
    unplannedNote,
    NO_SCENES,
    shotsReady,
    shotsToFill,
    shownScenes,
    type CoverageState,
} from "./visualsModel";

const COVERAGE_COLOUR: Record<CoverageState, string> = {
    ready: "var(--color-success, #16a34a)",
    working: "var(--color-accent, #7c5cff)",
    draw: "#f59e0b",
    missing: "var(--color-border, #d4d4d8)",
};

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function VisualsStage() {
    const project = useStore(appStore, (s) => s.project);
    const busyShots = useStore(appStore, (s) => s.busyShots);
    const autoRun = useStore(appStore, (s) => s.autoRun);
    const [error, setError] = useState<string | undefined>();
    const [filter, setFilter] = useState<"all" | "missing">("all");
    const [editor, setEditor] = useState<{ sceneId: string; shotId: string; id: EditorId } | undefined>();
    const [preview, setPreview] = useState<number | undefined>();
    const [castOpen, setCastOpen] = useState(false);
    const [replanning, setReplanning] = useState(false);
    const [ask, setAsk] = useState<{ text: string; resolve: (go: boolean) => void } | undefined>();
    const [portraitsAsk, setPortraitsAsk] = useState<
        { members: ReturnType<typeof missingPortraits>; resolve: (go: boolean) => void } | undefined
    >();
    const keys = useStoredKeys(FILL_KEYS);
    const price = useImageModel(project?.auto.imageProvider ?? "", project?.auto.imageModel ?? "")?.costPer1k;
    // Clips are drawn in the words shown on screen, so they count as drawn by those words.
    const drawnJobs = useMemo(() => (project ? listDrawnClipJobs(screenProject(project)) : []), [project]);
    if (!project) return null;

    const ready = shotsReady(project);
    const toFill = shotsToFill(project);
    const aiShots = allShots(project).filter(({ shot }) => shot.footage === "ai-image");
    const pictures = toFill > 0 ? aiShots.filter(({ shot }) => !hasPicture(shot)).length : aiShots.length;
    const cost = costEstimate(pictures, price);
    const keyWarning = missingKeyWarning(project, keys);
    const unplanned = unplannedNote(project, keys);
    const locked = visualsInProgress(autoRun, project.id);
    const shown = shownScenes(project, filter);
    const strip = coverage(project, busyShots);
    const report = (e: string | undefined) => e && setError(e);
    const confirm = (text: string) => new Promise<boolean>((resolve) => setAsk({ text, resolve }));
    // Chapter headers in the list: AI Director projects with a story bible. Only the rows in view are drawn.
    const numberOf = new Map(project.scenes.map((s, i) => [s.id, i + 1]));
    const heads = chapterHeads(
        project.sourceMode === "ai-director" ? projectChapters(project) : [],
        shown.map((s) => numberOf.get(s.id)!),
    );
    const rows = shown.flatMap((scene) => {
        const chapter = heads.get(numberOf.get(scene.id)!);
        const card = { key: scene.id, scene, chapter: undefined };
        return chapter ? [{ key: `chapter-${scene.id}`, scene, chapter }, card] : [card];
    });

    const autoFill = async () => {
        setError(undefined);
        if (!inWindow()) return setError("Filling the visuals runs in the Lumarro desktop application.");
        // The people the AI pictures to fill show get their portraits first, or the user goes on without them.
        const filling = allShots(project).filter(
            ({ shot }) =>
                shot.footage === "ai-image" && (toFill === 0 || (shot.visualPrompt.trim() && !hasPicture(shot))),
        );
        const members = missingPortraits(
            project,
            filling.map(({ shot }) => shot),
        );
        if (members.length > 0 && !(await new Promise<boolean>((resolve) => setPortraitsAsk({ members, resolve }))))
            return;
        try {
            await director.startAutoRun({ visual: true, voice: false, writePrompts: false, force: toFill === 0 });
        } catch (e) {
            setError(errorText(e));
        }
    };

    return (
        <div className="grid grid-cols-[minmax(0,1fr)_300px] gap-6 p-6" data-stage="visuals">
            <div className="flex min-w-0 flex-col gap-4">
                <header className="flex flex-wrap items-end gap-4">
                    <div className="min-w-0 flex-1">
                        <Eyebrow>Visuals</Eyebrow>
                        <h2 className="font-display text-2xl font-semibold">Visuals</h2>
                        <p className="text-sm text-muted" id="visuals-line">
                            {headerLine(project)}
                        </p>
                    </div>
                    <Button
                        id="preview-all-scenes"
                        title="Step through every scene, big, with its narration and prompt"
                        disabled={project.scenes.length === 0}
                        onClick={() => setPreview(0)}
                    >
                        Preview all
                    </Button>
                    <Button
                        id="auto-fill"
                        tone="primary"
                        className="shrink-0 whitespace-nowrap"
                        disabled={!canStartLane(autoRun, project.id, "visual") || project.scenes.length === 0}
                        onClick={() => void autoFill()}
                    >
                        {/* one run of text, so that the label and its cost stay on one line */}
                        {cost ? `${fillLabel(project)} ${cost}` : fillLabel(project)}
                    </Button>
                    {ready.done > 0 && (
                        <Button id="to-timeline" onClick={() => appStore.getState().setStage("timeline")}>
                            Timeline
                        </Button>
                    )}
                </header>
                <section aria-label="Shots ready" className="flex flex-col gap-1">
                    <div className="flex text-xs text-muted">
                        <span className="font-semibold tracking-widest uppercase">Shots ready</span>
                        <span className="ml-auto" id="shots-ready">
                            {ready.text}
                        </span>
                    </div>
                    <Progress value={ready.n > 0 ? ready.done / ready.n : 0} />
                </section>
                {drawnJobs.length > 0 && (
                    <section aria-label="Graphics drawn" className="flex flex-col gap-1">
                        <div className="flex text-xs text-muted">
                            <span className="font-semibold tracking-widest uppercase">Graphics drawn</span>
                            <span className="ml-auto" id="graphics-drawn">
                                {graphicsLine(project, drawnJobs, clipRunner.status)}
                            </span>
                        </div>
                        <Progress value={drawnJobs.filter((j) => j.drawn).length / drawnJobs.length} />
                    </section>
                )}
                {project.scenes.length === 0 && <Warning>{NO_SCENES}</Warning>}
                {keyWarning && <Warning>{keyWarning}</Warning>}
                {unplanned && (
                    <p className="rounded-lg border border-border bg-surface px-3 py-2 text-sm" id="visuals-unplanned">
                        {unplanned}
                    </p>
                )}
                {error && (
                    <div
                        role="alert"
                        id="visuals-error"
                        className="flex items-center gap-2 rounded-lg bg-danger/10 px-3 py-2 text-sm text-danger"
                    >
                        <span className="flex-1">{error}</span>
                        <Button tone="ghost" aria-label="Dismiss" onClick={() => setError(undefined)}>
                            ×
                        </Button>
                    </div>
                )}
                {project.sourceMode === "ai-director" && (
                    <>
                        <HookEditor />
                        <MarksPanel />
                    </>
                )}
                {project.scenes.length > 0 && (
                    <section aria-label="Coverage" className="flex flex-col gap-1">
                        <div className="text-xs font-semibold tracking-widest text-muted uppercase">Coverage</div>
                        <div className="flex h-6 w-full overflow-hidden rounded-md border border-border" id="coverage">
                            {strip.map((scene, i) => (
                                <button
                                    type="button"
                                    key={scene.sceneId}
                                    aria-label={`Scene ${i + 1}`}
                                    className="flex h-full border-r border-surface last:border-r-0"
                                    style={{ width: `${scene.share * 100}%` }}
                                    onClick={() => setPreview(i)}
                                >
                                    {scene.shots.map((s) => (
                                        <span
                                            key={s.shotId}
                                            data-coverage={s.state}
                                            title={COVERAGE_LABEL[s.state]}
                                            className="h-full"
                                            style={{ width: `${s.share * 100}%`, background: COVERAGE_COLOUR[s.state] }}
                                        />
                                    ))}
                                </button>
                            ))}
                        </div>
                    </section>
                )}
                {project.scenes.length > 0 && shown.length === 0 && <p className="text-sm text-muted">{ALL_SHOWN}</p>}
                <VirtualList
                    id="visuals-scenes"
                    className="flex flex-col gap-3"
                    gap={12}
                    items={rows}
                    keyOf={(row) => row.key}
                    estimate={(row) => (row.chapter ? 70 : 300)}
                    render={(row) =>
                        row.chapter ? (
                            <ChapterHeader
                                project={project}
                                chapter={row.chapter}
                                disabled={locked || replanning}
                                onBusy={setReplanning}
                                confirm={confirm}
                            />
                        ) : (
                            <SceneCard
                                project={project}
                                scene={row.scene}
                                busy={busyShots}
                                locked={locked}
                                onError={report}
                                onEditor={(shotId, id) => setEditor({ sceneId: row.scene.id, shotId, id })}
                            />
                        )
                    }
                />
            </div>
            <aside className="flex flex-col gap-4">
                <VisualsTools
                    project={project}
                    locked={locked}
                    filter={filter}
                    onFilter={setFilter}
                    onError={report}
                    onOpenCast={() => setCastOpen(true)}
                />
                <Button onClick={() => setCastOpen(true)} id="open-cast">
                    Cast &amp; style
                </Button>
            </aside>
            {castOpen && <CastDialog onClose={() => setCastOpen(false)} />}
            {portraitsAsk && (
                <PortraitsFirstDialog
                    project={project}
                    members={portraitsAsk.members}
                    onDone={(go) => {
                        setPortraitsAsk(undefined);
                        portraitsAsk.resolve(go);
                    }}
                />
            )}
            {preview !== undefined && (
                <PreviewAll
                    project={project}
                    start={preview}
                    busy={busyShots}
                    locked={locked}
                    onError={report}
                    onEditor={(sceneId, shotId, id) => setEditor({ sceneId, shotId, id })}
                    onClose={() => setPreview(undefined)}
                />
            )}
            {/* After "Preview all", so that a search opened from it shows in front of it. */}
            {editor && (
                <ShotEditor
                    project={project}
                    sceneId={editor.sceneId}
                    shotId={editor.shotId}
                    editor={editor.id}
                    onError={report}
                    onClose={() => setEditor(undefined)}
                />
            )}
            {ask && (
                <Modal id="visuals-ask" eyebrow="Visuals" heading="Re-plan" sub={ask.text}>
                    <div className="flex justify-end gap-2">
                        <Button
                            onClick={() => {
                                setAsk(undefined);
                                ask.resolve(false);
                            }}
                        >
                            Cancel
                        </Button>
                        <Button
                            tone="primary"
                            onClick={() => {
                                setAsk(undefined);
                                ask.resolve(true);
                            }}
                        >
                            Re-plan
                        </Button>
                    </div>
                </Modal>
            )}
        </div>
    );
}

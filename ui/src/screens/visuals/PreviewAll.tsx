// "Preview all": one scene at a time, big, with its shots (source, status, where it comes from, time on screen,
// transition, credit and licence, and the card's own picture actions), its narration with the shots' word marks and
// its prompts; ← → move between scenes, Esc closes.

import { useEffect, useState } from "react";
import type { Project, Shot } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { sourceLabel } from "../../tables/services";
import { transitionOf } from "../../tables/transitions";
import { sourceOf } from "../plan/planModel";
import { appStore } from "../../store/instance";
import { makeStyleAnchor } from "../../wiring/shotEditing";
import { Button } from "../shell/kit";
import { CardEditor, GraphicEditor } from "./ShotEditors";
import { ShotPicture } from "./ShotPicture";
import { ShotTiles } from "./ShotTiles";
import { ShotActions } from "./ShotActions";
import { useDrawStates } from "./drawState";
import type { EditorId } from "./ShotEditors";
import { NarrationMarks } from "../plan/NarrationMarks";
import { busyKey, DATA_FOOTAGE, shotTimeText, statusChip } from "./visualsModel";

const update = (sceneId: string, shotId: string) => (patch: Partial<Shot>) =>
    appStore.getState().updateShot(sceneId, shotId, patch);

export function PreviewAll({
    project,
    start,
    busy,
    locked,
    onError,
    onEditor,
    onClose,
}: {
    project: Project;
    start: number;
    /** The shots being worked on, and whether an auto run holds the pictures. */
    busy: ReadonlySet<string>;
    locked: boolean;
    onError: (text: string | undefined) => void;
    onEditor: (sceneId: string, shotId: string, id: EditorId) => void;
    onClose: () => void;
}) {
    const [index, setIndex] = useState(start);
    const last = project.scenes.length - 1;
    const i = Math.max(0, Math.min(index, last));
    useEffect(() => {
        const key = (e: KeyboardEvent) => {
            if (e.key === "Escape") onClose();
            else if (e.key === "ArrowRight") setIndex((k) => Math.min(last, k + 1));
            else if (e.key === "ArrowLeft") setIndex((k) => Math.max(0, k - 1));
        };
        window.addEventListener("keydown", key);
        return () => window.removeEventListener("keydown", key);
    }, [last, onClose]);
    const [current, setCurrent] = useState<{ scene: number; shot: number }>({ scene: i, shot: 0 });
    const scene = project.scenes[i];
    const shots = scene ? sceneShots(scene, project.sourceMode) : [];
    const drawn = useDrawStates(
        project,
        scene?.id ?? "",
        shots.map((s) => s.id),
    );
    if (!scene) return null;
    const k = current.scene === i ? Math.min(current.shot, shots.length - 1) : 0;
    const focus = shots[k];
    // Each shot's own status: a chart, map or timeline not drawn yet says so.
    const chips = shots.map((shot, n) => statusChip(scene, shot, [shot], busy, drawn[n]));
    return (
        <div className="fixed inset-0 z-50 flex flex-col gap-4 overflow-auto bg-bg p-8" role="dialog" id="preview-all">
            <header className="flex items-center gap-3">
                <h2 className="font-display text-xl font-semibold">Scene {i + 1}</h2>
                <span className="text-sm text-muted">
                    {i + 1} of {project.scenes.length}
                </span>
                <div className="flex-1" />
                <Button disabled={i === 0} onClick={() => setIndex(i - 1)} aria-label="Previous scene">
                    ←
                </Button>
                <Button disabled={i === last} onClick={() => setIndex(i + 1)} aria-label="Next scene">
                    →
                </Button>
            </header>
            <div className="grid grid-cols-[minmax(0,2fr)_minmax(0,1fr)] gap-6">
                <div className="flex flex-col gap-3">
                    {shots.map((shot, n) => (
                        <figure
                            key={shot.id}
                            className="flex flex-col gap-1"
                            data-preview-shot={n + 1}
                            aria-current={n === k || undefined}
                        >
                            <ShotPicture shot={shot} full className="aspect-video rounded-xl" />
                            <figcaption className="flex flex-wrap items-center gap-3 text-xs text-muted">
                                <span>{sourceOf(shot.footage).label}</span>
                                {chips[n] && (
                                    <span className="rounded-full bg-surface-2 px-2 py-0.5 text-fg" data-status-chip>
                                        {chips[n]}
                                    </span>
                                )}
                                {shot.visual && <span>{sourceLabel(shot.visual.source)}</span>}
                                <span>{shotTimeText(project, scene, shot.id)}</span>
                                {shot.transition && (
                                    <span>{transitionOf(shot.transition)?.label ?? shot.transition}</span>
                                )}
                                {shot.visual?.attribution && <span>{shot.visual.attribution}</span>}
                                {shot.visual?.license && <span>{shot.visual.license}</span>}
                                <ShotActions
                                    scene={scene}
                                    shot={shot}
                                    disabled={locked || busy.has(busyKey(scene.id, shot.id))}
                                    onError={onError}
                                    onSearch={() => onEditor(scene.id, shot.id, "stock")}
                                />
                                {shot.footage === "ai-image" && shot.visual?.path && (
                                    <Button
                                        tone="ghost"
                                        data-action="style-anchor"
                                        title="Every AI image matches this picture's look"
                                        onClick={() => void makeStyleAnchor(scene.id, shot.id).then(onError)}
                                    >
                                        Style anchor
                                    </Button>
                                )}
                            </figcaption>
                            {shot.visualPrompt && <p className="text-sm text-muted">{shot.visualPrompt}</p>}
                        </figure>
                    ))}
                </div>
                <div className="flex flex-col gap-3">
                    <NarrationMarks className="text-base leading-relaxed" narration={scene.narration} shots={shots} />
                    <ShotTiles
                        shots={shots}
                        current={k}
                        onChoose={(n) => setCurrent({ scene: i, shot: n })}
                        tileAttribute="data-preview-tile"
                    />
                    {focus?.footage === "motion-graphic" && (
                        <section className="flex flex-col gap-3" data-preview-editor="card">
                            <CardEditor project={project} shot={focus} update={update(scene.id, focus.id)} />
                        </section>
                    )}
                    {focus && DATA_FOOTAGE.has(focus.footage) && focus.footage !== "figures" && (
                        <section className="flex flex-col gap-3" data-preview-editor="graphic">
                            <GraphicEditor shot={focus} update={update(scene.id, focus.id)} />
                        </section>
                    )}
                    {project.scenes[i - 1] && (
                        <p className="text-xs text-muted">Before: {project.scenes[i - 1]!.narration}</p>
                    )}
                    {project.scenes[i + 1] && (
                        <p className="text-xs text-muted">After: {project.scenes[i + 1]!.narration}</p>
                    )}
                </div>
            </div>
            <footer className="flex justify-end gap-2">
                {i < last && <Button onClick={() => setIndex(i + 1)}>Next scene</Button>}
                <Button tone="primary" onClick={onClose}>
                    Done
                </Button>
            </footer>
        </div>
    );
}

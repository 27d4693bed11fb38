// One scene on the Visuals stage: the current shot's picture, status and time, the shot tiles, the words, the prompt
// (or the card's words), the source switch and the shot's actions and editors.

import { useState } from "react";
import { isPictureShot, sceneSpans } from "../../project/shotSpans";
import type { Project, Scene } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { sourceLabel } from "../../tables/services";
import { treatmentKind } from "../../tables/treatmentKinds";
import { drawnTitle } from "../../draw/titles";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { askModel, stopAsk } from "../../wiring/modelAsk";
import { Button, cx } from "../shell/kit";
import { ModelAskLine, ModelAskReport, useModelAsk } from "../shell/ModelAskLine";
import { PromptEditor } from "./PromptEditor";
import { ShotPicture } from "./ShotPicture";
import { ShotActions } from "./ShotActions";
import { ShotTiles } from "./ShotTiles";
import { useDrawStates } from "./drawState";
import type { EditorId } from "./ShotEditors";
import {
    busyKey,
    DATA_FOOTAGE,
    PLAN_SCENE_STOPPED,
    planSceneFailed,
    shotTimeText,
    SOURCES,
    statusChip,
    switchSceneSource,
    switchSource,
} from "./visualsModel";

/** The editors a shot's card offers, by what the shot is. */
function editorsFor(
    footage: string,
    still: boolean,
    more: { picture: boolean; host: boolean },
): { id: EditorId; label: string }[] {
    const out: { id: EditorId; label: string }[] = [];
    if (footage === "stock-image" || footage === "stock-video") out.push({ id: "stock", label: "Search stock" });
    if (footage === "motion-graphic") out.push({ id: "card", label: "Text card" });
    if (DATA_FOOTAGE.has(footage) && footage !== "figures") out.push({ id: "graphic", label: "Edit graphic" });
    if (more.picture) out.push({ id: "treatment", label: "Photo treatment & heading" });
    if (more.host) out.push({ id: "host", label: "Talking host" });
    if (still)
        out.push(
            { id: "camera", label: "Camera" },
            { id: "marks", label: "Words & marks" },
            { id: "atmos", label: "Atmosphere" },
        );
    return out;
}

export function SceneCard({
    project,
    scene,
    busy,
    locked,
    onError,
    onEditor,
}: {
    project: Project;
    scene: Scene;
    busy: ReadonlySet<string>;
    locked: boolean;
    onError: (text: string | undefined) => void;
    onEditor: (shotId: string, id: EditorId) => void;
}) {
    const shots = sceneShots(scene, project.sourceMode);
    const [current, setCurrent] = useState(0);
    // "Plan this scene again": the question to the director, its wait and what it came to, shown on this card.
    const askKey = `plan/${project.id}/${scene.id}`;
    const ask = useModelAsk(askKey);
    const planning = !!ask?.asking;
    const k = Math.min(current, shots.length - 1);
    const shot = shots[k]!;
    const spans = sceneSpans(project, scene, scene.index, 0);
    const words = spans.find((s) => s.shot.id === shot.id)?.words.join(" ") || scene.narration;
    const working = busy.has(busyKey(scene.id, shot.id));
    const [drawn] = useDrawStates(project, scene.id, [shot.id]);
    const chip = statusChip(scene, shot, shots, busy, drawn);
    const still = shot.visual?.kind === "image" && shot.visual.source !== "graphic";
    const disabled = working || locked;
    const planAgain = () =>
        askModel(
            askKey,
            async (live) => (await director.planScenes([scene.id], { live })).join(" ") || undefined,
            (error) => planSceneFailed(scene.index + 1, error),
        );
    const treatment = (shot.photoTreatment as { kind?: string } | undefined)?.kind;
    return (
        <div
            id={`visuals-scene-${scene.id}`}
            data-visuals-scene={scene.index + 1}
            className="grid grid-cols-[220px_minmax(0,1fr)] gap-4 rounded-xl border border-border bg-surface p-4"
        >
            <div className="flex flex-col gap-2">
                <ShotPicture
                    shot={shot}
                    className={cx("rounded-lg", project.aspectRatio === "9:16" ? "aspect-[9/16]" : "aspect-video")}
                />
                <ShotTiles shots={shots} current={k} onChoose={setCurrent} tileAttribute="data-shot-tile" />
            </div>
            <div className="flex min-w-0 flex-col gap-2">
                <div className="flex flex-wrap items-center gap-2 text-xs text-muted">
                    <span className="font-display text-base font-semibold text-fg">{scene.index + 1}</span>
                    {chip && (
                        <span className="rounded-full bg-surface-2 px-2 py-0.5 text-fg" data-status-chip>
                            {chip}
                        </span>
                    )}
                    {shot.visual && <span data-visual-source>{sourceLabel(shot.visual.source)}</span>}
                    {treatment && treatment !== "none" && <span>{treatmentKind(treatment)?.label ?? treatment}</span>}
                    {scene.host?.on && <span>Host</span>}
                    <span className="ml-auto" data-shot-time>
                        {shotTimeText(project, scene, shot.id)}
                    </span>
                </div>
                <p className="line-clamp-3 text-sm leading-relaxed" data-shot-words>
                    {words}
                </p>
                {shot.footage === "motion-graphic" ? (
                    <textarea
                        aria-label="On-screen text"
                        rows={2}
                        className="rounded-md border border-border bg-surface-2 px-2 py-1 text-sm"
                        value={shot.graphicText ?? ""}
                        onChange={(e) =>
                            appStore
                                .getState()
                                .updateShot(scene.id, shot.id, { graphicText: e.target.value, cardClip: undefined })
                        }
                    />
                ) : DATA_FOOTAGE.has(shot.footage) ? (
                    <p className="text-sm text-muted" data-shot-title>
                        {drawnTitle(shot) || "No title"}
                    </p>
                ) : (
                    <PromptEditor project={project} scene={scene} shot={shot} onError={onError} />
                )}
                {/* Above the actions, so that it shows where they were even when the card grows past the view. */}
                <ModelAskLine
                    ask={ask}
                    provider={project.llm.provider}
                    question="to plan this scene again"
                    id={`plan-asking-${scene.id}`}
                    onStop={() => stopAsk(askKey, PLAN_SCENE_STOPPED)}
                />
                <ModelAskReport ask={ask} />
                <div className="flex flex-wrap items-center gap-2">
                    <div
                        className="flex overflow-hidden rounded-lg border border-border"
                        role="radiogroup"
                        aria-label="Source"
                    >
                        {SOURCES.map((s) => (
                            <button
                                type="button"
                                key={s.footage}
                                role="radio"
                                aria-checked={shot.footage === s.footage}
                                data-source={s.footage}
                                disabled={disabled}
                                onClick={() =>
                                    scene.shots?.length
                                        ? appStore
                                              .getState()
                                              .updateShot(scene.id, shot.id, switchSource(shot, s.footage))
                                        : appStore.getState().updateScene(scene.id, switchSceneSource(shot, s.footage))
                                }
                                className={cx(
                                    "px-2.5 py-1 text-xs",
                                    shot.footage === s.footage ? "bg-fg text-bg" : "text-muted hover:text-fg",
                                )}
                            >
                                {s.label}
                            </button>
                        ))}
                    </div>
                    <ShotActions scene={scene} shot={shot} disabled={disabled} onError={onError} />
                    {editorsFor(shot.footage, still, { picture: isPictureShot(shot), host: !!project.host }).map(
                        (e) => (
                            <Button
                                key={e.id}
                                data-editor={e.id}
                                disabled={disabled}
                                onClick={() => onEditor(shot.id, e.id)}
                            >
                                {e.label}
                            </Button>
                        ),
                    )}
                    {project.sourceMode === "ai-director" && (
                        <Button tone="ghost" disabled={disabled || planning} onClick={() => void planAgain()}>
                            Plan this scene again
                        </Button>
                    )}
                </div>
            </div>
        </div>
    );
}

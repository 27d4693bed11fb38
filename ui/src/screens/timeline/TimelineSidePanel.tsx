// The inspector on the right of the Timeline stage: the selected clip's content, placement, level and timing; the
// selected cut's words, transition and moves by a word; the selected caption in the caption style and its words;
// the selected scene's shots (one of them detailed), length, narration volume and camera move, and the project's
// look, caption and music settings, which every scene shares.

import { countText } from "../../project/countText";
import { useState, type ReactNode } from "react";
import type { Clip, Project, Shot, Track } from "../../project/document";
import { sceneLength, wordStarts } from "../../project/timing";
import type { AppState } from "../../store/appStore";
import { CAMERA_PRESETS, matchCameraPreset } from "../../tables/camera";
import { LookPicker } from "../style/LookPicker";
import { transitionOf } from "../../tables/transitions";
import { CAPTION_DIRECTIONS } from "../script/captionModel";
import { clockTenths, cutHeading, cutLabel, type DerivedLanes } from "../../timeline/derivedLanes";
import { MIN_SCENE_MS, movedCutWord, shotFirstWords, typedSceneMs } from "../../timeline/editing";
import { LIMITS } from "../../project/limits";
import { clearCutShift, setShotTransition } from "../../plan/editorCuts";
import { assetUrl } from "../../bridge/api";
import { CaptionPanel, CaptionPreview, narrowPreviewWidth } from "../script/CaptionSettings";
import { LanguagePanel } from "../script/LanguagePanel";
import { MusicPanel } from "../voice/MusicPanel";
import { CutEffectsPanels } from "./CutEffectsPanels";
import { CutEffectSections } from "./CutEffectSections";
import { Button, Chip, cx, Range as Slider } from "../shell/kit";
import { ClipFrame } from "../shell/ClipFrame";
import { shownFile } from "../../project/shotSpans";
import type { Selection } from "./selection";
import {
    captionJump,
    captionWordEdit,
    cutNotes,
    EVERY_SCENE_NOTE,
    SCENE_TABS,
    sceneLengthNote,
    sceneWords,
    shotDetails,
    shotInFocus,
    TRANSITION_GROUPS,
    transitionBadge,
    type SceneTab,
} from "./sidePanelModel";

type Actions = Pick<
    AppState,
    | "updateScene"
    | "updateShot"
    | "updateClip"
    | "removeClip"
    | "patchProject"
    | "randomizeMotion"
    | "randomizeAllMotion"
    | "applyMotionToAll"
    | "setSceneMotion"
>;

export interface InspectorProps {
    project: Project;
    derived: DerivedLanes;
    selection: Selection;
    actions: Actions;
    onSelect: (s: Selection) => void;
    /** The open tab of a selected scene, kept by the stage across selections. */
    sceneTab: SceneTab;
    onSceneTab: (tab: SceneTab) => void;
    onSeek: (ms: number) => void;
    /** Replaces the picture of a scene's shot (the first when none is named) with a file from the disk. */
    onReplacePicture: (sceneIndex: number, shotId?: string) => void;
}

function Section({ title, children }: { title: string; children: ReactNode }) {
    return (
        <section className="flex flex-col gap-2 border-b border-border pb-3">
            <h3 className="text-xs font-semibold tracking-widest text-muted uppercase">{title}</h3>
            {children}
        </section>
    );
}

function Range(props: {
    label: string;
    value: number;
    min: number;
    max: number;
    step: number;
    unit?: string;
    onChange: (v: number) => void;
}) {
    return (
        <label className="flex flex-col gap-1 text-xs">
            <span className="flex justify-between">
                {props.label}
                <span className="text-muted">
                    {props.value}
                    {props.unit ?? ""}
                </span>
            </span>
            <Slider
                aria-label={props.label}
                min={props.min}
                max={props.max}
                step={props.step}
                value={props.value}
                onChange={(e) => props.onChange(Number(e.target.value))}
            />
        </label>
    );
}

export function TimelineSidePanel(props: InspectorProps) {
    const { selection } = props;
    return (
        <aside
            className="flex w-72 shrink-0 flex-col gap-3 overflow-y-auto border-l border-border bg-surface p-4 text-sm"
            data-inspector={selection?.type ?? "none"}
        >
            {selection?.type === "clip" && <ClipInspector {...props} selection={selection} />}
            {selection?.type === "cut" && <CutInspector {...props} selection={selection} />}
            {selection?.type === "caption" && <CaptionInspector {...props} selection={selection} />}
            {selection?.type === "scene" && <SceneInspector {...props} selection={selection} />}
        </aside>
    );
}

const ENTRANCES: [string, string][] = [
    ["fade", "Fade"],
    ["fade-up", "Fade up"],
    ["fade-down", "Fade down"],
    ["slide-left", "Slide left"],
    ["slide-right", "Slide right"],
    ["pop", "Pop"],
    ["zoom-in", "Zoom in"],
];

const TEXT_ALIGNS = [
    ["left", "Left"],
    ["center", "Center"],
    ["right", "Right"],
] as const;

const SHAPE_KINDS = [
    ["box", "Box"],
    ["line", "Line"],
] as const;

function ClipInspector({
    project,
    actions,
    selection,
}: InspectorProps & { selection: Extract<Selection, { type: "clip" }> }) {
    const track = project.tracks.find((t) => t.id === selection.trackId);
    const clip = track?.clips.find((c) => c.id === selection.clipId);
    const [tab, setTab] = useState<"main" | "timing">("main");
    if (!track || !clip) return <p className="text-muted">This clip is gone. Pick another on the timeline.</p>;
    const set = (fields: Partial<Clip>) => !track.locked && actions.updateClip(track.id, clip.id, fields);
    const mainTab =
        clip.kind === "text" || clip.kind === "shape" ? "Content" : clip.kind === "audio" ? "Level" : "Placement";
    return (
        <>
            <div className="font-semibold">{clip.label}</div>
            <div className="flex gap-1">
                <Chip active={tab === "main"} onClick={() => setTab("main")}>
                    {mainTab}
                </Chip>
                <Chip active={tab === "timing"} onClick={() => setTab("timing")}>
                    Timing
                </Chip>
            </div>
            {tab === "main" ? (
                <ClipMain project={project} clip={clip} set={set} />
            ) : (
                <ClipTiming clip={clip} track={track} remove={() => actions.removeClip(track.id, clip.id)} />
            )}
        </>
    );
}

function ClipMain({ project, clip, set }: { project: Project; clip: Clip; set: (f: Partial<Clip>) => void }) {
    const pct = (v: number) => Math.round(v * 100);
    if (clip.kind === "audio")
        return (
            <Section title="Level">
                <Range
                    label="Volume"
                    value={pct(clip.volume)}
                    min={0}
                    max={100}
                    step={1}
                    unit="%"
                    onChange={(v) => set({ volume: v / 100 })}
                />
                <Range
                    label="Fade in and out"
                    value={clip.fadeMs}
                    min={0}
                    max={4000}
                    step={50}
                    unit=" ms"
                    onChange={(v) => set({ fadeMs: v })}
                />
            </Section>
        );
    const placement = (
        <>
            <Range
                label="Horizontal"
                value={pct(clip.x)}
                min={0}
                max={100}
                step={1}
                unit="%"
                onChange={(v) => set({ x: v / 100 })}
            />
            <Range
                label="Vertical"
                value={pct(clip.y)}
                min={0}
                max={100}
                step={1}
                unit="%"
                onChange={(v) => set({ y: v / 100 })}
            />
            <Range
                label="Size (of frame)"
                value={pct(clip.scale)}
                min={2}
                max={100}
                step={1}
                unit="%"
                onChange={(v) => set({ scale: v / 100 })}
            />
            <Range
                label="Opacity"
                value={pct(clip.opacity)}
                min={0}
                max={100}
                step={1}
                unit="%"
                onChange={(v) => set({ opacity: v / 100 })}
            />
        </>
    );
    if (clip.kind === "image" || clip.kind === "video")
        return (
            <Section title="Placement">
                {placement}
                <Range
                    label="In and out"
                    value={clip.fadeMs}
                    min={0}
                    max={2000}
                    step={50}
                    unit=" ms"
                    onChange={(v) => set({ fadeMs: v })}
                />
            </Section>
        );
    const entrance = (
        <>
            <label className="flex flex-col gap-1 text-xs">
                Entrance
                <select
                    aria-label="Entrance"
                    value={clip.animationPreset ?? "fade"}
                    onChange={(e) => set({ animationPreset: e.target.value })}
                >
                    {ENTRANCES.map(([v, l]) => (
                        <option key={v} value={v}>
                            {l}
                        </option>
                    ))}
                </select>
            </label>
            <Range
                label="Fade out"
                value={clip.fadeMs}
                min={0}
                max={2000}
                step={50}
                unit=" ms"
                onChange={(v) => set({ fadeMs: v })}
            />
        </>
    );
    if (clip.kind === "text")
        return (
            <Section title="Content">
                <textarea
                    aria-label="Text"
                    className="rounded border border-border bg-bg p-2"
                    value={clip.text ?? ""}
                    onChange={(e) => set({ text: e.target.value })}
                />
                <div className="flex gap-1">
                    {TEXT_ALIGNS.map(([a, label]) => (
                        <Chip key={a} active={(clip.align ?? "center") === a} onClick={() => set({ align: a })}>
                            {label}
                        </Chip>
                    ))}
                </div>
                <label
                    className="flex flex-col gap-1 text-xs"
                    title="How this one layer reads. New layers follow the project's motion-graphics direction, set on the Visuals screen."
                >
                    Direction
                    <select
                        aria-label="Direction"
                        value={typeof clip.direction === "string" ? clip.direction : "auto"}
                        onChange={(e) => set({ direction: e.target.value })}
                    >
                        {CAPTION_DIRECTIONS.map(([id, label]) => (
                            <option key={id} value={id}>
                                {label}
                            </option>
                        ))}
                    </select>
                </label>
                <input
                    type="color"
                    aria-label="Colour"
                    value={typeof clip.color === "string" ? clip.color : project.caption.color || "#FFFFFF"}
                    onChange={(e) => set({ color: e.target.value })}
                />
                {placement}
                {entrance}
            </Section>
        );
    return (
        <Section title="Content">
            <div className="flex gap-1">
                {SHAPE_KINDS.map(([k, label]) => (
                    <Chip key={k} active={(clip.shapeKind ?? "box") === k} onClick={() => set({ shapeKind: k })}>
                        {label}
                    </Chip>
                ))}
            </div>
            <input
                type="color"
                aria-label="Colour"
                value={typeof clip.shapeColor === "string" ? clip.shapeColor : project.caption.highlight || "#7C5CFF"}
                onChange={(e) => set({ shapeColor: e.target.value })}
            />
            {clip.shapeKind === "line" && (
                <Range
                    label="Thickness"
                    value={clip.thickness ?? 6}
                    min={2}
                    max={40}
                    step={1}
                    unit=" px"
                    onChange={(v) => set({ thickness: v })}
                />
            )}
            {placement}
            {entrance}
        </Section>
    );
}

function ClipTiming({ clip, track, remove }: { clip: Clip; track: Track; remove: () => void }) {
    const longer = typeof clip.sourceMs === "number" && clip.durationMs > clip.sourceMs + 50;
    return (
        <Section title="Timing">
            <dl className="grid grid-cols-2 gap-1 text-xs">
                <dt>Start</dt>
                <dd>{clockTenths(clip.startMs)}</dd>
                <dt>End</dt>
                <dd>{clockTenths(clip.startMs + clip.durationMs)}</dd>
                <dt>Length</dt>
                <dd>{(clip.durationMs / 1000).toFixed(1)}s</dd>
                <dt>Trimmed from</dt>
                <dd>{clockTenths(clip.sourceInMs)}</dd>
            </dl>
            {longer && (
                <p className="text-xs text-muted">
                    {clip.kind === "audio"
                        ? "Longer than the file — it repeats to fill the slot."
                        : "Longer than the file — the picture ends early."}
                </p>
            )}
            <Button tone="danger" disabled={track.locked} onClick={remove}>
                Remove clip
            </Button>
        </Section>
    );
}

function CutInspector({
    project,
    derived,
    actions,
    selection,
    onSelect,
    onSeek,
}: InspectorProps & { selection: Extract<Selection, { type: "cut" }> }) {
    const i = derived.cuts.findIndex((c) => c.key === selection.key);
    const cut = derived.cuts[i];
    if (!cut)
        return (
            <p className="text-muted">
                This cut no longer exists — the scene was re-cut. Pick another on the timeline.
            </p>
        );
    const block = derived.scenes[cut.sceneIndex]!;
    const scene = block.scene;
    const go = (step: -1 | 1) => {
        const c = derived.cuts[i + step];
        if (!c) return;
        onSelect({ type: "cut", key: c.key });
        onSeek(c.cutMs);
    };
    const words = sceneWords(scene);
    const firsts = shotFirstWords(
        block.shots.map((s) => ({ fromWord: s.shot.fromWord, offsetMs: s.offsetMs })),
        wordStarts(scene, sceneLength(scene)),
    );
    const at = firsts[cut.shotIndex] ?? 0;
    const moveWord = (step: -1 | 1) => {
        const to = movedCutWord(firsts, cut.shotIndex, step, words.length);
        if (to !== undefined) actions.updateShot(scene.id, cut.shot.id, { fromWord: to });
    };
    const on = project.director.transitionsEnabled !== false;
    const notes = cutNotes(cut, project);
    const pick = (value: string) =>
        setShotTransition(actions, scene.id, cut.shot.id, value === "auto" ? undefined : value);
    return (
        <>
            <div className="flex items-center justify-between">
                <span className="font-semibold" id="cut-count">
                    Cut {i + 1} of {derived.cuts.length}
                </span>
                <span className="flex gap-1">
                    <Button tone="ghost" aria-label="Previous cut" disabled={i === 0} onClick={() => go(-1)}>
                        ‹
                    </Button>
                    <Button
                        tone="ghost"
                        aria-label="Next cut"
                        disabled={i === derived.cuts.length - 1}
                        onClick={() => go(1)}
                    >
                        ›
                    </Button>
                </span>
            </div>
            <div>
                {cutHeading(cut)} · {clockTenths(cut.cutMs)}
            </div>
            {!cut.sceneChange && (
                <Section title="Where it cuts">
                    <p className="text-xs" id="cut-words">
                        {words.slice(Math.max(0, at - 6), at).join(" ")}{" "}
                        <span className="font-bold text-accent">|</span> {words.slice(at, at + 6).join(" ")}
                    </p>
                    <div className="flex gap-2">
                        <Button
                            id="word-earlier"
                            disabled={movedCutWord(firsts, cut.shotIndex, -1, words.length) === undefined}
                            onClick={() => moveWord(-1)}
                        >
                            Word earlier
                        </Button>
                        <Button
                            id="word-later"
                            disabled={movedCutWord(firsts, cut.shotIndex, 1, words.length) === undefined}
                            onClick={() => moveWord(1)}
                        >
                            Word later
                        </Button>
                    </div>
                    <p className="text-xs text-muted">
                        The picture changes just before the word after the marker is spoken.
                    </p>
                </Section>
            )}
            <Section title="Transition">
                {on ? (
                    <>
                        <span className="self-start rounded bg-surface-2 px-2 py-0.5 text-xs">
                            {transitionBadge(cut.shot)}
                        </span>
                        <select
                            aria-label="Transition"
                            value={cut.shot.transition ?? "auto"}
                            onChange={(e) => pick(e.target.value)}
                        >
                            <option value="auto">
                                {cut.shot.transitionBy === "editor" && cut.shot.transition
                                    ? `Auto (editor: ${cutLabel(cut.shot.transition)})`
                                    : "Auto"}
                            </option>
                            {TRANSITION_GROUPS.map((g) => (
                                <optgroup key={g.label} label={g.label}>
                                    {g.kinds.map((k) => (
                                        <option key={k} value={k}>
                                            {transitionOf(k)?.label ?? k}
                                        </option>
                                    ))}
                                </optgroup>
                            ))}
                        </select>
                        {notes.map((n) => (
                            <p key={n} className="text-xs text-muted">
                                {n}
                            </p>
                        ))}
                        {typeof cut.shot.cutWhy === "string" && <p className="text-xs">{cut.shot.cutWhy}</p>}
                        {cut.shot.cutShift && (
                            <Button onClick={() => clearCutShift(actions, scene.id, cut.shot.id)}>On the word</Button>
                        )}
                    </>
                ) : (
                    <>
                        <p className="text-xs text-muted">
                            Transitions are off for this project, so every cut is hard.
                        </p>
                        <label className="flex items-center gap-2 text-xs">
                            <input
                                type="checkbox"
                                role="switch"
                                checked={false}
                                onChange={() =>
                                    actions.patchProject({
                                        director: { ...project.director, transitionsEnabled: true },
                                    })
                                }
                            />
                            Transitions
                        </label>
                    </>
                )}
            </Section>
            <CutEffectSections
                project={project}
                derived={derived}
                cut={cut}
                update={(fields) => actions.updateShot(scene.id, cut.shot.id, fields)}
            />
            <Button onClick={() => onSelect({ type: "scene", index: cut.sceneIndex })}>
                Open scene {cut.sceneIndex + 1} settings
            </Button>
        </>
    );
}

function CaptionInspector({
    project,
    derived,
    actions,
    selection,
    onSelect,
    onSceneTab,
}: InspectorProps & { selection: Extract<Selection, { type: "caption" }> }) {
    const i = derived.captions.findIndex((c) => c.key === selection.key);
    const cue = derived.captions[i];
    if (!cue) return <p className="text-muted">This caption changed shape — pick it again on the timeline.</p>;
    const scene = derived.scenes[cue.sceneIndex]!.scene;
    const jump = (to: "style" | "scene") => {
        const target = captionJump(cue, to);
        onSceneTab(target.tab);
        onSelect(target.selection);
    };
    return (
        <>
            <div className="font-semibold">
                Caption {i + 1} of {derived.captions.length}
            </div>
            <div className="text-xs text-muted">
                Scene {cue.sceneIndex + 1} · {clockTenths(cue.startMs)} – {clockTenths(cue.endMs)} · on screen{" "}
                {((cue.endMs - cue.startMs) / 1000).toFixed(1)}s
            </div>
            <div className="flex justify-center" data-caption-style>
                <CaptionPreview
                    p={project}
                    words={cue.text.split(/\s+/u).filter(Boolean)}
                    width={narrowPreviewWidth(project)}
                />
            </div>
            <Section title="Words">
                <div className="flex flex-wrap gap-1">
                    {cue.wordIndices.map((w) => (
                        <CaptionWord
                            key={`${cue.key}-${w}-${scene.words?.[w]?.word}`}
                            word={scene.words?.[w]?.word ?? ""}
                            commit={(text) => {
                                const words = captionWordEdit(scene.words ?? [], w, text);
                                if (words) actions.updateScene(scene.id, { words });
                            }}
                        />
                    ))}
                </div>
            </Section>
            <div className="flex flex-wrap gap-2">
                <Button id="caption-style" onClick={() => jump("style")}>
                    Caption style
                </Button>
                <Button onClick={() => jump("scene")}>Go to scene {cue.sceneIndex + 1}</Button>
            </div>
        </>
    );
}

function CaptionWord({ word, commit }: { word: string; commit: (text: string) => void }) {
    const [text, setText] = useState(word);
    return (
        <input
            aria-label="Caption word"
            className="w-20 rounded border border-border bg-bg px-1 text-xs"
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => {
                if (e.key === "Enter") commit(text);
                if (e.key === "Escape") setText(word);
            }}
            onBlur={() => {
                if (text.trim() === "") setText(word);
            }}
        />
    );
}

function SceneInspector({
    project,
    derived,
    actions,
    selection,
    onSelect,
    onReplacePicture,
    sceneTab: tab,
    onSceneTab,
}: InspectorProps & { selection: Extract<Selection, { type: "scene" }> }) {
    const block = derived.scenes[selection.index];
    if (!block || block.shots.length === 0) return <p className="text-muted">Pick a scene on the timeline.</p>;
    const scene = block.scene;
    const focus = shotInFocus(
        block.shots.map((s) => s.shot),
        selection.shotId,
    );
    const shot = block.shots[focus]!.shot;
    const narrationMs = scene.audio?.durationMs ?? 0;
    const minMs = Math.max(MIN_SCENE_MS, narrationMs);
    const move = scene.shots?.[0]?.animation?.kenBurns ?? scene.animation?.kenBurns;
    const current = matchCameraPreset(move);
    return (
        <>
            <div className="font-semibold" id="scene-heading">
                Scene {selection.index + 1}
            </div>
            <div className="text-xs text-muted">
                {(block.durationMs / 1000).toFixed(1)}s · {countText(block.shots.length, "shot")}
            </div>
            <div className="flex flex-wrap gap-1" data-scene-tabs>
                {SCENE_TABS.map((t) => (
                    <Chip key={t.id} active={tab === t.id} onClick={() => onSceneTab(t.id)}>
                        {t.label}
                    </Chip>
                ))}
            </div>
            {SCENE_TABS.find((t) => t.id === tab)?.everyScene && (
                <p className="text-xs text-muted" data-every-scene>
                    {EVERY_SCENE_NOTE}
                </p>
            )}
            {tab === "look" && <LookPicker project={project} narrow />}
            {tab === "captions" && (
                <>
                    <LanguagePanel project={project} narrow />
                    <CaptionPanel project={project} words={sceneWords(scene)} narrow />
                </>
            )}
            {tab === "audio" && (
                <>
                    <MusicPanel project={project} narrow />
                    <CutEffectsPanels project={project} />
                </>
            )}
            {tab === "scene" && (
                <>
                    <p className="text-xs">{scene.narration}</p>
                    <Section title="Shots">
                        <div className="flex flex-wrap gap-1">
                            {block.shots.map((s, k) => (
                                <button
                                    type="button"
                                    key={s.shot.id}
                                    aria-pressed={k === focus}
                                    data-shot-tile={s.shot.id}
                                    className={cx(
                                        "rounded border px-2 py-0.5 text-xs",
                                        k === focus ? "border-accent ring-1 ring-accent" : "border-border",
                                        !s.shot.visual && "text-muted",
                                    )}
                                    onClick={() =>
                                        onSelect({ type: "scene", index: selection.index, shotId: s.shot.id })
                                    }
                                >
                                    {k + 1} · {(s.durationMs / 1000).toFixed(1)}s
                                </button>
                            ))}
                        </div>
                        <ShotDetailsView
                            shot={shot}
                            number={focus + 1}
                            upload={() => onReplacePicture(selection.index, shot.id)}
                        />
                    </Section>
                    <Section title="Length">
                        <input
                            type="number"
                            aria-label="Length in seconds"
                            id="scene-length"
                            step={0.1}
                            min={minMs / 1000}
                            className="rounded border border-border bg-bg px-2 py-1"
                            value={(block.durationMs / 1000).toFixed(1)}
                            max={LIMITS.mediaMs / 1000}
                            onChange={(e) => {
                                const durationMs = typedSceneMs(scene, e.target.value);
                                if (durationMs !== undefined) actions.updateScene(scene.id, { durationMs });
                            }}
                        />
                        <p className="text-xs text-muted">{sceneLengthNote(scene)}</p>
                        <Button
                            disabled={scene.durationMs === undefined}
                            onClick={() => actions.updateScene(scene.id, { durationMs: undefined })}
                        >
                            Reset
                        </Button>
                    </Section>
                    <Section title="Narration">
                        <Range
                            label="Volume"
                            value={Math.round((scene.audioVolume === undefined ? 1 : Number(scene.audioVolume)) * 100)}
                            min={0}
                            max={100}
                            step={1}
                            unit="%"
                            onChange={(v) => actions.updateScene(scene.id, { audioVolume: v / 100 })}
                        />
                    </Section>
                </>
            )}
            {tab === "motion" && (
                <Section title="Motion">
                    {(["still", "zoom", "pan", "combo"] as const).map((g) => (
                        <div key={g} className="flex flex-wrap gap-1">
                            <span className="w-full text-xs text-muted">
                                {{ still: "None", zoom: "Zoom", pan: "Pan", combo: "Zoom + pan" }[g]}
                            </span>
                            {CAMERA_PRESETS.filter((p) => p.group === g).map((p) => (
                                <Chip
                                    key={p.id}
                                    active={current === p.id}
                                    onClick={() => actions.setSceneMotion(scene.id, p.move)}
                                >
                                    {p.label}
                                </Chip>
                            ))}
                        </div>
                    ))}
                    <Button onClick={() => actions.randomizeMotion(scene.id)}>Shuffle this scene</Button>
                    <div className="flex gap-2">
                        <Button onClick={() => actions.randomizeAllMotion()}>Randomize all</Button>
                        <Button disabled={!move} onClick={() => move && actions.applyMotionToAll(move)}>
                            Apply to all
                        </Button>
                    </div>
                    <p className="text-xs text-muted">
                        The last two rewrite all {countText(project.scenes.length, "scene")} — there is no undo yet.
                    </p>
                </Section>
            )}
        </>
    );
}

/** One shot of the selected scene: its picture, where the picture comes from and the words behind it. */
function ShotDetailsView({ shot, number, upload }: { shot: Shot; number: number; upload: () => void }) {
    const details = shotDetails(shot);
    const shown = shownFile(shot);
    const path = shown?.path;
    return (
        <div className="flex flex-col gap-1.5 rounded border border-border p-2 text-xs" data-shot-details={shot.id}>
            <div className="flex justify-between font-medium">
                <span>Shot {number}</span>
                <span className="text-muted" data-shot-source>
                    {details.source}
                </span>
            </div>
            {path ? (
                shown?.kind === "video" ? (
                    <ClipFrame path={path} className="max-h-32 rounded" />
                ) : (
                    <img src={assetUrl(path)} alt="" className="max-h-32 rounded object-contain" />
                )
            ) : (
                <span className="text-muted">No picture yet</span>
            )}
            {details.words && (
                <p>
                    <span className="text-muted">{details.wordsLabel}: </span>
                    <span data-shot-words>{details.words}</span>
                </p>
            )}
            {details.note && <p className="text-muted">{details.note}</p>}
            <Button onClick={upload}>Upload…</Button>
        </div>
    );
}

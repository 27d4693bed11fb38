// The "Words & marks" shot editor: the shot played (or held at a time) with its marks drawn over the camera move, the
// list of marks with what keeps each from showing, adding a mark from the word it starts on, and dragging the text
// marks on the picture. Every edit makes the shot's marks the user's; "Automatic" gives them back.

import { useState, type PointerEvent as ReactPointerEvent } from "react";
import { FIGURE_ACTIONS, isOnThing, MARK_KINDS, type Mark, type MarkKind } from "../../draw/marks/markKinds";
import {
    addMark,
    automaticMarks,
    clearMarks,
    dragMark,
    editMark,
    markSpots,
    MARKS_FULL,
    needsThingsText,
    removeMark,
    ROUTE_VEHICLES,
    shotMarks,
    WORD_PROMPTS,
} from "../../plan/editing/marksEdit";
import type { Project } from "../../project/document";
import { placedShots } from "../../timeline/captionsAndCuts";
import { editOpenProject } from "../../wiring/director";
import { Button, Range } from "../shell/kit";
import { ShotPreview } from "./ShotPreview";

const input = "rounded-md border border-border bg-surface-2 px-2 py-1 text-sm";
const TEXT_KINDS = new Set(["word", "callout", "counter", "stamp", "icons"]);

export function MarksEditor({ project, sceneId, shotId }: { project: Project; sceneId: string; shotId: string }) {
    const [playing, setPlaying] = useState(true);
    const [at, setAt] = useState(0);
    const [adding, setAdding] = useState<MarkKind | undefined>();
    const [thing, setThing] = useState<string | undefined>();
    const [drag, setDrag] = useState<{ id: string; dx: number; dy: number } | undefined>();
    const info = shotMarks(project, sceneId, shotId);
    if (!info) return <p className="text-sm text-muted">This shot has no time of its own yet.</p>;
    const lengthMs = placedShots(project).find((s) => s.shot.id === shotId)?.durationMs ?? 0;
    const edit = (fn: (p: Project) => Project) => editOpenProject(project.id, fn);
    const change = (id: string, patch: Partial<Omit<Mark, "id">>) =>
        edit((p) => editMark(p, sceneId, shotId, id, patch));
    const noThings = info.things.length === 0;
    // A full shot takes no more marks: the kind being added is dropped.
    const picking = info.full ? undefined : adding;

    const spots = markSpots(project, sceneId, shotId);
    const startDrag = (id: string) => (e: ReactPointerEvent<HTMLDivElement>) => {
        const box = e.currentTarget.parentElement!.getBoundingClientRect();
        const x0 = e.clientX;
        const y0 = e.clientY;
        e.currentTarget.setPointerCapture(e.pointerId);
        const move = (ev: PointerEvent) =>
            setDrag({ id, dx: (ev.clientX - x0) / box.width, dy: (ev.clientY - y0) / box.height });
        const up = (ev: PointerEvent) => {
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
            setDrag(undefined);
            const spot = spots.find((s) => s.id === id);
            if (!spot) return;
            const dx = (ev.clientX - x0) / box.width;
            const dy = (ev.clientY - y0) / box.height;
            edit((p) => dragMark(p, sceneId, shotId, id, spot.at[0] + dx, spot.at[1] + dy));
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
    };
    const handles = spots.map((s) => {
        const d = drag?.id === s.id ? drag : { dx: 0, dy: 0 };
        return (
            <div
                key={s.id}
                data-mark-handle={s.id}
                title="Drag to move"
                onPointerDown={startDrag(s.id)}
                className="absolute cursor-move rounded border border-dashed border-white/70 hover:bg-white/10"
                style={{
                    left: `${(s.rect.x + d.dx) * 100}%`,
                    top: `${(s.rect.y + d.dy) * 100}%`,
                    width: `${s.rect.w * 100}%`,
                    height: `${s.rect.h * 100}%`,
                    touchAction: "none",
                }}
            />
        );
    });

    return (
        <div className="grid grid-cols-[minmax(0,1fr)_minmax(0,1fr)] gap-4" data-marks-editor>
            <div className="flex min-w-0 flex-col gap-2">
                <ShotPreview project={project} shotId={shotId} atMs={playing ? undefined : at} overlay={handles} />
                <div className="flex items-center gap-2">
                    <Button id="marks-play" onClick={() => setPlaying(!playing)}>
                        {playing ? "Pause" : "Play shot"}
                    </Button>
                    <Range
                        aria-label="Time in the shot"
                        className="min-w-0 flex-1"
                        min={0}
                        max={Math.max(1, lengthMs)}
                        step={10}
                        value={at}
                        onChange={(e) => {
                            setPlaying(false);
                            setAt(Number(e.target.value));
                        }}
                    />
                    <span className="w-12 text-right text-xs text-muted tabular-nums">{(at / 1000).toFixed(1)} s</span>
                </div>
                <p className="text-xs text-muted" data-editor-words>
                    {info.words.map((w) => w.text).join(" ") || info.scene.narration}
                </p>
            </div>
            <div className="flex min-w-0 flex-col gap-3">
                <ul className="flex flex-col gap-2" id="marks-list">
                    {info.rows.length === 0 && <li className="text-sm text-muted">No words or marks on this shot.</li>}
                    {info.rows.map(({ mark, word, problems, hidden }) => (
                        <li
                            key={mark.id}
                            data-mark={mark.id}
                            className="flex flex-col gap-1 rounded-lg border border-border bg-surface-2 p-2"
                        >
                            <div className="flex min-w-0 items-center gap-2">
                                <select
                                    aria-label="Kind"
                                    className={`${input} min-w-0`}
                                    value={mark.kind}
                                    onChange={(e) => change(mark.id, { kind: e.target.value as MarkKind })}
                                >
                                    {MARK_KINDS.map((k) => (
                                        <option key={k.kind} value={k.kind} disabled={k.onThing && noThings}>
                                            {k.label}
                                        </option>
                                    ))}
                                </select>
                                {word && <span className="truncate text-xs text-muted">on “{word}”</span>}
                                <Button
                                    tone="ghost"
                                    className="ml-auto"
                                    aria-label="Remove"
                                    onClick={() => edit((p) => removeMark(p, sceneId, shotId, mark.id))}
                                >
                                    Remove
                                </Button>
                            </div>
                            {TEXT_KINDS.has(mark.kind) && (
                                <input
                                    aria-label="Words"
                                    className={input}
                                    value={mark.text ?? mark.lines?.map((l) => l.text).join(" ") ?? ""}
                                    onChange={(e) => change(mark.id, { text: e.target.value, lines: undefined })}
                                />
                            )}
                            {isOnThing(mark.kind) && (
                                <select
                                    aria-label="Thing"
                                    className={input}
                                    value={mark.thing ?? ""}
                                    onChange={(e) => change(mark.id, { thing: e.target.value })}
                                >
                                    {!info.things.includes(mark.thing ?? "") && (
                                        <option value={mark.thing ?? ""}>—</option>
                                    )}
                                    {info.things.map((t) => (
                                        <option key={t} value={t}>
                                            {t}
                                        </option>
                                    ))}
                                </select>
                            )}
                            {mark.kind === "figure" && (
                                <div className="flex items-center gap-2">
                                    <select
                                        aria-label="What it does"
                                        className={`${input} min-w-0`}
                                        value={mark.action ?? "point"}
                                        onChange={(e) => change(mark.id, { action: e.target.value })}
                                    >
                                        {FIGURE_ACTIONS.map((a) => (
                                            <option key={a.id} value={a.id}>
                                                {a.label}
                                            </option>
                                        ))}
                                    </select>
                                    <label className="flex items-center gap-1 text-sm">
                                        <input
                                            type="checkbox"
                                            checked={mark.small === true}
                                            onChange={(e) => change(mark.id, { small: e.target.checked || undefined })}
                                        />
                                        Small
                                    </label>
                                </div>
                            )}
                            {mark.kind === "route" && (
                                <select
                                    aria-label="What travels"
                                    className={input}
                                    value={mark.object ?? ""}
                                    onChange={(e) => change(mark.id, { object: e.target.value || undefined })}
                                >
                                    <option value="">Nothing yet</option>
                                    {ROUTE_VEHICLES.map((v) => (
                                        <option key={v.id} value={v.id}>
                                            {v.name}
                                        </option>
                                    ))}
                                </select>
                            )}
                            {problems.map((text) => (
                                <p key={text} className="text-xs text-danger" data-mark-problem>
                                    {text}
                                </p>
                            ))}
                            {hidden && (
                                <p className="text-xs text-muted" data-mark-hidden>
                                    {hidden}
                                </p>
                            )}
                        </li>
                    ))}
                </ul>
                <div className="flex flex-col gap-2 rounded-lg border border-border p-2">
                    <div className="flex min-w-0 items-center gap-2">
                        <select
                            id="add-mark-kind"
                            aria-label="Add a mark"
                            className={`${input} min-w-0 flex-1 disabled:cursor-not-allowed disabled:text-muted`}
                            disabled={info.full}
                            value={picking ?? ""}
                            onChange={(e) => {
                                setAdding((e.target.value || undefined) as MarkKind | undefined);
                                setThing(info.things[0]);
                            }}
                        >
                            <option value="">Add a mark…</option>
                            {MARK_KINDS.map((k) => (
                                <option key={k.kind} value={k.kind} disabled={k.onThing && noThings}>
                                    {k.label}
                                </option>
                            ))}
                        </select>
                        {picking && isOnThing(picking) && (
                            <select
                                aria-label="On the thing"
                                className={`${input} min-w-0`}
                                value={thing ?? ""}
                                onChange={(e) => setThing(e.target.value)}
                            >
                                {info.things.map((t) => (
                                    <option key={t} value={t}>
                                        {t}
                                    </option>
                                ))}
                            </select>
                        )}
                    </div>
                    {info.full && (
                        <p className="text-xs text-muted" id="marks-full">
                            {MARKS_FULL}
                        </p>
                    )}
                    {noThings && !info.full && (
                        <p className="text-xs text-muted">{needsThingsText(info.shot.visual)}</p>
                    )}
                    {picking && (
                        <>
                            <p className="text-xs" id="add-mark-prompt">
                                {WORD_PROMPTS[picking]}
                            </p>
                            <div className="flex flex-wrap gap-1" id="add-mark-words">
                                {info.words.map((w) => (
                                    <button
                                        type="button"
                                        key={w.index}
                                        data-word={w.index}
                                        className="rounded border border-border px-1.5 py-0.5 text-xs hover:bg-surface-2"
                                        onClick={() => {
                                            edit((p) =>
                                                addMark(p, sceneId, shotId, picking, w.index, () => Date.now(), thing),
                                            );
                                            setAdding(undefined);
                                        }}
                                    >
                                        {w.text}
                                    </button>
                                ))}
                            </div>
                        </>
                    )}
                </div>
                <div className="flex gap-2">
                    <Button
                        id="marks-automatic"
                        disabled={!info.byUser}
                        onClick={() => edit((p) => automaticMarks(p, sceneId, shotId, () => Date.now()))}
                    >
                        Automatic
                    </Button>
                    <Button id="marks-clear" onClick={() => edit((p) => clearMarks(p, sceneId, shotId))}>
                        Clear all
                    </Button>
                </div>
            </div>
        </div>
    );
}

// The New sync wizard: Mode, Audio, (Scenes in Transcribe & Guide), Pictures and Timing, over the draft of
// wiring/syncWizard.ts.

import { useRef, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { numberProblems } from "../../script/sync/pictureOrder";
import { guideLimit, guideLine } from "../../script/sync/guidedScenes";
import { sortByTimes, sourceText, worstLevels, type Level } from "../../script/sync/syncCuts";
import type { SyncDraft, SyncItem } from "../../script/sync/syncDraft";
import { syncTime } from "../../script/sync/syncTime";
import { dragBegins, dropSlot, edgeScroll, moveItem, slotPosition } from "../../script/sync/tileDrag";
import { beatSyncCuts, buildChecks, draftChecks, draftTimes, syncSlots, tapTempo } from "../../script/sync/syncTiming";
import { syncCaptionWords } from "../../script/sync/buildSync";
import { BEAT_RATES } from "../../timeline/beat";
import { timingFormatOf, type TimingFormat } from "../../script/sync/timingFile";
import { assetUrl } from "../../bridge/api";
import { appStore } from "../../store/instance";
import * as w from "../../wiring/syncWizard";
import { Button, Chip, Eyebrow, Range, Warning, cx } from "../shell/kit";
import {
    beatLine,
    beatVerdict,
    captionsNote,
    guidedPicturesLine,
    MODE_CARDS,
    STEP_LABELS,
    steppedBpm,
    stepReady,
    transcriptionLine,
    wizardSteps,
} from "./syncModel";
import { Player, TimingStrip } from "./TimingStrip";

function Toggle({
    label,
    on,
    set,
    disabled,
}: {
    label: string;
    on: boolean;
    set: (v: boolean) => void;
    disabled?: boolean;
}) {
    return (
        <label className={cx("flex items-center gap-2 text-sm", disabled && "opacity-60")}>
            <input type="checkbox" checked={on} disabled={disabled} onChange={(e) => set(e.target.checked)} />
            {label}
        </label>
    );
}

function ModeStep({ d }: { d: SyncDraft }) {
    return (
        <div className="grid grid-cols-2 gap-3">
            {MODE_CARDS.map((m) => (
                <button
                    key={m.mode}
                    type="button"
                    aria-pressed={d.mode === m.mode}
                    data-mode={m.mode}
                    onClick={() => w.setMode(m.mode)}
                    className={cx(
                        "flex flex-col gap-1 rounded-xl border p-4 text-left",
                        d.mode === m.mode ? "border-fg bg-surface-2" : "border-border bg-surface hover:bg-surface-2",
                    )}
                >
                    <span className="font-medium">{m.title}</span>
                    <span className="text-sm text-muted">{m.text}</span>
                    <span className="text-xs text-muted">{m.best}</span>
                </button>
            ))}
        </div>
    );
}

function AudioStep({ s }: { s: w.SyncWizardState }) {
    const d = s.draft;
    const line = d.mode === "beat" ? undefined : transcriptionLine(s.transcription, d.mode, d.words.length);
    return (
        <div className="flex flex-col gap-4">
            <label className="flex flex-col gap-1 text-sm">
                Name
                <input
                    className="rounded-lg border border-border bg-surface px-3 py-1.5"
                    placeholder="My video"
                    value={d.name}
                    onChange={(e) => w.setName(e.target.value)}
                />
            </label>
            <div className="flex items-center gap-3">
                <Button disabled={!!s.busy} onClick={() => void w.chooseAudio()} data-choose-audio>
                    {d.audio ? "Replace" : "Choose audio"}
                </Button>
                {d.audio && (
                    <span className="text-sm" data-audio>
                        {d.audio.label} · {syncTime(d.audio.durationMs)}
                    </span>
                )}
            </div>
            {line && (
                <div className="flex flex-col gap-2 text-sm" data-transcription={s.transcription.state}>
                    <p>{line}</p>
                    {s.transcription.state === "failed" && <p className="text-danger">{s.transcription.error}</p>}
                    {(s.transcription.state === "nokey" || s.transcription.state === "failed") && (
                        <div className="flex gap-2">
                            <Button onClick={() => appStore.getState().setView("settings")}>Add a key</Button>
                            <Button onClick={() => void w.transcribe()}>Try again</Button>
                        </div>
                    )}
                </div>
            )}
            {d.mode === "beat" && d.audio && (
                <div className="flex flex-col gap-1 text-sm" data-beat={s.beatState}>
                    {s.beatState === "running" && <p>Finding the beat…</p>}
                    {s.beatState === "failed" && (
                        <div className="flex items-center gap-2">
                            <p>The beat couldn't be read from this file.</p>
                            <Button onClick={() => void w.analyse()}>Try again</Button>
                        </div>
                    )}
                    {beatLine(d) && <p>{beatLine(d)}</p>}
                    {beatVerdict(d) && <p className="text-muted">{beatVerdict(d)}</p>}
                </div>
            )}
        </div>
    );
}

function ScenesStep({ s }: { s: w.SyncWizardState }) {
    const d = s.draft;
    if (d.words.length === 0)
        return (
            <p className="text-sm">
                Transcribe &amp; Guide needs the transcript. Go back to the Audio step — it shows whether transcription
                is running, finished or needs a key.
            </p>
        );
    const limit = guideLimit(d.audio?.durationMs ?? 0, d.words.length);
    const current = w.sheetCurrent();
    const splittable = w.splittableScenes();
    return (
        <div className="flex flex-col gap-4">
            <Shape d={d} label="The video's shape, so the pictures are made to fit:" />
            <div className="flex items-center gap-2 text-sm">
                <Chip active={d.sceneCount === "auto"} onClick={() => w.setSceneCount("auto")}>
                    Automatic
                </Chip>
                <Chip active={d.sceneCount !== "auto"} onClick={() => w.setSceneCount(d.guide.length || 1)}>
                    Exactly
                </Chip>
                {d.sceneCount !== "auto" && (
                    <input
                        type="number"
                        min={1}
                        max={limit}
                        value={d.sceneCount}
                        className="w-20 rounded border border-border bg-surface px-2 py-1"
                        onChange={(e) => w.setSceneCount(Math.max(1, Math.min(limit, Number(e.target.value) || 1)))}
                    />
                )}
            </div>
            <p className="text-sm text-muted">{guideLine(d.guide)}</p>
            <ol className="flex max-h-72 flex-col gap-1 overflow-auto text-sm">
                {d.guide.map((g, i) => (
                    <li
                        key={g.id}
                        data-guide={i}
                        data-length-ms={g.endMs - g.startMs}
                        className="flex items-start gap-2 rounded border border-border p-2"
                    >
                        <span className="tabular-nums">
                            {String(i + 1).padStart(Math.max(2, String(d.guide.length).length), "0")}
                        </span>
                        <span className="text-muted tabular-nums">
                            {syncTime(g.startMs)}–{syncTime(g.endMs)} · {((g.endMs - g.startMs) / 1000).toFixed(1)} s
                        </span>
                        <span className="flex-1">{g.text || "(no speech)"}</span>
                        {splittable[i] && (
                            <Button tone="ghost" data-split onClick={() => w.splitScene(i)}>
                                Split
                            </Button>
                        )}
                        {i + 1 < d.guide.length && (
                            <Button tone="ghost" data-join onClick={() => w.joinScene(i)}>
                                Join next
                            </Button>
                        )}
                    </li>
                ))}
            </ol>
            <div className="flex flex-wrap items-center gap-2 text-sm">
                {s.sheet ? (
                    <>
                        <span className="min-w-0 break-all" data-sheet={current ? "saved" : "stale"}>
                            {current
                                ? `Saved to ${s.sheet.path}`
                                : `Out of date — you changed the scenes after saving to ${s.sheet.path}`}
                        </span>
                        <Button id="sheet-open" onClick={() => void w.openSheet()}>
                            Open
                        </Button>
                        <Button id="sheet-save" onClick={() => void w.saveSheet()}>
                            Save again
                        </Button>
                    </>
                ) : (
                    <Button id="sheet-save" onClick={() => void w.saveSheet()}>
                        Save scene sheet
                    </Button>
                )}
            </div>
        </div>
    );
}

function Shape({ d, label }: { d: SyncDraft; label?: string }) {
    return (
        <div className="flex items-center gap-2 text-sm">
            <span>{label ?? "Shape"}</span>
            {(["16:9", "9:16"] as const).map((r) => (
                <Chip key={r} active={d.aspectRatio === r} onClick={() => w.setLook({ aspectRatio: r })}>
                    {r}
                </Chip>
            ))}
        </div>
    );
}

function Tile({
    item,
    index,
    items,
    drop,
    onPress,
}: {
    item: SyncItem;
    index: number;
    items: SyncItem[];
    drop?: "before" | "after" | "dragged";
    onPress: (e: React.PointerEvent, index: number) => void;
}) {
    const move = (to: number) => {
        const next = moveItem(items, index, to);
        if (next !== items) w.setItems([...next], true);
    };
    return (
        <li
            className={cx(
                "flex cursor-grab touch-none flex-col gap-2 rounded-lg border border-border bg-surface p-2 text-sm select-none",
                drop === "dragged" && "opacity-50",
                drop === "before" && "shadow-[inset_3px_0_0_var(--color-accent)]",
                drop === "after" && "shadow-[inset_-3px_0_0_var(--color-accent)]",
            )}
            data-item={item.label}
            data-drop={drop}
            onPointerDown={(e) => onPress(e, index)}
        >
            <div className="flex aspect-video items-center justify-center overflow-hidden rounded bg-surface-2 text-xs text-muted">
                {item.kind === "image" ? (
                    <img src={assetUrl(item.path)} alt="" draggable={false} className="h-full w-full object-cover" />
                ) : (
                    "Clip"
                )}
            </div>
            <span className="truncate font-medium" title={item.label} data-name>
                {item.label}
            </span>
            <div className="flex items-center gap-1">
                <input
                    aria-label="Position"
                    className="w-14 rounded border border-border bg-surface px-1"
                    type="number"
                    min={1}
                    max={items.length}
                    value={index + 1}
                    onChange={(e) => move(Number(e.target.value) - 1)}
                />
                <span className="flex-1" />
                <Button
                    tone="ghost"
                    className="px-2"
                    aria-label="Move earlier"
                    title="Move earlier"
                    disabled={index === 0}
                    onClick={() => move(index - 1)}
                >
                    ↑
                </Button>
                <Button
                    tone="ghost"
                    className="px-2"
                    aria-label="Move later"
                    title="Move later"
                    disabled={index === items.length - 1}
                    onClick={() => move(index + 1)}
                >
                    ↓
                </Button>
                <Button
                    tone="ghost"
                    className="px-2"
                    aria-label="Remove"
                    title="Remove"
                    onClick={() =>
                        w.setItems(
                            items.filter((_, i) => i !== index),
                            false,
                        )
                    }
                >
                    ×
                </Button>
            </div>
        </li>
    );
}

/** The nearest box that scrolls the element vertically (the page itself when none does). */
function scrollerOf(el: HTMLElement | null): HTMLElement {
    for (let at = el?.parentElement; at; at = at.parentElement) {
        const y = getComputedStyle(at).overflowY;
        if ((y === "auto" || y === "scroll") && at.scrollHeight > at.clientHeight) return at;
    }
    return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/** The pictures as tiles that can be dragged into another order; the list scrolls while a tile is held near its edges. */
function TileList({ items }: { items: SyncItem[] }) {
    const list = useRef<HTMLOListElement>(null);
    const [drag, setDrag] = useState<{ from: number; slot: number } | undefined>();
    const press = (e: React.PointerEvent, from: number) => {
        if (e.button !== 0 || (e.target as HTMLElement).closest("button, input")) return;
        const start = { x: e.clientX, y: e.clientY };
        let at = start;
        let slot: number | undefined;
        let frame = 0;
        const place = () => {
            const boxes = [...(list.current?.querySelectorAll("[data-item]") ?? [])].map((t) =>
                t.getBoundingClientRect(),
            );
            slot = dropSlot(at, boxes);
            setDrag({ from, slot });
        };
        const scroll = () => {
            const scroller = scrollerOf(list.current);
            const page = scroller === document.scrollingElement;
            const box = page ? { top: 0, bottom: window.innerHeight } : scroller.getBoundingClientRect();
            const step = edgeScroll(at.y, box);
            if (step !== 0) {
                const before = scroller.scrollTop;
                scroller.scrollTop += step;
                if (scroller.scrollTop !== before) place();
            }
            frame = requestAnimationFrame(scroll);
        };
        const moveTo = (ev: PointerEvent) => {
            at = { x: ev.clientX, y: ev.clientY };
            if (slot === undefined) {
                if (!dragBegins(start, at)) return;
                frame = requestAnimationFrame(scroll);
            }
            place();
        };
        const end = (ev: PointerEvent) => {
            window.removeEventListener("pointermove", moveTo);
            window.removeEventListener("pointerup", end);
            window.removeEventListener("pointercancel", end);
            cancelAnimationFrame(frame);
            setDrag(undefined);
            if (slot === undefined || ev.type !== "pointerup") return;
            const next = moveItem(items, from, slotPosition(from, slot));
            if (next !== items) w.setItems([...next], true);
        };
        window.addEventListener("pointermove", moveTo);
        window.addEventListener("pointerup", end);
        window.addEventListener("pointercancel", end);
    };
    const dropOf = (i: number): "before" | "after" | "dragged" | undefined => {
        if (!drag) return undefined;
        if (i === drag.from) return "dragged";
        if (drag.slot === drag.from || drag.slot === drag.from + 1) return undefined;
        if (i === drag.slot) return "before";
        return drag.slot === items.length && i === items.length - 1 ? "after" : undefined;
    };
    return (
        <ol
            ref={list}
            className="grid grid-cols-[repeat(auto-fill,minmax(180px,1fr))] gap-2"
            data-items={items.length}
            data-dragging={drag ? "" : undefined}
        >
            {items.map((it, i) => (
                <Tile key={it.id} item={it} index={i} items={items} drop={dropOf(i)} onPress={press} />
            ))}
        </ol>
    );
}

const LEVEL_WORDS: Record<Level, ReactNode> = {
    error: <span className="text-danger">Error</span>,
    warning: <span className="text-accent-soft">Warning</span>,
    info: <span className="text-muted">Info</span>,
};

function TimingPanel({ s }: { s: w.SyncWizardState }) {
    const d = s.draft;
    const match = draftTimes(d, s.timingFormat);
    const check = draftChecks(d, s.timingFormat);
    const length = d.audio?.durationMs ?? 0;
    const slots = syncSlots(d.cuts, length, d.items.length);
    const formats: [TimingFormat, string][] = [
        ["sheet", "cue sheet"],
        ["audacity", "Audacity labels"],
        ["subtitles", "subtitles"],
    ];
    const fileTimes = match.times.filter((t) => t.source && t.source !== "name").length;
    const worst = worstLevels(check.issues, d.items.length);
    const readAs = s.timingFormat ?? (d.cueFile ? timingFormatOf(d.cueFile.text) : undefined);
    return (
        <section className="flex flex-col gap-2 rounded-xl border border-border p-3 text-sm" data-panel="timing">
            {d.cueFile ? (
                <div className="flex flex-wrap items-center gap-2">
                    <span>{d.cueFile.label}</span>
                    <span>Read as</span>
                    {formats.map(([f, label]) => (
                        <Chip key={f} active={readAs === f} onClick={() => w.readTimingAs(f)}>
                            {label}
                        </Chip>
                    ))}
                    <span className="text-muted">{fileTimes} times, used over any times in file names</span>
                    <Button onClick={() => void w.addTimingFile()}>Replace timing file</Button>
                    <Button tone="ghost" onClick={w.removeTimingFile}>
                        Remove
                    </Button>
                </div>
            ) : (
                <div className="flex items-center gap-2">
                    <span>Times from file names</span>
                    <Button onClick={() => void w.addTimingFile()}>Add timing file</Button>
                </div>
            )}
            {s.foundTimingFile && <p>Found {s.foundTimingFile} in the folder and used its times.</p>}
            <details>
                <summary>How to give each picture its start time</summary>
                <ul className="list-disc pl-5 text-muted">
                    <li>In the file name: 02_00-07.5.jpg starts at 0:07.5</li>
                    <li>A cue sheet line: 1:30 The battle</li>
                    <li>Audacity labels: File › Export › Export Labels</li>
                    <li>Subtitles: an .srt or .vtt file, one cue per picture</li>
                </ul>
            </details>
            {[...match.problems, ...check.issues.map((i) => i.text)].map((t) => (
                <p key={t} className="text-muted">
                    {t}
                </p>
            ))}
            {check.outOfOrder && (
                <Button onClick={() => w.setItems(sortByTimes(d.items, match.times), true)}>
                    Sort pictures by their times
                </Button>
            )}
            <table className="text-left">
                <thead>
                    <tr>
                        <th>#</th>
                        <th>Picture</th>
                        <th>Start</th>
                        <th>On screen</th>
                        <th>Source</th>
                        <th>Level</th>
                    </tr>
                </thead>
                <tbody>
                    {d.items.map((it, i) => {
                        const slot = slots[i];
                        return (
                            <tr key={it.id}>
                                <td>{i + 1}</td>
                                <td>{it.label}</td>
                                <td>{slot ? syncTime(slot.startMs) : "–"}</td>
                                <td>{slot ? `${((slot.endMs - slot.startMs) / 1000).toFixed(1)} s` : "–"}</td>
                                <td>{sourceText(match.times[i]?.source, i)}</td>
                                <td data-level={worst[i]}>{worst[i] ? LEVEL_WORDS[worst[i]] : ""}</td>
                            </tr>
                        );
                    })}
                </tbody>
            </table>
        </section>
    );
}

function PicturesStep({ s }: { s: w.SyncWizardState }) {
    const d = s.draft;
    const problems = numberProblems(d.items, d.orderEdited);
    return (
        <div className="flex flex-col gap-3">
            <div className="flex flex-wrap items-center gap-2">
                <Button disabled={!!s.busy} onClick={() => void w.addFolder()} data-add-folder>
                    Add a folder
                </Button>
                <Button disabled={!!s.busy} onClick={() => void w.addFiles()} data-add-files>
                    Add files
                </Button>
                <Button tone="ghost" disabled={d.items.length === 0} onClick={w.sortItemsByNumber}>
                    Sort by number
                </Button>
                <Button tone="ghost" disabled={d.items.length === 0} onClick={() => w.setItems([], false)}>
                    Remove all
                </Button>
            </div>
            {s.couldNotUse.length > 0 && (
                <ul className="flex flex-col gap-0.5 text-sm text-danger" data-could-not-use>
                    {s.couldNotUse.map((line, i) => (
                        <li key={`${i}:${line}`}>{line}</li>
                    ))}
                </ul>
            )}
            {problems.map((p) => (
                <p key={p} className="text-sm text-muted">
                    {p}
                </p>
            ))}
            {d.mode === "guided" && <p className="text-sm">{guidedPicturesLine(d)}</p>}
            {d.mode === "beat" &&
                beatSyncCuts(d).notes.map((n) => (
                    <p key={n} className="text-sm text-muted">
                        {n}
                    </p>
                ))}
            <TileList items={d.items} />
            {d.mode === "exact" && <TimingPanel s={s} />}
        </div>
    );
}

function BeatSettings({ d }: { d: SyncDraft }) {
    const [taps, setTaps] = useState<number[]>([]);
    const b = d.beatSettings;
    const bpm = d.beatGrid?.bpm ?? 0;
    const tap = () => {
        const r = tapTempo(taps, performance.now());
        setTaps(r.taps);
        if (r.bpm !== undefined) w.setBeatSettings({ bpm: r.bpm });
    };
    return (
        <div className="flex flex-col gap-2 text-sm" data-panel="beat">
            <div className="flex flex-wrap items-center gap-2">
                <span>Change picture</span>
                {BEAT_RATES.map((r) => (
                    <Chip
                        key={r.beats}
                        active={b.rate === r.beats}
                        onClick={() => w.setBeatSettings({ rate: r.beats })}
                    >
                        {r.label}
                    </Chip>
                ))}
            </div>
            <Toggle label="Follow the energy" on={b.followEnergy} set={(v) => w.setBeatSettings({ followEnergy: v })} />
            <p className="text-xs text-muted">Faster cuts where the music is loud, slower where it is quiet.</p>
            <Toggle
                label="Start on the first bar"
                on={b.startOnDownbeat}
                set={(v) => w.setBeatSettings({ startOnDownbeat: v })}
            />
            <p className="text-xs text-muted">Cuts fall on bar lines, so they follow the music&apos;s phrasing.</p>
            <div className="flex items-center gap-2">
                <Chip active={b.fill === "fit"} onClick={() => w.setBeatSettings({ fill: "fit" })}>
                    Spread over the track
                </Chip>
                <Chip active={b.fill === "loop"} onClick={() => w.setBeatSettings({ fill: "loop" })}>
                    Loop to fill
                </Chip>
            </div>
            <div className="flex items-center gap-2">
                <span className="tabular-nums">{bpm} BPM</span>
                {([0.5, 2] as const).map((factor) => {
                    const next = steppedBpm(bpm, factor);
                    return (
                        <Button
                            key={factor}
                            disabled={next === undefined}
                            onClick={() => w.setBeatSettings({ bpm: next })}
                        >
                            {factor === 2 ? "×2" : "÷2"}
                        </Button>
                    );
                })}
                <Button onClick={tap}>Tap</Button>
                <Button onClick={() => w.setBeatSettings({ bpm: undefined })}>Detected</Button>
            </div>
            <div className="flex items-center gap-2">
                <span>Beat timing</span>
                <Button onClick={() => w.setBeatSettings({ offsetMs: b.offsetMs - 10 })}>−10 ms</Button>
                <span className="tabular-nums">{b.offsetMs} ms</span>
                <Button onClick={() => w.setBeatSettings({ offsetMs: b.offsetMs + 10 })}>+10 ms</Button>
            </div>
            <label className="flex items-center gap-2">
                Punch on each cut
                <Range
                    min={0}
                    max={100}
                    value={Math.round(b.punch * 100)}
                    onChange={(e) => w.setBeatSettings({ punch: Number(e.target.value) / 100 })}
                />
            </label>
            <Toggle label="Flash on the drop" on={b.flashDrops} set={(v) => w.setBeatSettings({ flashDrops: v })} />
        </div>
    );
}

const RESET_LABEL: Record<SyncDraft["mode"], string> = {
    auto: "Reset cuts",
    exact: "Back to the given times",
    guided: "Back to the scene times",
    beat: "Back to the beat",
};

function TimingStep({ s }: { s: w.SyncWizardState }) {
    const d = s.draft;
    const untimed = d.mode === "exact" && draftTimes(d, s.timingFormat).times.some((t) => t.startMs === undefined);
    const subtitleWords = d.words.length === 0 ? syncCaptionWords(d).length : 0;
    const canCaption = d.words.length > 0 || subtitleWords > 0;
    return (
        <div className="flex flex-col gap-4">
            <Player draft={d} />
            <TimingStrip draft={d} peaks={s.peaks} />
            <div className="grid grid-cols-2 gap-4">
                <div className="flex flex-col gap-2">
                    {d.mode === "beat" && <BeatSettings d={d} />}
                    {d.mode === "exact" && (
                        <>
                            <Toggle label="Snap to pauses" on={d.snap} set={(v) => w.setSetting({ snap: v })} />
                            <p className="text-xs text-muted">
                                Moves each time up to 0.3 s into the nearest pause, so no picture changes mid-word.
                            </p>
                        </>
                    )}
                    {(d.mode === "auto" || untimed) && (
                        <label className="flex flex-col gap-1 text-sm">
                            {d.mode === "auto"
                                ? "Pacing: even ↔ follow pauses"
                                : "Pictures without a time: even ↔ follow pauses"}
                            <Range
                                min={0}
                                max={100}
                                value={Math.round(d.pacing * 100)}
                                onChange={(e) => w.setSetting({ pacing: Number(e.target.value) / 100 })}
                            />
                        </label>
                    )}
                    <div>
                        <Button onClick={w.resetCuts} disabled={!s.handMoved}>
                            {RESET_LABEL[d.mode]}
                        </Button>
                    </div>
                </div>
                <div className="flex flex-col gap-2">
                    <Shape d={d} />
                    <Toggle label="Slow zoom on pictures" on={d.motion} set={(v) => w.setLook({ motion: v })} />
                    {d.mode !== "beat" && (
                        <div className="flex flex-col">
                            <Toggle
                                label="Captions"
                                on={d.captions && canCaption}
                                disabled={!canCaption}
                                set={(v) => w.setLook({ captions: v })}
                            />
                            <span className="text-xs text-muted">{captionsNote(s, subtitleWords)}</span>
                        </div>
                    )}
                    <Toggle label="Fade between pictures" on={d.fades} set={(v) => w.setLook({ fades: v })} />
                </div>
            </div>
            {buildChecks(d).map((c) => (
                <p key={c} className="text-sm text-danger" data-check>
                    {c}
                </p>
            ))}
        </div>
    );
}

export function SyncWizard() {
    const s = useStore(w.syncWizard);
    const d = s.draft;
    const steps = wizardSteps(d.mode);
    const at = Math.max(0, steps.indexOf(s.step));
    const step = steps[at]!;
    const ready = stepReady(step, d, s.timingFormat);
    const last = step === "timing";
    return (
        <div className="mx-auto flex max-w-5xl flex-col gap-6 p-8" data-screen="scenesync-wizard" data-step={step}>
            <header>
                <Eyebrow>SceneSync</Eyebrow>
                <h1 className="font-display mt-1 text-3xl font-semibold">New sync</h1>
                <ol className="mt-3 flex gap-2 text-sm">
                    {steps.map((st, i) => (
                        <li
                            key={st}
                            className={cx(
                                "rounded-full px-3 py-1",
                                i === at ? "bg-fg text-bg" : "bg-surface-2 text-muted",
                            )}
                        >
                            {i + 1}. {STEP_LABELS[st]}
                        </li>
                    ))}
                </ol>
            </header>
            {step === "mode" && <ModeStep d={d} />}
            {step === "audio" && <AudioStep s={s} />}
            {step === "scenes" && <ScenesStep s={s} />}
            {step === "pictures" && <PicturesStep s={s} />}
            {step === "timing" && <TimingStep s={s} />}
            {s.busy && (
                <p className="text-sm text-muted" data-busy>
                    {s.busy}
                </p>
            )}
            {s.error && <Warning>{s.error}</Warning>}
            <footer className="flex items-center justify-between gap-2">
                <Button tone="ghost" disabled={!!s.busy} onClick={() => void w.cancelSync()}>
                    Cancel
                </Button>
                <div className="flex gap-2">
                    {at > 0 && (
                        <Button disabled={!!s.busy} onClick={() => w.setStep(steps[at - 1]!)}>
                            Back
                        </Button>
                    )}
                    {(last || step === "pictures") && d.mode === "guided" && d.items.length < d.guide.length && (
                        <Button disabled={!!s.busy || d.guide.length === 0} onClick={() => void w.createVideo(true)}>
                            Create now, add pictures later
                        </Button>
                    )}
                    <Button
                        tone="primary"
                        disabled={!ready || !!s.busy}
                        data-next
                        onClick={() => (last ? void w.createVideo() : w.setStep(steps[at + 1]!))}
                    >
                        {last ? "Create video" : "Next"}
                    </Button>
                </div>
            </footer>
        </div>
    );
}

// The Hosts view: the user's own cartoon hosts, built from parts, imported and exported as files, one of them
// the channel host that new videos start with.

import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { drawFigure, type FigureLook, type FigureState, type Mood } from "../../draw/figures/drawFigure";
import { avatar, inWindow, logLine } from "../../bridge/api";
import { dialogs } from "../../bridge/dialogs";
import { failureMessage } from "../../bridge/invoke";
import { appStore } from "../../store/instance";
import {
    characterFileName,
    characterFileText,
    DEFAULT_HOST,
    HATS,
    HOST_PRESETS,
    OUTFITS,
    savedMessage,
    type HostCharacter,
} from "../../tables/characters";
import { Button, Chip, cx, Eyebrow, Warning } from "../shell/kit";
import {
    characterShelf,
    cutName,
    DEFAULT_HAIR,
    DEFAULT_HAT_COLOUR,
    duplicateName,
    EXTRA_LABELS,
    FACE_LABELS,
    fitFigure,
    type FigureFrame,
    HAT_LABELS,
    importCharacters,
    markedSwatch,
    MOOD_LABELS,
    NAME_MAX,
    newFromPreset,
    OUTFIT_LABELS,
    POSE_LABELS,
    previewFrame,
    previewLine,
    previewMouth,
    previewState,
    previewTiming,
    selectionAfterDelete,
    SHIRT_MAX,
    showsHairColour,
    showsHatColour,
    skinLabel,
    SWATCHES,
} from "./charactersModel";

const FILTER = [{ name: "Character", extensions: ["json"] }];
const shelf = characterShelf(appStore.prefs);

function Field({ label, children }: { label: string; children: ReactNode }) {
    return (
        <div className="flex flex-col gap-1.5">
            <span className="text-xs font-semibold tracking-wide text-muted uppercase">{label}</span>
            {children}
        </div>
    );
}

function ColourPicker({
    label,
    swatches,
    value,
    onPick,
}: {
    label: string;
    swatches: readonly string[];
    value: string;
    onPick: (c: string) => void;
}) {
    const marked = markedSwatch(swatches, value);
    return (
        <Field label={label}>
            <div className="flex flex-wrap items-center gap-1.5">
                {swatches.map((s) => (
                    <button
                        key={s}
                        type="button"
                        aria-label={s}
                        aria-pressed={s === marked}
                        onClick={() => onPick(s)}
                        className={cx(
                            "h-6 w-6 rounded-full border border-border",
                            s === marked && "ring-2 ring-accent ring-offset-1",
                        )}
                        style={{ background: s }}
                    />
                ))}
                <label
                    title="Any colour"
                    className={cx(
                        "relative h-6 w-6 cursor-pointer overflow-hidden rounded-full border border-dashed border-border",
                        !marked && "ring-2 ring-accent ring-offset-1",
                    )}
                    style={{ background: marked ? undefined : value }}
                >
                    <input
                        type="color"
                        value={value}
                        onChange={(e) => onPick(e.target.value)}
                        className="absolute inset-0 cursor-pointer opacity-0"
                    />
                </label>
            </div>
        </Field>
    );
}

/** Paints a canvas at the device's pixel density: `paint` gets the context in CSS pixels and the size. */
function usePaintedCanvas(paint: (ctx: CanvasRenderingContext2D, w: number, h: number) => void, deps: unknown[]) {
    const ref = useRef<HTMLCanvasElement>(null);
    useEffect(() => {
        const canvas = ref.current;
        const ctx = canvas?.getContext("2d");
        if (!canvas || !ctx) return;
        const w = canvas.clientWidth || 1;
        const h = canvas.clientHeight || 1;
        const dpr = window.devicePixelRatio || 1;
        canvas.width = Math.round(w * dpr);
        canvas.height = Math.round(h * dpr);
        ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
        ctx.clearRect(0, 0, w, h);
        paint(ctx, w, h);
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, deps);
    return ref;
}

/** Framing of a figure inside a canvas: the part of figure space to show. */
const FRAMES = {
    head: [230, -720, -110],
    body: [300, -720, 200],
} as const;

/** A still figure: a preset's portrait, or a tile showing the character wearing a hat or an outfit. */
function FigurePicture({
    look,
    frame = "head",
    state = {},
    className,
}: {
    look: FigureLook;
    frame?: keyof typeof FRAMES;
    state?: FigureState;
    className?: string;
}) {
    const key = JSON.stringify([look, frame, state]);
    const ref = usePaintedCanvas(
        (ctx, w, h) => {
            const [halfW, top, bottom] = FRAMES[frame];
            const f = fitFigure(w, h, halfW, top, bottom);
            drawFigure(ctx, look, state, f.x, f.y, f.scale, { legs: frame === "body" });
        },
        [key],
    );
    return <canvas ref={ref} aria-hidden className={className} />;
}

/** The talking preview: the character in the host box of a 16:9 frame, looping the line's words in time. */
function Preview({ c }: { c: HostCharacter }) {
    const [line, setLine] = useState("");
    const [pose, setPose] = useState("wave");
    const [mood, setMood] = useState("happy");
    const said = previewLine(line, c.name);
    const timing = useMemo(() => previewTiming(said), [said]);
    const mouth = useMemo(() => previewMouth(timing), [timing]);
    const [at, setAt] = useState(0);
    useEffect(() => {
        const start = performance.now();
        const h = setInterval(() => setAt((performance.now() - start) % timing.loopMs), 50);
        return () => clearInterval(h);
    }, [timing]);
    const current = timing.words.findIndex((w) => at >= w.startMs && at < w.endMs);
    const look = useMemo(() => ({ ...c }), [c]);
    const canvas = useRef<HTMLCanvasElement>(null);
    useEffect(() => {
        let frame = 0;
        const start = performance.now();
        const tick = () => {
            const el = canvas.current;
            const ctx = el?.getContext("2d");
            if (el && ctx) {
                const w = el.clientWidth || 1;
                const h = el.clientHeight || 1;
                const dpr = window.devicePixelRatio || 1;
                if (el.width !== Math.round(w * dpr)) el.width = Math.round(w * dpr);
                if (el.height !== Math.round(h * dpr)) el.height = Math.round(h * dpr);
                ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
                ctx.clearRect(0, 0, w, h);
                const ms = (performance.now() - start) % timing.loopMs;
                const f: FigureFrame = previewFrame(w, h);
                drawFigure(ctx, look, previewState(mouth, ms, pose, mood as Mood), f.x, f.y, f.scale, {
                    legs: false,
                    halo: 3,
                });
            }
            frame = requestAnimationFrame(tick);
        };
        frame = requestAnimationFrame(tick);
        return () => cancelAnimationFrame(frame);
    }, [look, timing, mouth, pose, mood]);
    return (
        <div className="flex flex-col gap-2">
            <div
                data-host-preview
                data-pose={pose}
                data-mood={mood}
                className="relative flex aspect-video items-end justify-center overflow-hidden rounded-xl bg-gradient-to-b from-sky-100 to-slate-200 p-4 dark:from-slate-700 dark:to-slate-900"
            >
                <canvas ref={canvas} aria-hidden className="absolute inset-0 h-full w-full" />
                <p className="relative ml-auto max-w-[55%] rounded bg-black/60 px-2 py-1 text-center text-sm text-white">
                    {timing.words.map((w, i) => (
                        <span key={i} className={cx(i === current && "text-accent")}>
                            {w.word}{" "}
                        </span>
                    ))}
                </p>
            </div>
            <input
                value={line}
                placeholder="Line to say"
                aria-label="Line to say"
                onChange={(e) => setLine(e.target.value)}
                className="rounded-lg border border-border bg-bg px-3 py-1.5 text-sm"
            />
            <div className="flex flex-wrap gap-1">
                {POSE_LABELS.map(([id, label]) => (
                    <Chip key={id} active={pose === id} onClick={() => setPose(id)}>
                        {label}
                    </Chip>
                ))}
            </div>
            <div className="flex flex-wrap gap-1">
                {MOOD_LABELS.map(([id, label]) => (
                    <Chip key={id} active={mood === id} onClick={() => setMood(id)}>
                        {label}
                    </Chip>
                ))}
            </div>
            <p className="text-xs text-muted">
                The preview talks on the words of the line. In a video it talks with the real voice.
            </p>
        </div>
    );
}

/** A tile for each choice, showing the character wearing it. */
function Tiles({
    ids,
    labels,
    value,
    onPick,
    wearing,
    frame,
}: {
    ids: readonly string[];
    labels: Record<string, string>;
    value: string;
    onPick: (id: string) => void;
    wearing: (id: string) => FigureLook;
    frame: "head" | "body";
}) {
    return (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(5.25rem,1fr))] gap-1.5">
            {ids.map((id) => (
                <button
                    key={id}
                    type="button"
                    data-tile={id}
                    aria-pressed={value === id}
                    onClick={() => onPick(id)}
                    className={cx(
                        "flex flex-col items-center gap-1 rounded-lg border p-1.5 text-[11px] leading-tight",
                        value === id ? "border-accent bg-accent/10" : "border-border hover:bg-surface-2",
                    )}
                >
                    <FigurePicture
                        look={wearing(id)}
                        frame={frame}
                        className="aspect-square w-full rounded-md bg-[#f4efe2] dark:bg-[#e9e4d6]"
                    />
                    <span className="w-full truncate text-center">{labels[id]}</span>
                </button>
            ))}
        </div>
    );
}

function Editor({
    c,
    channelHost,
    onChange,
    onSelect,
    onNotice,
}: {
    c: HostCharacter;
    channelHost: boolean;
    onChange: () => void;
    onSelect: (id: string | undefined) => void;
    onNotice: (n: { message?: string; error?: string }) => void;
}) {
    const [name, setName] = useState(c.name);
    useEffect(() => setName(c.name), [c.id, c.name]);
    const put = (patch: Partial<HostCharacter>) => {
        shelf.put({ ...c, ...patch });
        onChange();
    };
    const commitName = () => {
        const next = cutName(name).trim();
        if (next && next !== c.name) put({ name: next });
        else setName(c.name);
    };
    const exportFile = async () => {
        try {
            const path = await dialogs.save({ defaultPath: characterFileName(c), filters: FILTER });
            if (!path) return;
            await avatar.saveCharacterFile(path, characterFileText(c));
            onNotice({ message: savedMessage(c.name, path) });
        } catch (e) {
            const error = failureMessage(e);
            logLine("warn", `character export: ${error}`);
            onNotice({ error });
        }
    };
    const remove = async () => {
        const ok = await dialogs
            .confirm("Videos already using it keep their copy.", {
                title: `Delete ${c.name}`,
                okLabel: `Delete ${c.name}`,
                cancelLabel: "Keep",
                kind: "warning",
            })
            .catch(() => false);
        if (!ok) return;
        const next = selectionAfterDelete(shelf.list(), c.id);
        shelf.remove(c.id);
        onSelect(next);
        onChange();
    };
    const flag = (f: (typeof EXTRA_LABELS)[number][0]) => put({ [f]: c[f] ? undefined : true });
    return (
        <div data-character-editor={c.id} className="grid gap-6 lg:grid-cols-[minmax(0,1fr)_minmax(0,1fr)]">
            <Preview c={c} />
            <div className="flex flex-col gap-5">
                <Field label="Name">
                    <input
                        value={name}
                        maxLength={NAME_MAX}
                        aria-label="Name"
                        onChange={(e) => setName(e.target.value)}
                        onBlur={commitName}
                        onKeyDown={(e) => e.key === "Enter" && commitName()}
                        className="rounded-lg border border-border bg-bg px-3 py-1.5 text-sm"
                    />
                </Field>
                <Field label="Face">
                    <div className="flex gap-1">
                        {Object.entries(FACE_LABELS).map(([id, label]) => (
                            <Chip key={id} active={c.face === id} onClick={() => put({ face: id })}>
                                {label}
                            </Chip>
                        ))}
                    </div>
                </Field>
                <ColourPicker
                    label={skinLabel(c.face)}
                    swatches={SWATCHES.skin}
                    value={c.skin}
                    onPick={(skin) => put({ skin })}
                />
                <Field label="Hair or hat">
                    <Tiles
                        ids={HATS}
                        labels={HAT_LABELS}
                        value={c.hat}
                        onPick={(hat) => put({ hat })}
                        wearing={(hat) => ({ ...c, hat })}
                        frame="head"
                    />
                </Field>
                {showsHairColour(c) && (
                    <ColourPicker
                        label="Hair colour"
                        swatches={SWATCHES.hair}
                        value={c.hair ?? DEFAULT_HAIR}
                        onPick={(hair) => put({ hair })}
                    />
                )}
                {showsHatColour(c) && (
                    <ColourPicker
                        label="Hat colour"
                        swatches={SWATCHES.hat}
                        value={c.hatColor ?? DEFAULT_HAT_COLOUR}
                        onPick={(hatColor) => put({ hatColor })}
                    />
                )}
                <Field label="Outfit">
                    <Tiles
                        ids={OUTFITS}
                        labels={OUTFIT_LABELS}
                        value={c.outfit}
                        onPick={(outfit) => put({ outfit })}
                        wearing={(outfit) => ({ ...c, outfit })}
                        frame="body"
                    />
                </Field>
                <ColourPicker
                    label="Main colour"
                    swatches={SWATCHES.main}
                    value={c.color}
                    onPick={(color) => put({ color })}
                />
                <ColourPicker
                    label="Second colour (tie, trim)"
                    swatches={SWATCHES.second}
                    value={c.accent}
                    onPick={(accent) => put({ accent })}
                />
                <Field label="Extras">
                    <div className="flex flex-wrap gap-1">
                        {EXTRA_LABELS.map(([f, label]) => (
                            <Chip key={f} active={c[f] === true} onClick={() => flag(f)}>
                                {label}
                            </Chip>
                        ))}
                    </div>
                </Field>
                <Field label="On the shirt">
                    <span className="text-xs text-muted">
                        Your channel name or a short word, up to {SHIRT_MAX} letters.
                    </span>
                    <input
                        value={c.shirtText ?? ""}
                        maxLength={SHIRT_MAX}
                        placeholder="e.g. HISTORY HUB"
                        aria-label="On the shirt"
                        onChange={(e) => put({ shirtText: e.target.value || undefined })}
                        className="rounded-lg border border-border bg-bg px-3 py-1.5 text-sm"
                    />
                </Field>
                <label className="flex items-start gap-3 rounded-xl border border-border p-3 text-sm">
                    <input
                        type="checkbox"
                        role="switch"
                        data-channel-host
                        checked={channelHost}
                        onChange={(e) => {
                            shelf.setChannelHost(e.target.checked ? c.id : undefined);
                            onChange();
                        }}
                    />
                    <span>
                        <span className="font-medium">Channel host</span>
                        <span className="block text-muted">
                            Every new video starts with {c.name} as its host. Switch it off on any video in the wizard.
                        </span>
                    </span>
                </label>
                <div className="flex flex-wrap gap-2">
                    {inWindow() && <Button onClick={() => void exportFile()}>Export .json</Button>}
                    <Button
                        onClick={() => {
                            const copy = shelf.put({ ...c, id: undefined, name: duplicateName(c.name) });
                            onSelect(copy?.id);
                            onChange();
                        }}
                    >
                        Duplicate
                    </Button>
                    <Button tone="danger" onClick={() => void remove()}>
                        Delete
                    </Button>
                </div>
            </div>
        </div>
    );
}

export function Characters() {
    const [version, setVersion] = useState(0);
    const [selected, setSelected] = useState<string>();
    const [notice, setNotice] = useState<{ message?: string; error?: string }>({});
    // Re-read from storage after every change (the list is small).
    // eslint-disable-next-line react-hooks/exhaustive-deps
    const list = useMemo(() => shelf.list(), [version]);
    const host = shelf.channelHost();
    const changed = () => setVersion((v) => v + 1);
    const current = list.find((c) => c.id === selected) ?? list[0];
    const create = (preset: HostCharacter) => {
        const c = newFromPreset(shelf, preset);
        setSelected(c?.id);
        changed();
    };
    const importFiles = async () => {
        try {
            const picked = await dialogs.open({ multiple: true, filters: FILTER, title: "Import characters" });
            const paths = picked === null ? [] : Array.isArray(picked) ? picked : [picked];
            if (paths.length === 0) return;
            const out = await importCharacters(paths, (p) => avatar.readCharacterFile(p), shelf);
            if (out.selected) setSelected(out.selected);
            setNotice({ message: out.message, error: out.error });
            changed();
        } catch (e) {
            setNotice({ error: failureMessage(e) });
        }
    };
    return (
        <div data-screen="characters" className="mx-auto flex max-w-6xl flex-col gap-6 p-8">
            <header className="flex items-end gap-4">
                <div className="flex-1">
                    <Eyebrow>Talking hosts</Eyebrow>
                    <h1 className="font-display text-3xl font-semibold">Your characters</h1>
                    <p className="max-w-2xl text-sm text-muted">
                        Build your own cartoon host from parts, watch it talk, and use it in any video. Make one your
                        channel host and every new video starts with it.
                    </p>
                </div>
                {inWindow() && <Button onClick={() => void importFiles()}>Import</Button>}
                <Button tone="primary" id="new-character" onClick={() => create(DEFAULT_HOST)}>
                    New character
                </Button>
            </header>
            {notice.error && <Warning>{notice.error}</Warning>}
            {notice.message && !notice.error && (
                <p data-notice className="text-sm text-emerald-600">
                    {notice.message}
                </p>
            )}
            {!current ? (
                <div className="flex flex-col gap-3">
                    <h2 className="font-display text-xl font-semibold">Start from a ready-made host</h2>
                    <p className="text-sm text-muted">
                        Pick the one closest to what you want, then change its face, hair, clothes and colours.
                    </p>
                    <div className="grid grid-cols-5 gap-2">
                        {HOST_PRESETS.map((p) => (
                            <button
                                key={p.id}
                                type="button"
                                data-preset={p.id}
                                onClick={() => create(p)}
                                className="flex flex-col items-center gap-1 rounded-xl border border-border p-3 text-sm hover:bg-surface-2"
                            >
                                <FigurePicture
                                    look={p}
                                    state={{ mood: "happy" }}
                                    className="aspect-square w-full max-w-28 rounded-lg bg-[#f4efe2] dark:bg-[#e9e4d6]"
                                />
                                {p.name}
                            </button>
                        ))}
                    </div>
                </div>
            ) : (
                <div className="grid grid-cols-[14rem_minmax(0,1fr)] gap-6">
                    <ul className="flex flex-col gap-1" aria-label="Your characters">
                        {list.map((c) => (
                            <li key={c.id}>
                                <button
                                    type="button"
                                    data-character={c.id}
                                    aria-current={c.id === current.id ? "true" : undefined}
                                    onClick={() => setSelected(c.id)}
                                    className={cx(
                                        "flex w-full items-center gap-2 rounded-lg px-2 py-1.5 text-left text-sm",
                                        c.id === current.id ? "bg-surface-2" : "hover:bg-surface-2",
                                    )}
                                >
                                    <FigurePicture
                                        look={c}
                                        className="h-9 w-9 shrink-0 rounded-full bg-[#f4efe2] dark:bg-[#e9e4d6]"
                                    />
                                    <span className="min-w-0 flex-1 truncate">{c.name}</span>
                                    {c.id === host && <span className="text-[10px] text-accent">Channel host</span>}
                                </button>
                            </li>
                        ))}
                    </ul>
                    <Editor
                        c={current}
                        channelHost={current.id === host}
                        onChange={changed}
                        onSelect={setSelected}
                        onNotice={setNotice}
                    />
                </div>
            )}
        </div>
    );
}

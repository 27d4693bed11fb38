// The shot editors: dialogs titled "Scene {n} · {title}" with the shot's picture, the words spoken during it and
// "Done" — the stock search, the text card, the chart, map or timeline, the camera, the words & marks and the
// atmosphere.

import { useEffect, useState } from "react";
import { inWindow } from "../../bridge/api";
import type { Project, Shot } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import { sceneShots } from "../../project/timing";
import { TIMELINE_LIMITS } from "../../draw/timelines/timelineTypes";
import { sourceLabel } from "../../tables/services";
import { appStore } from "../../store/instance";
import { pickStock, searchStock, type StockHit } from "../../wiring/shotActions";
import { Button } from "../shell/kit";
import { LimitNote } from "../shell/LimitNote";
import { LIMITS } from "../../project/limits";
import { AtmosEditor } from "./AtmosEditor";
import { CameraEditor } from "./CameraEditor";
import { MarksEditor } from "./MarksEditor";
import { Choice, DraftText, Field, INPUT, PrefixUnit } from "./editors/fields";
import {
    backdropChoices,
    backgroundOnAll,
    CARD_ICON_NAMES,
    cardEdit,
    chooseBackdrop,
    chooseMove,
    MAP_MOVES,
    MAP_VEHICLES,
    mapWritesFigures,
    placesField,
    placesText,
    readPlaces,
    withDistance,
    withPointNumber,
    withStage,
    type ChartData,
    type MapData,
} from "./editors/graphicFields";
import { HostEditor } from "./editors/HostEditor";
import { TreatmentEditor } from "./editors/TreatmentEditor";
import { MAP_THEMES } from "../script/captionModel";
import { ShotPreview } from "./ShotPreview";
import { drawnTitle } from "../../draw/titles";
import { chooseDesign, dataEdit, listItemsEdit } from "./visualsModel";

export type EditorId = "stock" | "card" | "graphic" | "camera" | "marks" | "atmos" | "treatment" | "host";

/** The editors that lay out their own preview (with handles and controls over it). */
const OWN_PREVIEW: ReadonlySet<EditorId> = new Set(["camera", "marks"]);

const TITLES: Record<EditorId, { title: string; sub?: string }> = {
    stock: { title: "Search stock", sub: "Pick the clip or photo this shot plays." },
    card: { title: "Text card", sub: "The words on this card and how it looks." },
    graphic: { title: "Edit graphic", sub: "The figures, labels and look of this chart, map or timeline." },
    camera: { title: "Camera" },
    marks: { title: "Words & marks" },
    atmos: { title: "Atmosphere" },
    treatment: { title: "Photo treatment & heading" },
    host: { title: "Talking host" },
};

const CARD_DESIGNS: [string, string][] = [
    ["statement", "Statement"],
    ["stat", "Stat"],
    ["quote", "Quote"],
    ["underline-title", "Underline title"],
    ["two-tone", "Two-tone"],
    ["boxed", "Boxed"],
    ["framed", "Framed"],
    ["rise", "Rise"],
    ["slide", "Slide in"],
    ["drop", "Drop"],
    ["icon-title", "Icon + title"],
    ["number-label", "Big number"],
    ["list", "List"],
    ["rank", "Ranking badge"],
    ["flow", "Process flow"],
    ["date", "Date stamp"],
];

const ENTRANCES: [string, string][] = [
    ["auto", "Design's own entrance"],
    ["words", "Word by word (with voice)"],
    ["typewriter", "Typewriter"],
    ["scramble", "Scramble"],
    ["wipe", "Wipe"],
];

const CHART_DESIGNS: [string, string][] = [
    ["bar", "Bars"],
    ["hbar", "Ranking"],
    ["line", "Line"],
    ["donut", "Donut"],
    ["counter", "Counter"],
    ["progress", "Progress ring"],
    ["versus", "Versus"],
    ["pictogram", "Pictogram"],
    ["scale", "Size comparison"],
    ["split", "Split bar"],
    ["race", "Bar race"],
    ["kpi", "Stat tiles"],
];

const input = INPUT;

const ICON_CHOICES: [string, string][] = [["", "No icon"], ...CARD_ICON_NAMES.map((n): [string, string] => [n, n])];

export function ShotEditor({
    project,
    sceneId,
    shotId,
    editor,
    onError,
    onClose,
}: {
    project: Project;
    sceneId: string;
    shotId: string;
    editor: EditorId;
    onError: (text: string | undefined) => void;
    onClose: () => void;
}) {
    const scene = project.scenes.find((s) => s.id === sceneId);
    const shot = scene ? sceneShots(scene, project.sourceMode).find((s) => s.id === shotId) : undefined;
    useEffect(() => {
        const key = (e: KeyboardEvent) => e.key === "Escape" && onClose();
        window.addEventListener("keydown", key);
        return () => window.removeEventListener("keydown", key);
    }, [onClose]);
    if (!scene || !shot) return null;
    const words = sceneSpans(project, scene, scene.index, 0)
        .find((s) => s.shot.id === shotId)
        ?.words.join(" ");
    const update = (patch: Partial<Shot>) => appStore.getState().updateShot(sceneId, shotId, patch);
    const { title, sub } = TITLES[editor];
    return (
        <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-6" role="presentation">
            <div
                role="dialog"
                aria-modal="true"
                aria-labelledby="shot-editor-heading"
                id="shot-editor"
                data-editor-open={editor}
                className="flex max-h-full w-[760px] max-w-full flex-col gap-4 overflow-auto rounded-2xl border border-border bg-surface p-6 shadow-[var(--shadow-lift)]"
            >
                <header>
                    <h2 id="shot-editor-heading" className="font-display text-xl font-semibold">
                        Scene {scene.index + 1} · {title}
                    </h2>
                    {sub && <p className="text-sm text-muted">{sub}</p>}
                </header>
                {editor === "camera" && <CameraEditor project={project} sceneId={sceneId} shot={shot} />}
                {editor === "marks" && <MarksEditor project={project} sceneId={sceneId} shotId={shotId} />}
                {editor === "camera" && (
                    <p className="text-xs text-muted" data-editor-words>
                        {words || scene.narration}
                    </p>
                )}
                {!OWN_PREVIEW.has(editor) && (
                    <div className="grid grid-cols-[200px_minmax(0,1fr)] gap-4">
                        <div className="flex flex-col gap-2">
                            <ShotPreview project={project} shotId={shotId} />
                            <p className="text-xs text-muted" data-editor-words>
                                {words || scene.narration}
                            </p>
                        </div>
                        <div className="flex min-w-0 flex-col gap-3">
                            {editor === "stock" && (
                                <StockSearch project={project} sceneId={sceneId} shot={shot} onError={onError} />
                            )}
                            {editor === "card" && <CardEditor project={project} shot={shot} update={update} />}
                            {editor === "graphic" && <GraphicEditor shot={shot} update={update} />}
                            {editor === "atmos" && <AtmosEditor project={project} sceneId={sceneId} shotId={shotId} />}
                            {editor === "treatment" && (
                                <TreatmentEditor project={project} scene={scene} shot={shot} onError={onError} />
                            )}
                            {editor === "host" && <HostEditor project={project} scene={scene} />}
                        </div>
                    </div>
                )}
                <div className="flex justify-end">
                    <Button id="shot-editor-done" tone="primary" onClick={onClose}>
                        Done
                    </Button>
                </div>
            </div>
        </div>
    );
}

function StockSearch({
    project,
    sceneId,
    shot,
    onError,
}: {
    project: Project;
    sceneId: string;
    shot: Shot;
    onError: (text: string | undefined) => void;
}) {
    const [query, setQuery] = useState(shot.visualPrompt);
    const [hits, setHits] = useState<StockHit[] | undefined>();
    const [asked, setAsked] = useState("");
    const [searching, setSearching] = useState(false);
    const [error, setError] = useState<string | undefined>();
    const search = async (q: string) => {
        setSearching(true);
        setError(undefined);
        try {
            setHits(await searchStock(project, shot, q));
            setAsked(q);
        } catch (e) {
            setError(e instanceof Error ? e.message : String(e));
        } finally {
            setSearching(false);
        }
    };
    useEffect(() => {
        if (inWindow()) void search(shot.visualPrompt);
        // The search runs once on open; later ones on Enter.
        // eslint-disable-next-line react-hooks/exhaustive-deps
    }, []);
    const provider = project.auto.stockProvider || "auto";
    const sources = new Set((hits ?? []).map((h) => h.source));
    return (
        <>
            <input
                aria-label="Search stock"
                className={input}
                placeholder="Search stock…"
                value={query}
                onChange={(e) => setQuery(e.target.value)}
                onKeyDown={(e) => e.key === "Enter" && void search(query)}
            />
            {searching && <p className="text-sm text-muted">Searching…</p>}
            {error && <p className="text-sm text-danger">{error}</p>}
            {hits && hits.length === 0 && !searching && (
                <p className="text-sm text-muted" id="stock-none">
                    No {provider === "auto" ? "stock" : sourceLabel(provider)} results for “{asked}”.
                </p>
            )}
            <div className="grid grid-cols-3 gap-2" id="stock-results">
                {(hits ?? []).map((hit) => (
                    <button
                        type="button"
                        key={`${hit.source}:${hit.id}`}
                        data-stock-hit={`${hit.source}:${hit.id}`}
                        title={[hit.attribution, hit.license].filter(Boolean).join(" · ")}
                        className="relative aspect-video overflow-hidden rounded-md bg-surface-2"
                        onClick={() => void pickStock(sceneId, shot.id, hit).then(onError)}
                    >
                        {hit.thumbUrl && <img src={hit.thumbUrl} alt="" className="h-full w-full object-cover" />}
                        {sources.size > 1 && (
                            <span className="absolute top-1 left-1 rounded bg-black/60 px-1 text-[10px] text-white">
                                {sourceLabel(hit.source)}
                            </span>
                        )}
                        {hit.kind === "video" && (
                            <span className="absolute right-1 bottom-1 text-xs text-white" aria-label="Video">
                                ▶
                            </span>
                        )}
                    </button>
                ))}
            </div>
        </>
    );
}

export function CardEditor({
    project,
    shot,
    update,
}: {
    project: Project;
    shot: Shot;
    update: (patch: Partial<Shot>) => void;
}) {
    const design = shot.graphicTemplate ?? "statement";
    const items = Array.isArray(shot.graphicItems) ? (shot.graphicItems as string[]) : [];
    const card = (patch: Partial<Shot>) => update(cardEdit(patch));
    const bg = typeof shot.graphicBg === "string" && shot.graphicBg ? shot.graphicBg : project.cardBackground;
    return (
        <>
            <Field label="Words">
                <textarea
                    className={input}
                    rows={2}
                    value={shot.graphicText ?? ""}
                    onChange={(e) => card({ graphicText: e.target.value })}
                    maxLength={LIMITS.cardChars}
                />
                <LimitNote text={shot.graphicText ?? ""} max={LIMITS.cardChars} what="card" />
            </Field>
            <Field label="Design">
                <select
                    className={input}
                    aria-label="Design"
                    value={design}
                    onChange={(e) => update(chooseDesign(shot, e.target.value))}
                >
                    {CARD_DESIGNS.map(([id, label]) => (
                        <option key={id} value={id}>
                            {label}
                        </option>
                    ))}
                </select>
            </Field>
            {design === "list" && (
                <Field label="List items (2–4 lines)">
                    <DraftText
                        rows={4}
                        aria-label="List items"
                        value={items.join("\n")}
                        onChange={(text) => update(listItemsEdit(text))}
                    />
                </Field>
            )}
            <div className="grid grid-cols-2 gap-2">
                <Choice
                    label="Icon"
                    value={typeof shot.graphicIcon === "string" ? shot.graphicIcon : ""}
                    options={ICON_CHOICES}
                    onChange={(v) => card({ graphicIcon: v || undefined })}
                />
                <Choice
                    label="Backdrop"
                    value={typeof shot.graphicBackdrop === "string" ? shot.graphicBackdrop : ""}
                    options={backdropChoices(project)}
                    onChange={(v) => update(chooseBackdrop(v))}
                />
            </div>
            <div className="flex items-end gap-2">
                <Field label="Background colour">
                    <input
                        type="color"
                        aria-label="Background colour"
                        id="card-background"
                        className="h-8 w-16 cursor-pointer rounded-md border border-border bg-surface-2"
                        value={bg.length === 7 ? bg : "#101018"}
                        onChange={(e) => card({ graphicBg: e.target.value })}
                    />
                </Field>
                <Button
                    id="card-background-all"
                    title="Make this the background of every card, chart and map"
                    onClick={() => appStore.getState().patchProject(backgroundOnAll(project, bg))}
                >
                    Use on all
                </Button>
            </div>
            <Field label="Entrance">
                <select
                    className={input}
                    value={typeof shot.graphicEntrance === "string" ? shot.graphicEntrance : "auto"}
                    onChange={(e) => card({ graphicEntrance: e.target.value })}
                >
                    {ENTRANCES.map(([id, label]) => (
                        <option key={id} value={id}>
                            {label}
                        </option>
                    ))}
                </select>
            </Field>
            <Field label="Emphasise…">
                <input
                    className={input}
                    value={typeof shot.graphicEmphasis === "string" ? shot.graphicEmphasis : ""}
                    onChange={(e) => card({ graphicEmphasis: e.target.value || undefined })}
                />
            </Field>
            <Field label="Label above…">
                <input
                    className={input}
                    value={typeof shot.graphicKicker === "string" ? shot.graphicKicker : ""}
                    onChange={(e) =>
                        card({ graphicKicker: e.target.value.split(/\s+/).slice(0, 4).join(" ") || undefined })
                    }
                />
            </Field>
            <Field label="Line under…">
                <input
                    className={input}
                    value={typeof shot.graphicSub === "string" ? shot.graphicSub : ""}
                    onChange={(e) => card({ graphicSub: e.target.value || undefined })}
                />
            </Field>
        </>
    );
}

/**
 * The title of a chart or timeline, or a map's caption: the box opens on the title the shot draws (its prompt, when
 * it has none of its own) and keeps what is typed; a title emptied draws the prompt again.
 */
function TitleField({ label, shot, onChange }: { label: string; shot: Shot; onChange: (text: string) => void }) {
    return (
        <Field label={label}>
            <DraftText key={shot.id} aria-label={label} value={drawnTitle(shot)} onChange={onChange} />
        </Field>
    );
}

export function GraphicEditor({ shot, update }: { shot: Shot; update: (patch: Partial<Shot>) => void }) {
    if (shot.footage === "chart") {
        const chart = (shot.chart ?? {}) as ChartData;
        const points = chart.points ?? [];
        const edit = (next: ChartData) => update(dataEdit(shot, "chart", next));
        const set = (fields: ChartData) => edit({ ...chart, ...fields });
        const setPoint = (i: number, p: { label?: string; value?: number }) =>
            set({ points: points.map((q, k) => (k === i ? { ...q, ...p } : q)) });
        const race = chart.kind === "race";
        return (
            <>
                <Field label="Design">
                    <select
                        className={input}
                        aria-label="Design"
                        value={chart.kind ?? "bar"}
                        onChange={(e) => set({ kind: e.target.value })}
                    >
                        {CHART_DESIGNS.map(([id, label]) => (
                            <option key={id} value={id}>
                                {label}
                            </option>
                        ))}
                    </select>
                </Field>
                <TitleField label="Title" shot={shot} onChange={(title) => set({ title })} />
                {race && (
                    <div className="grid grid-cols-2 gap-2">
                        {(["Before (2000)", "After (2020)"] as const).map((hint, i) => (
                            <Field key={hint} label={i === 0 ? "First stage" : "Second stage"}>
                                <input
                                    className={input}
                                    aria-label={i === 0 ? "First stage" : "Second stage"}
                                    placeholder={hint}
                                    value={chart.stages?.[i] ?? ""}
                                    onChange={(e) => edit(withStage(chart, i as 0 | 1, e.target.value))}
                                />
                            </Field>
                        ))}
                    </div>
                )}
                {chart.kind === "pictogram" && (
                    <Choice
                        label="Repeated icon"
                        value={chart.icon ?? "user"}
                        options={ICON_CHOICES.slice(1)}
                        onChange={(v) => set({ icon: v })}
                    />
                )}
                <PrefixUnit prefix={chart.prefix} unit={chart.unit} onChange={set} />
                {points.map((p, i) => (
                    <div key={i} className="flex gap-2" data-chart-point={i + 1}>
                        <input
                            className={`${input} min-w-0 flex-1`}
                            aria-label={`Label ${i + 1}`}
                            value={p.label ?? ""}
                            onChange={(e) => setPoint(i, { label: e.target.value })}
                        />
                        {race && (
                            <input
                                className={`${input} w-24`}
                                type="number"
                                aria-label={`Before ${i + 1}`}
                                placeholder="Before"
                                value={p.from ?? ""}
                                onChange={(e) => edit(withPointNumber(chart, i, "from", e.target.value))}
                            />
                        )}
                        <input
                            className={`${input} w-24`}
                            type="number"
                            aria-label={`Value ${i + 1}`}
                            value={p.value ?? 0}
                            onChange={(e) => edit(withPointNumber(chart, i, "value", e.target.value))}
                        />
                    </div>
                ))}
                {points.length < LIMITS.chartPoints && (
                    <Button onClick={() => set({ points: [...points, { label: "", value: 0 }] })}>Add a value</Button>
                )}
            </>
        );
    }
    if (shot.footage === "timeline") {
        const tl = (shot.timeline ?? {}) as { title?: string; events?: { when?: string; label?: string }[] };
        const events = tl.events ?? [];
        const edit = (next: Record<string, unknown>) => update(dataEdit(shot, "timeline", { ...tl, ...next }));
        return (
            <>
                <TitleField label="Title" shot={shot} onChange={(title) => edit({ title })} />
                {events.map((ev, i) => (
                    <div key={i} className="flex gap-2">
                        <input
                            className={`${input} w-28`}
                            aria-label={`When ${i + 1}`}
                            value={ev.when ?? ""}
                            onChange={(e) =>
                                edit({ events: events.map((q, k) => (k === i ? { ...q, when: e.target.value } : q)) })
                            }
                        />
                        <input
                            className={`${input} flex-1`}
                            aria-label={`What happened ${i + 1}`}
                            value={ev.label ?? ""}
                            onChange={(e) =>
                                edit({ events: events.map((q, k) => (k === i ? { ...q, label: e.target.value } : q)) })
                            }
                        />
                    </div>
                ))}
                {events.length < TIMELINE_LIMITS.events && (
                    <Button
                        id="timeline-add-event"
                        onClick={() => edit({ events: [...events, { when: "", label: "" }] })}
                    >
                        Add an event
                    </Button>
                )}
            </>
        );
    }
    const map = (shot.map ?? {}) as MapData;
    const edit = (next: MapData) => update(dataEdit(shot, "map", next));
    const set = (fields: MapData) => edit({ ...map, ...fields });
    const places = placesField(map.kind);
    return (
        <>
            <div className="grid grid-cols-2 gap-2">
                <Choice
                    label="Move"
                    value={map.kind ?? "pins"}
                    options={MAP_MOVES}
                    onChange={(v) => edit(chooseMove(map, v))}
                />
                <Choice
                    label="Style"
                    value={map.theme ?? ""}
                    options={[["", "Project's style"], ...MAP_THEMES]}
                    onChange={(v) => set({ theme: v || undefined })}
                />
            </div>
            <TitleField label="Caption" shot={shot} onChange={(label) => set({ label: label || undefined })} />
            {map.kind === "route" && (
                <Choice
                    label="Vehicle"
                    value={map.vehicle ?? ""}
                    options={MAP_VEHICLES}
                    onChange={(v) => set({ vehicle: v || undefined })}
                />
            )}
            <Field label={places.label} hint={places.hint}>
                <DraftText
                    key={map.kind ?? ""}
                    aria-label="Places"
                    value={placesText(map)}
                    onChange={(text) => set(readPlaces(map.kind, text))}
                />
            </Field>
            {map.kind === "distance" && (
                <Field label="Distance">
                    <input
                        className={input}
                        type="number"
                        aria-label="Distance"
                        value={map.values?.[0] ?? ""}
                        onChange={(e) => edit(withDistance(map, e.target.value))}
                    />
                </Field>
            )}
            {mapWritesFigures(map.kind) && <PrefixUnit prefix={map.prefix} unit={map.unit} onChange={set} />}
        </>
    );
}

// The caption settings (typography, colours, animation) and the motion-graphics look (card theme, type, direction,
// background, accent, backdrop, map style), each with a live preview.

import { createContext, useContext, useEffect, useRef, type ReactNode } from "react";
import type { CaptionSettings as Caption, Project, Shot } from "../../project/document";
import { useFonts } from "../../store/fontCatalog";
import { appStore } from "../../store/instance";
import { CARD_THEMES, offeredFonts, SWATCHES } from "../../tables/catalog";
import { cardSpec, cardColours } from "../../draw/card/cardInputs";
import { cardAssets, cardFaces, drawCardFrame } from "../../draw/card/drawCardFrame";
import { context2d } from "../../draw/canvas";
import { loadFaces } from "../../draw/fonts/loadFaces";
import { cx, Range } from "../shell/kit";
import {
    activeCardTheme,
    BACKDROP_CHOICES,
    CAPTION_ANIMATIONS,
    CAPTION_DIRECTIONS,
    CAPTION_POSITIONS,
    captionSize,
    chosen,
    GRAPHICS_DIRECTIONS,
    HIGHLIGHT_STYLES,
    MAP_THEMES,
    mapSwatch,
    OVER_GRAPHICS,
    TYPE_CHOICES,
    withCardTheme,
    type Option,
} from "./captionModel";

const patch = (fields: Partial<Project>) => appStore.getState().patchProject(fields);

/** Set by a panel drawn in a narrow column (the Timeline's side panel): labels sit above their controls. */
const Narrow = createContext(false);

/** The caption preview's width in a side column. */
export function narrowPreviewWidth(p: Pick<Project, "aspectRatio">): number {
    return p.aspectRatio === "9:16" ? 150 : 280;
}

function useLabelClass(): string {
    return useContext(Narrow) ? "w-full text-xs text-muted" : "w-36 text-muted";
}

function Choices({
    name,
    options,
    value,
    onChoose,
}: {
    name: string;
    options: readonly Option[];
    value: string;
    onChoose: (id: string) => void;
}) {
    const labelClass = useLabelClass();
    return (
        <div className="flex flex-wrap items-center gap-2" role="group" aria-label={name} data-choice={name}>
            <span className={labelClass}>{name}</span>
            {options.map(([id, label]) => (
                <button
                    key={id}
                    type="button"
                    aria-pressed={value === id}
                    data-value={id}
                    onClick={() => onChoose(id)}
                    className={cx(
                        "rounded-md border px-2 py-0.5",
                        value === id ? "border-fg bg-surface-2" : "border-border text-muted",
                    )}
                >
                    {label}
                </button>
            ))}
        </div>
    );
}

/** A row of the colour swatches with a free colour picker; the chosen colour is outlined. */
function ColourRow({ name, value, onChoose }: { name: string; value: string; onChoose: (colour: string) => void }) {
    const current = value.toUpperCase();
    const labelClass = useLabelClass();
    return (
        <div className="flex flex-wrap items-center gap-1.5" role="group" aria-label={name} data-colour={name}>
            <span className={labelClass}>{name}</span>
            {SWATCHES.map((c) => (
                <button
                    key={c}
                    type="button"
                    title={c}
                    aria-label={`${name} ${c}`}
                    aria-pressed={current === c}
                    data-value={c}
                    onClick={() => onChoose(c)}
                    className={cx(
                        "h-5 w-5 rounded-full border",
                        current === c ? "ring-2 ring-accent ring-offset-1" : "border-border",
                    )}
                    style={{ background: c }}
                />
            ))}
            <input
                type="color"
                aria-label={`${name}, any colour`}
                value={/^#[0-9a-f]{6}$/iu.test(value) ? value.toLowerCase() : "#ffffff"}
                onChange={(e) => onChoose(e.target.value.toUpperCase())}
                className="h-6 w-8 cursor-pointer rounded border border-border bg-transparent"
            />
        </div>
    );
}

function Section({ title, children, panel }: { title: string; children: ReactNode; panel: string }) {
    const narrow = useContext(Narrow);
    return (
        <section
            className={cx("flex flex-col gap-3 text-sm", !narrow && "rounded-xl border border-border bg-surface p-4")}
            data-panel={panel}
        >
            <h3 className="font-medium">{title}</h3>
            {children}
        </section>
    );
}

/** A caption as it will sit on the frame, with the spoken word picked out; `width` sets the frame's width. */
export function CaptionPreview({ p, words, width }: { p: Project; words: string[]; width?: number }) {
    const c = p.caption;
    const tall = p.aspectRatio === "9:16";
    const boxWidth = width ?? (tall ? 180 : 320);
    const scale = boxWidth / (tall ? 1080 : 1920);
    const place =
        c.position === "top" ? "items-start pt-3" : c.position === "center" ? "items-center" : "items-end pb-4";
    const shown = words.slice(0, Math.max(1, c.wordsPerCaption || 4));
    const outline = Math.max(0, Number(c.outlineSize) || 0) * scale;
    return (
        <div
            className={cx("relative flex justify-center overflow-hidden rounded-lg bg-zinc-700", place)}
            style={{ width: boxWidth, height: Math.round(boxWidth * (tall ? 16 / 9 : 9 / 16)) }}
            data-preview="caption"
        >
            <div
                dir={c.direction === "rtl" || c.direction === "ltr" ? c.direction : "auto"}
                className="px-2 text-center leading-tight"
                style={{
                    fontFamily: `"${c.font}", Arial, sans-serif`,
                    fontSize: Math.max(8, c.size * scale),
                    fontWeight: 700,
                    color: c.color,
                    WebkitTextStroke: outline > 0 ? `${outline}px ${c.outlineColor}` : undefined,
                    paintOrder: "stroke fill",
                }}
            >
                {shown.map((w, i) => {
                    const spoken = c.highlightCurrentWord && i === 0;
                    const box = spoken && c.highlightStyle === "background";
                    return (
                        <span
                            key={i}
                            className={cx(box && "rounded px-1")}
                            style={{
                                color: spoken && !box ? c.highlight : undefined,
                                background: box ? c.highlightBg : undefined,
                            }}
                        >
                            {w}{" "}
                        </span>
                    );
                })}
            </div>
        </div>
    );
}

/** One still of a text card as the project's cards are drawn, at a settled moment of its entrance. */
function CardPreview({ p, text }: { p: Project; text: string }) {
    const ref = useRef<HTMLCanvasElement>(null);
    const shot: Shot = { id: "card-preview", footage: "motion-graphic", visualPrompt: text, weight: 1 };
    const spec = cardSpec(p, shot, 4000);
    const key = JSON.stringify(spec);
    useEffect(() => {
        let live = true;
        const canvas = ref.current;
        if (!canvas) return;
        const s = JSON.parse(key) as typeof spec;
        canvas.width = s.w;
        canvas.height = s.h;
        loadFaces(cardFaces(s))
            .catch(() => undefined)
            .then(() => {
                if (!live) return;
                drawCardFrame(context2d(canvas), s, s.introMs + 900, cardAssets(s));
            })
            .catch(() => undefined);
        return () => {
            live = false;
        };
    }, [key]);
    const tall = p.aspectRatio === "9:16";
    return (
        <canvas
            ref={ref}
            className="rounded-lg border border-border"
            style={{ width: tall ? 180 : 320, height: tall ? 320 : 180 }}
            data-preview="card"
            aria-label="Card preview"
        />
    );
}

/** A map style's colours on a small drawn coast. */
function MapPreview({ theme, p }: { theme: string; p: Project }) {
    const colours = cardColours(p, {});
    const s = mapSwatch(theme, colours);
    return (
        <svg viewBox="0 0 80 45" className="h-12 w-20 rounded" aria-hidden="true">
            <rect width="80" height="45" fill={s.ocean} />
            <path d="M0 10 Q20 4 34 14 T62 12 L80 18 L80 0 L0 0 Z" fill={s.land} stroke={s.border} strokeWidth="0.8" />
            <path d="M8 45 Q18 28 36 32 T70 30 L80 45 Z" fill={s.land} stroke={s.border} strokeWidth="0.8" />
            <circle cx="44" cy="34" r="3" fill={s.lit} />
        </svg>
    );
}

/**
 * The caption settings: typography, colours and animation, with a preview of one caption. `narrow` lays them out
 * for a side column: labels above their controls and the preview under the fields.
 */
export function CaptionPanel(props: { project: Project; words: string[]; narrow?: boolean }) {
    return (
        <Narrow.Provider value={props.narrow === true}>
            <CaptionFields project={props.project} words={props.words} />
        </Narrow.Provider>
    );
}

function CaptionFields({ project: p, words }: { project: Project; words: string[] }) {
    const c = p.caption;
    const narrow = useContext(Narrow);
    const labelClass = useLabelClass();
    const fontChoices = offeredFonts(useFonts().all);
    const set = (fields: Partial<Caption>) => patch({ caption: { ...p.caption, ...fields } });
    const options = fontChoices.includes(c.font) ? fontChoices : [c.font, ...fontChoices];
    return (
        <Section title="Captions" panel="captions">
            <label className="flex items-center gap-2">
                <input type="checkbox" checked={c.enabled} onChange={(e) => set({ enabled: e.target.checked })} />
                Burn captions into the video
            </label>
            <div className={narrow ? "flex flex-col gap-3" : "flex gap-6"}>
                <div className="flex flex-1 flex-col gap-3">
                    <label className="flex flex-wrap items-center gap-2">
                        <span className={labelClass}>Font</span>
                        <select
                            aria-label="Caption font"
                            value={c.font}
                            onChange={(e) => set({ font: e.target.value })}
                            className="rounded-lg border border-border bg-surface px-2 py-1"
                        >
                            {options.map((f) => (
                                <option key={f} value={f}>
                                    {f}
                                </option>
                            ))}
                        </select>
                    </label>
                    <label className="flex flex-wrap items-center gap-2">
                        <span className={labelClass}>Size</span>
                        <Range
                            aria-label="Caption size"
                            min={40}
                            max={140}
                            step={2}
                            value={captionSize(c.size)}
                            onChange={(e) => set({ size: Number(e.target.value) })}
                        />
                        <span>{c.size} px</span>
                    </label>
                    <label className="flex flex-wrap items-center gap-2">
                        <span className={labelClass}>Words at a time</span>
                        <Range
                            aria-label="Words at a time"
                            min={1}
                            max={8}
                            value={Math.min(8, Math.max(1, c.wordsPerCaption || 1))}
                            onChange={(e) => set({ wordsPerCaption: Number(e.target.value) })}
                        />
                        <span>{c.wordsPerCaption}</span>
                    </label>
                    <Choices
                        name="Position"
                        options={CAPTION_POSITIONS}
                        value={chosen(CAPTION_POSITIONS, c.position, "bottom")}
                        onChoose={(position) => set({ position })}
                    />
                    <Choices
                        name="Direction"
                        options={CAPTION_DIRECTIONS}
                        value={chosen(CAPTION_DIRECTIONS, c.direction, "auto")}
                        onChoose={(direction) => set({ direction })}
                    />
                    <Choices
                        name="Over graphics"
                        options={OVER_GRAPHICS}
                        value={chosen(OVER_GRAPHICS, c.overGraphics, "show")}
                        onChoose={(overGraphics) => set({ overGraphics })}
                    />
                </div>
                <CaptionPreview p={p} words={words} width={narrow ? narrowPreviewWidth(p) : undefined} />
            </div>
            <ColourRow name="Text colour" value={c.color} onChoose={(color) => set({ color })} />
            <ColourRow
                name="Outline colour"
                value={c.outlineColor}
                onChoose={(outlineColor) => set({ outlineColor })}
            />
            <Choices
                name="Animation"
                options={CAPTION_ANIMATIONS}
                value={chosen(CAPTION_ANIMATIONS, c.animation, "none")}
                onChoose={(animation) => set({ animation })}
            />
            <label className="flex items-center gap-2">
                <input
                    type="checkbox"
                    checked={c.highlightCurrentWord}
                    onChange={(e) => set({ highlightCurrentWord: e.target.checked })}
                />
                Pick out the spoken word
            </label>
            {c.highlightCurrentWord && (
                <Choices
                    name="Highlight by"
                    options={HIGHLIGHT_STYLES}
                    value={c.highlightStyle === "background" ? "background" : "text_color"}
                    onChoose={(highlightStyle) => set({ highlightStyle })}
                />
            )}
            <ColourRow name="Highlight colour" value={c.highlight} onChoose={(highlight) => set({ highlight })} />
            {c.highlightCurrentWord && c.highlightStyle === "background" && (
                <ColourRow
                    name="Highlight background"
                    value={c.highlightBg}
                    onChoose={(highlightBg) => set({ highlightBg })}
                />
            )}
        </Section>
    );
}

/** The motion-graphics look: card theme, type, direction, background, accent, backdrop and map style. */
export function GraphicsPanel({ project: p, text }: { project: Project; text: string }) {
    const theme = activeCardTheme(p);
    return (
        <Section title="Motion graphics" panel="graphics">
            <div className="flex gap-6">
                <div className="flex flex-1 flex-col gap-3">
                    <div className="flex flex-wrap items-center gap-2" role="group" aria-label="Theme">
                        <span className="w-36 text-muted">Theme</span>
                        {CARD_THEMES.map((t) => (
                            <button
                                key={t.id}
                                type="button"
                                aria-pressed={theme?.id === t.id}
                                data-value={t.id}
                                onClick={() => patch(withCardTheme(p, t))}
                                className={cx(
                                    "flex items-center gap-1.5 rounded-md border px-2 py-0.5",
                                    theme?.id === t.id ? "border-fg bg-surface-2" : "border-border text-muted",
                                )}
                            >
                                <span className="h-3 w-3 rounded-full" style={{ background: t.background }} />
                                <span className="h-3 w-3 rounded-full" style={{ background: t.accent }} />
                                {t.label}
                            </button>
                        ))}
                    </div>
                    <Choices
                        name="Type"
                        options={TYPE_CHOICES}
                        value={chosen(TYPE_CHOICES, p.graphicsType, "impact")}
                        onChoose={(graphicsType) => patch({ graphicsType })}
                    />
                    <Choices
                        name="Text direction"
                        options={GRAPHICS_DIRECTIONS}
                        value={chosen(GRAPHICS_DIRECTIONS, p.graphicsDirection, "auto")}
                        onChoose={(graphicsDirection) => patch({ graphicsDirection })}
                    />
                    <Choices
                        name="Backdrop"
                        options={BACKDROP_CHOICES}
                        value={chosen(BACKDROP_CHOICES, p.cardBackdrop ?? "", "")}
                        onChoose={(id) => patch({ cardBackdrop: id || undefined })}
                    />
                </div>
                <CardPreview p={p} text={text} />
            </div>
            <ColourRow
                name="Background"
                value={p.cardBackground}
                onChoose={(cardBackground) => patch({ cardBackground })}
            />
            <ColourRow
                name="Accent"
                value={String(p.caption.highlight ?? "")}
                onChoose={(highlight) => patch({ caption: { ...p.caption, highlight } })}
            />
            <div
                className="flex flex-wrap items-center gap-2"
                role="group"
                aria-label="Map style"
                data-choice="Map style"
            >
                <span className="w-36 text-muted">Map style</span>
                {MAP_THEMES.map(([id, label]) => {
                    const active = chosen(MAP_THEMES, p.mapTheme, "clean") === id;
                    return (
                        <button
                            key={id}
                            type="button"
                            aria-pressed={active}
                            data-value={id}
                            onClick={() => patch({ mapTheme: id })}
                            className={cx(
                                "flex flex-col items-center gap-1 rounded-lg border p-1.5 text-xs",
                                active ? "border-fg bg-surface-2" : "border-border text-muted",
                            )}
                        >
                            <MapPreview theme={id} p={p} />
                            {label}
                        </button>
                    );
                })}
            </div>
        </Section>
    );
}

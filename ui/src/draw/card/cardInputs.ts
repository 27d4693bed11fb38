// A card's inputs: everything a motion-graphic card's frames depend on, derived from the shot,
// the project and the spoken words. Its JSON is the key of the drawn clip, so any change of these
// inputs makes the stored clip stale.
import type { Project, Scene, Shot, WordTiming } from "../../project/document";
import { backdropId, isAnimatedBackdrop } from "../backdrops";
import { isCardIcon } from "../icons/iconLookup";
import { parseHex } from "../math/colour";
import { readFigure, readRank } from "../math/numbers";
import { captionStyle, entranceId, templateRow, TYPE_STYLES, type Entrance, type TypeStyle } from "./cardTypes";

export interface CardSpec {
    v: 5;
    template: string;
    text: string;
    items?: string[];
    icon?: string;
    emphasis?: string;
    entrance: Entrance;
    backdrop: string;
    backdropPath?: string;
    wordTimes?: number[];
    bg: string;
    accent: string;
    ink: string;
    type: TypeStyle;
    kicker?: string;
    sub?: string;
    exitAt: number;
    rtl: boolean;
    basePx: number;
    w: number;
    h: number;
    introMs: number;
    shotMs: number;
    seed: number;
    clipMs: number;
    drawVer: 2;
}

export interface CardContext {
    /** The words said during the shot, their start re-based to the shot start. */
    spoken?: { text: string; startMs: number }[];
    /** The picture behind a "footage" backdrop. */
    previousPicture?: string;
}

const DEFAULT_ACCENT = "#8b5cf6";
const WORD_STEP = 110;

const text = (v: unknown): string => (typeof v === "string" ? v.trim() : "");

/** A 6-digit hex colour ("#", "0x" or nothing before it) as "#rrggbb", else null. */
export function hexColour(value: unknown): string | null {
    const m = /^(?:#|0x)?([0-9a-f]{6})$/i.exec(text(value));
    return m ? `#${m[1]!.toLowerCase()}` : null;
}

/** 32-bit FNV-1a of a text's UTF-8 bytes. */
const utf8 = new TextEncoder();

export function fnv1a(value: string): number {
    let hash = 2166136261;
    // Plain ASCII text is its own UTF-8: hashed from its character codes without encoding it.
    let ascii = true;
    for (let i = 0; i < value.length && ascii; i++) {
        const c = value.charCodeAt(i);
        if (c < 128) hash = Math.imul(hash ^ c, 16777619) >>> 0;
        else ascii = false;
    }
    if (ascii) return hash >>> 0;
    hash = 2166136261;
    for (const byte of utf8.encode(value)) hash = Math.imul(hash ^ byte, 16777619) >>> 0;
    return hash >>> 0;
}

export function cardColours(
    project: Pick<Project, "caption" | "cardBackground">,
    shot: Pick<Shot, "graphicBg"> | Record<string, unknown>,
) {
    const accent = text(project.caption?.highlight) || DEFAULT_ACCENT;
    let bg = hexColour((shot as Record<string, unknown>).graphicBg) ?? hexColour(project.cardBackground);
    if (!bg) {
        const a = hexColour(accent);
        bg = a
            ? "#" +
              parseHex(a)
                  .map((ch, i) =>
                      Math.round([15, 17, 22][i]! + ch * 0.05)
                          .toString(16)
                          .padStart(2, "0"),
                  )
                  .join("")
            : "#0f1116";
    }
    const [r, g, b] = parseHex(bg);
    const luma = 0.299 * r + 0.587 * g + 0.114 * b;
    return { bg, accent, ink: luma > 160 ? "#111111" : "#ffffff" };
}

const RTL_CHARS = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/gu;
// The ranges include combining marks on purpose: they count as letters of their script.
// eslint-disable-next-line no-misleading-character-class
const LTR_LETTERS = /[A-Za-z\u00C0-\u024F\u0370-\u052F\u0900-\u109F\u1E00-\u1FFF\u2C00-\uD7FF]/gu;

export function isRightToLeft(value: string, direction: unknown): boolean {
    if (direction === "rtl") return true;
    if (direction === "ltr") return false;
    return (value.match(RTL_CHARS)?.length ?? 0) > (value.match(LTR_LETTERS)?.length ?? 0);
}

export const LATIN_ONLY = /^[\p{Script=Latin}\p{N}\p{P}\p{S}\s]*$/u;

export function cardTypeStyle(project: Pick<Project, "graphicsType" | "caption">, wholeText: string): TypeStyle {
    if (!LATIN_ONLY.test(wholeText)) return captionStyle(text(project.caption?.font));
    return TYPE_STYLES.find((style) => style.id === project.graphicsType) ?? TYPE_STYLES[0]!;
}

/** A word compared without case and everything but letters and digits. */
export const wordKey = (word: string): string => word.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");

/** The scene's words said from 250 ms before the shot start to its end, re-based to the shot. */
export function spokenInShot(
    words: readonly WordTiming[],
    shotStartMs: number,
    shotEndMs: number,
): { text: string; startMs: number }[] {
    return words
        .filter((w) => w.startMs >= shotStartMs - 250 && w.startMs <= shotEndMs)
        .map((w) => ({ text: w.word, startMs: Math.max(0, w.startMs - shotStartMs) }));
}

/** When each word of the card text is said, in ms from the clip start. */
export function cardWordTimes(cardText: string, spoken: readonly { text: string; startMs: number }[]): number[] {
    const words = cardText.split(/\s+/).filter(Boolean);
    const keys = spoken.map((w) => wordKey(w.text));
    let last = -1;
    const found = words.map((word) => {
        const key = wordKey(word);
        if (!key) return null;
        for (let j = last + 1; j <= last + 14 && j < keys.length; j++) {
            if (keys[j] === key) {
                last = j;
                return spoken[j]!.startMs;
            }
        }
        return null;
    });
    const hits = found.filter((t) => t !== null).length;
    if (hits < Math.max(1, words.length / 2)) return words.map((_, i) => i * WORD_STEP);
    const times: number[] = [];
    found.forEach((t, i) => {
        const prev = i > 0 ? times[i - 1]! : undefined;
        let time = t ?? (prev === undefined ? 0 : prev + WORD_STEP);
        if (prev !== undefined) time = Math.max(time, prev);
        times.push(time);
    });
    return times;
}

/** Index of each item's first word among the card's words. */
export function itemFirstWords(items: readonly string[]): number[] {
    let word = 0;
    return items.map((item) => {
        const at = word;
        word += item.split(/\s+/).filter(Boolean).length;
        return at;
    });
}

/** Where item i of a list or flow card starts, ms. */
export function itemStart(spec: Pick<CardSpec, "items" | "wordTimes" | "introMs">, i: number): number {
    const items = spec.items ?? [];
    if (spec.wordTimes) {
        return Math.max(0, (spec.wordTimes[itemFirstWords(items)[i] ?? 0] ?? 0) - 80);
    }
    return 0.2 * spec.introMs + 380 * i;
}

/** The count of a "number-label" figure, ms. */
export const countMs = (introMs: number): number => Math.min(1400, Math.max(700, introMs * 2.4));

/** When the card's text has fully arrived, ms. */
export function settledMs(
    spec: Pick<CardSpec, "template" | "text" | "items" | "wordTimes" | "introMs" | "entrance">,
): number {
    const { template, introMs } = spec;
    if ((template === "list" || template === "flow") && spec.items && spec.items.length > 0)
        return itemStart(spec, spec.items.length - 1) + 400;
    if (template === "number-label" && readFigure(spec.text)) return Math.max(introMs, countMs(introMs));
    if (template === "rank" && readRank(spec.text)) return Math.max(introMs, 650);
    if (template === "date") return Math.max(introMs, 820);
    const chars = Array.from(spec.text).length;
    switch (spec.entrance) {
        case "words":
            return (spec.wordTimes?.at(-1) ?? 0) + 240;
        case "typewriter":
            return Math.min(1800, Math.max(400, 35 * chars));
        case "scramble":
            return Math.min(1400, Math.max(500, 30 * chars));
        case "wipe":
            return 1.6 * introMs;
        default:
            return introMs;
    }
}

export function naturalMs(spec: Parameters<typeof settledMs>[0] & Pick<CardSpec, "icon" | "sub">): number {
    const { introMs } = spec;
    return Math.round(
        Math.max(settledMs(spec), spec.icon ? 0.1 * introMs + 750 : 0, spec.sub ? introMs + 150 + 560 + 3 * 90 : 0) +
            150 +
            2 * 280 +
            200,
    );
}

/** Clip length and exit start (-1 without exit) for a shot length. */
export function cardTiming(
    naturalLength: number,
    shotLength: number,
    introMs: number,
    animated: boolean,
): { clipMs: number; exitAt: number } {
    if (shotLength >= 1600 && (shotLength <= 12000 || animated)) {
        const clipMs = Math.round(shotLength);
        return { clipMs, exitAt: clipMs - 530 };
    }
    const clipMs = animated ? Math.max(shotLength, 500) : Math.min(naturalLength, Math.max(shotLength, introMs + 200));
    return { clipMs: Math.round(clipMs), exitAt: -1 };
}

function stringList(value: unknown): string[] {
    return Array.isArray(value) ? value.map(text).filter(Boolean) : [];
}

export function cardSpec(
    project: Pick<Project, "aspectRatio" | "cardBackdrop" | "cardBackground" | "graphicsType" | "caption"> & {
        graphicsDirection?: unknown;
    },
    shot: Shot,
    shotLength: number,
    context: CardContext = {},
): CardSpec {
    const f = shot as Record<string, unknown>;
    let template = templateRow(f.graphicTemplate).id;
    let items: string[] | undefined;
    if (template === "list" || template === "flow") {
        items = stringList(f.graphicItems).slice(0, 4);
        if (items.length < 2) {
            template = "statement";
            items = undefined;
        }
    }
    const cardText = items ? items.join(" ") : text(f.graphicText) || text(shot.visualPrompt);
    const icon = text(f.graphicIcon);
    const emphasis = text(f.graphicEmphasis);
    const entrance = entranceId(f.graphicEntrance);
    const backdrop = backdropId(text(f.graphicBackdrop) || text(project.cardBackdrop) || "plain");
    const kicker = text(f.graphicKicker);
    const sub = text(f.graphicSub);
    const [w, h] = project.aspectRatio === "9:16" ? [1080, 1920] : [1920, 1080];
    const introMs = Math.round(Math.min(500, shotLength / 3));
    const animated = isAnimatedBackdrop(backdrop);
    const wordTimes = entrance === "words" ? cardWordTimes(cardText, context.spoken ?? []) : undefined;
    const base = {
        template,
        text: cardText,
        items,
        icon: icon && templateRow(template).iconAllowed && isCardIcon(icon) ? icon : undefined,
        sub: sub || undefined,
        entrance,
        wordTimes,
        introMs,
    };
    const timing = cardTiming(naturalMs(base), shotLength, introMs, animated);
    const spec: CardSpec = {
        v: 5,
        template,
        text: cardText,
        items,
        icon: base.icon,
        emphasis: emphasis || undefined,
        entrance,
        backdrop,
        backdropPath: backdrop === "footage" ? context.previousPicture : undefined,
        wordTimes,
        ...cardColours(project, shot),
        type: cardTypeStyle(project, [cardText, kicker, sub].join(" ")),
        kicker: kicker || undefined,
        sub: base.sub,
        exitAt: timing.exitAt,
        rtl: isRightToLeft([cardText, kicker, sub].join(" "), project.graphicsDirection ?? "auto"),
        basePx: project.caption?.size ?? 0,
        w,
        h,
        introMs,
        shotMs: animated ? Math.round(shotLength) : 0,
        seed: fnv1a(shot.id),
        clipMs: timing.clipMs,
        drawVer: 2,
    };
    // Absent fields are left out of the object, as they are of its JSON.
    for (const key of Object.keys(spec) as (keyof CardSpec)[]) if (spec[key] === undefined) delete spec[key];
    return spec;
}

/** The clip key: the card inputs as JSON, absent fields left out. */
export const cardKey = (spec: CardSpec): string => JSON.stringify(spec);

/**
 * The picture behind a "footage" backdrop: the nearest earlier image shot of the scene that is not a
 * card, else the last such shot of the previous scene.
 */
export function previousPicture(scenes: readonly Scene[], sceneIndex: number, shotIndex: number): string | undefined {
    const pictureOf = (shot: Shot) =>
        shot.footage !== "motion-graphic" && shot.visual?.kind === "image" ? shot.visual.path : undefined;
    const shots = scenes[sceneIndex]?.shots ?? [];
    for (let i = shotIndex - 1; i >= 0; i--) {
        const path = pictureOf(shots[i]!);
        if (path) return path;
    }
    const before = scenes[sceneIndex - 1]?.shots ?? [];
    for (let i = before.length - 1; i >= 0; i--) {
        const path = pictureOf(before[i]!);
        if (path) return path;
    }
    return undefined;
}

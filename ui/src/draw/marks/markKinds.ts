// Words and marks over a still picture: the mark record, the kinds with their labels and draw times, the stick
// figure's actions and the marks setting.

import type { DrawnClip } from "../../project/document";

export type MarkKind =
    | "word"
    | "circle"
    | "underline"
    | "arrow"
    | "highlight"
    | "cross"
    | "tick"
    | "callout"
    | "counter"
    | "icons"
    | "stamp"
    | "figure"
    | "route";

/** One entry of a shot's `marks`. */
export interface Mark {
    id: string;
    kind: MarkKind;
    /** Index of the spoken word in the scene's narration. */
    word?: number;
    /** Label of the found thing it marks. */
    thing?: string;
    text?: string;
    sub?: string;
    /** A key word shown line by line. */
    lines?: { text: string; word: number }[];
    icon?: string;
    count?: number;
    action?: string;
    who?: string;
    small?: boolean;
    /** The vehicle prop of a route. */
    object?: string;
    /** Label of the thing a route sets off from. */
    from?: string;
    /** Fractions of the frame. */
    at?: [number, number];
    size?: number;
    clip?: DrawnClip;
}

export interface MarkKindRow {
    kind: MarkKind;
    label: string;
    onThing: boolean;
    drawMs: number;
    /** It moves for as long as it shows (its clip lasts the shown time). */
    moves?: boolean;
}

export const MARK_KINDS: readonly MarkKindRow[] = [
    { kind: "word", label: "Key word", onThing: false, drawMs: 400 },
    { kind: "circle", label: "Circle", onThing: true, drawMs: 600 },
    { kind: "underline", label: "Underline", onThing: true, drawMs: 450 },
    { kind: "arrow", label: "Arrow", onThing: true, drawMs: 650 },
    { kind: "highlight", label: "Highlighter", onThing: true, drawMs: 500 },
    { kind: "cross", label: "Cross", onThing: true, drawMs: 520 },
    { kind: "tick", label: "Tick", onThing: true, drawMs: 450 },
    { kind: "callout", label: "Callout", onThing: true, drawMs: 1700 },
    { kind: "counter", label: "Counter", onThing: false, drawMs: 1000 },
    { kind: "icons", label: "Icon row", onThing: false, drawMs: 600 },
    { kind: "stamp", label: "Stamp", onThing: false, drawMs: 360 },
    { kind: "figure", label: "Stick figure", onThing: true, drawMs: 900, moves: true },
    { kind: "route", label: "Route", onThing: true, drawMs: 2300, moves: true },
];

export const FIGURE_ACTIONS: readonly { id: string; label: string; drawMs: number }[] = [
    { id: "point", label: "Points at it", drawMs: 900 },
    { id: "walk", label: "Walks in to it", drawMs: 1700 },
    { id: "run", label: "Runs away from it", drawMs: 1700 },
    { id: "wave", label: "Waves", drawMs: 900 },
    { id: "celebrate", label: "Celebrates", drawMs: 900 },
    { id: "jump", label: "Jumps", drawMs: 900 },
    { id: "fall", label: "Falls over", drawMs: 1300 },
];

export interface MarksSetting {
    id: "off" | "fewer" | "normal" | "more";
    note: string;
    /** Gap between marks, between stick figures or routes, and marks on one shot. */
    gapMs: number;
    figureGapMs: number;
    perShot: number;
}

export const MARKS_SETTINGS: readonly MarksSetting[] = [
    { id: "off", note: "No words or marks are added for you.", gapMs: Infinity, figureGapMs: Infinity, perShot: 0 },
    { id: "fewer", note: "About one every 14 seconds.", gapMs: 14000, figureGapMs: 60000, perShot: 1 },
    {
        id: "normal",
        note: "About one every 7 seconds, like the editor sample.",
        gapMs: 7000,
        figureGapMs: 30000,
        perShot: 1,
    },
    {
        id: "more",
        note: "About one every 3 seconds; up to two on a long shot, and more words pop on.",
        gapMs: 3000,
        figureGapMs: 15000,
        perShot: 2,
    },
];

/** The project's marks setting; "normal" when unset or unknown. */
export function marksSetting(value: unknown): MarksSetting {
    return MARKS_SETTINGS.find((s) => s.id === value) ?? MARKS_SETTINGS[2]!;
}

export function markKind(kind: unknown): MarkKindRow | undefined {
    return MARK_KINDS.find((k) => k.kind === kind);
}

export const isOnThing = (kind: unknown): boolean => markKind(kind)?.onThing === true;
export const FREE_KINDS: readonly MarkKind[] = ["word", "counter", "icons", "stamp"];

/** Icons in a row: 1 to 20. */
export const iconCount = (count: unknown): number =>
    Math.max(1, Math.min(20, typeof count === "number" && Number.isFinite(count) ? Math.round(count) : 1));

/** The step between icons popping in. */
export const iconStep = (count: number): number => (count > 1 ? Math.min(90, 800 / (count - 1)) : 0);

/**
 * How long a mark takes to draw; a key word of several lines from its first line's word to its last line's word
 * + 400 (the words' starts given by `wordAt`).
 */
export function drawTime(
    mark: Pick<Mark, "kind" | "action" | "count" | "lines">,
    wordAt?: (w: number) => number,
): number {
    if (mark.kind === "figure") return FIGURE_ACTIONS.find((a) => a.id === (mark.action ?? "point"))?.drawMs ?? 900;
    if (mark.kind === "icons") {
        const n = iconCount(mark.count);
        return 300 + iconStep(n) * (n - 1) + 250;
    }
    const lines = mark.lines ?? [];
    if (mark.kind === "word" && lines.length > 1 && wordAt)
        return wordAt(lines[lines.length - 1]!.word) - wordAt(lines[0]!.word) + 400;
    return markKind(mark.kind)?.drawMs ?? 400;
}

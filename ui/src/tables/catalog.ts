// Smaller fixed tables: frames, caption fonts and colour swatches, card colour themes, card,
// footage and treatment kinds, when captions hide under graphics, and the callout arrow positions.

export interface Choice {
    id: string;
    label: string;
    hint?: string;
}

export interface Frame extends Choice {
    width: number;
    height: number;
}

export const FRAMES: Frame[] = [
    { id: "16:9", label: "16:9 Horizontal", hint: "YouTube / landscape", width: 1920, height: 1080 },
    { id: "9:16", label: "9:16 Vertical", hint: "Shorts / Reels / TikTok", width: 1080, height: 1920 },
];

export function frameSize(aspectRatio: string): { width: number; height: number } {
    const f = FRAMES.find((x) => x.id === aspectRatio) ?? FRAMES[0]!;
    return { width: f.width, height: f.height };
}

export const CAPTION_FONTS = [
    "Arial Black",
    "Impact",
    "Arial",
    "Verdana",
    "Trebuchet MS",
    "Georgia",
    "Tahoma",
    "Segoe UI",
    "Microsoft YaHei",
    "Yu Gothic",
    "Malgun Gothic",
    "Nirmala UI",
    "Leelawadee UI",
    "Myanmar Text",
    "Sylfaen",
    "Ebrima",
];

/** The caption fonts offered: the fixed list, then the installed fonts not already in it. */
export function offeredFonts(installed: readonly { family: string }[] = []): string[] {
    const out = [...CAPTION_FONTS];
    for (const f of installed) if (!out.includes(f.family)) out.push(f.family);
    return out;
}

export const SWATCHES = [
    "#FFFFFF",
    "#000000",
    "#FFE44D",
    "#FFC800",
    "#FF9F1C",
    "#F97316",
    "#FF5C7C",
    "#FF2D55",
    "#E11D48",
    "#EC4899",
    "#7C5CFF",
    "#A855F7",
    "#6366F1",
    "#38BDF8",
    "#0EA5E9",
    "#22D3EE",
    "#4ADE80",
    "#22C55E",
    "#10B981",
    "#84CC16",
    "#14B8A6",
    "#94A3B8",
];

export interface CardTheme {
    id: string;
    label: string;
    background: string;
    accent: string;
}

export const CARD_THEMES: CardTheme[] = [
    { id: "midnight", label: "Midnight", background: "#101018", accent: "#FFE44D" },
    { id: "violet", label: "Violet", background: "#150F2E", accent: "#A855F7" },
    { id: "deep-sea", label: "Deep sea", background: "#0A1A24", accent: "#22D3EE" },
    { id: "forest", label: "Forest", background: "#0D1A12", accent: "#4ADE80" },
    { id: "ember", label: "Ember", background: "#1C0F0A", accent: "#FF9F1C" },
    { id: "paper", label: "Paper", background: "#F4F1EA", accent: "#E11D48" },
];

export const CARD_KINDS = [
    "statement",
    "stat",
    "quote",
    "underline-title",
    "two-tone",
    "boxed",
    "framed",
    "rise",
    "slide",
    "drop",
    "icon-title",
    "number-label",
    "list",
    "rank",
    "flow",
    "date",
];

/** A card kind as drawn: unknown kinds fall back to "statement". */
export function cardKind(kind: string | undefined): string {
    return kind !== undefined && CARD_KINDS.includes(kind) ? kind : "statement";
}

export const DATA_FOOTAGE = ["chart", "map", "timeline", "figures"];
export const GRAPHIC_KINDS = ["motion-graphic", ...DATA_FOOTAGE];

/** Photo treatments that always carry their words on screen. */
export const WORDED_TREATMENTS = [
    "headline",
    "chapter",
    "place-stamp",
    "point-label",
    "lower-third",
    "pull-quote",
    "split-panel",
    "big-stat",
    "boxed-words",
];

export interface CaptionShot {
    footage?: string;
    visual?: unknown;
    photoTreatment?: Record<string, unknown>;
}

const blankText = (v: unknown) => typeof v !== "string" || v.trim() === "";

/** The photo treatment of a shot when it is on and has a picture to treat. */
export function activeTreatment(shot: CaptionShot): Record<string, unknown> | undefined {
    const t = shot.photoTreatment;
    return t !== undefined && t.off !== true && shot.visual !== undefined ? t : undefined;
}

/**
 * Whether a shot's burned-in captions are dropped under its graphics for the caption setting `overGraphics`:
 * never when it is unset or "show"; over cards and over treatments that carry their words on screen (and show
 * some); with "graphics" also over data footage and any other treatment that shows words.
 */
export function captionsHidden(shot: CaptionShot, overGraphics: string | undefined): boolean {
    if (overGraphics === undefined || overGraphics === "" || overGraphics === "show") return false;
    if (shot.footage === "motion-graphic") return true;
    const t = activeTreatment(shot);
    const worded = t !== undefined && (!blankText(t.text) || !blankText(t.kicker) || !blankText(t.sub));
    if (worded && typeof t!.kind === "string" && WORDED_TREATMENTS.includes(t!.kind)) return true;
    if (overGraphics !== "graphics") return false;
    return (shot.footage !== undefined && DATA_FOOTAGE.includes(shot.footage)) || worded;
}

export const ARROW_POSITIONS = [
    "top-left",
    "top",
    "top-right",
    "left",
    "center",
    "right",
    "bottom-left",
    "bottom",
    "bottom-right",
];

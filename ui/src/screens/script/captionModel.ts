// The choices of the caption settings (typography, colours, animation) and of the motion-graphics look (card theme,
// type, direction, background, accent, backdrop, map style), and what each choice writes into the project.

import type { CaptionSettings, Project } from "../../project/document";
import { BACKDROPS } from "../../draw/backdrops";
import { TYPE_STYLES } from "../../draw/card/cardTypes";
import { mix } from "../../draw/math/colour";
import { CARD_THEMES, type CardTheme } from "../../tables/catalog";

export type Option = readonly [id: string, label: string];

export const CAPTION_POSITIONS: Option[] = [
    ["top", "Top"],
    ["center", "Center"],
    ["bottom", "Bottom"],
];

export const CAPTION_DIRECTIONS: Option[] = [
    ["auto", "Auto"],
    ["ltr", "Left to right"],
    ["rtl", "Right to left"],
];

/** What happens to captions over graphics: never hidden, hidden over worded cards and treatments, or over all. */
export const OVER_GRAPHICS: Option[] = [
    ["show", "Show"],
    ["cards", "Skip text"],
    ["graphics", "Skip all"],
];

export const CAPTION_ANIMATIONS: Option[] = [
    ["none", "None"],
    ["pop", "Pop"],
    ["ghost", "Ghost"],
    ["slide_up", "Slide up"],
    ["karaoke", "Karaoke"],
];

/** How the spoken word is picked out; the renderer draws a box only for exactly "background". */
export const HIGHLIGHT_STYLES: Option[] = [
    ["text_color", "Colour"],
    ["background", "Background"],
];

export const GRAPHICS_DIRECTIONS = CAPTION_DIRECTIONS;

export const TYPE_CHOICES: Option[] = TYPE_STYLES.map((t) => [t.id, t.label] as const);

/** A backdrop for every card, or none so that each card keeps the backdrop the director planned. */
export const BACKDROP_CHOICES: Option[] = [
    ["", "Director picks"],
    ...BACKDROPS.map((id) => [id, id[0]!.toUpperCase() + id.slice(1)] as const),
];

export const MAP_THEMES: Option[] = [
    ["clean", "Clean"],
    ["dark", "Dark neon"],
    ["vintage", "Vintage atlas"],
    ["blueprint", "Blueprint"],
    ["relief", "Relief"],
];

/** The option a stored value shows as: the value itself when known, else the given fallback. */
export function chosen(options: readonly Option[], value: unknown, fallback: string): string {
    return options.some(([id]) => id === value) ? (value as string) : fallback;
}

/** The caption size the slider may take: 40–140 px in steps of 2. */
export function captionSize(value: number): number {
    const v = Number.isFinite(value) ? value : 80;
    return Math.min(140, Math.max(40, Math.round(v / 2) * 2));
}

/** The card theme whose background and accent the project has, when one has both. */
export function activeCardTheme(p: Pick<Project, "cardBackground" | "caption">): CardTheme | undefined {
    const bg = (p.cardBackground ?? "").toUpperCase();
    const accent = String(p.caption.highlight ?? "").toUpperCase();
    return CARD_THEMES.find((t) => t.background === bg && t.accent === accent);
}

/** Choosing a card theme sets the card background and the accent, which is also the captions' highlight. */
export function withCardTheme(
    p: Pick<Project, "caption">,
    theme: CardTheme,
): { cardBackground: string; caption: CaptionSettings } {
    return { cardBackground: theme.background, caption: { ...p.caption, highlight: theme.accent } };
}

export interface MapSwatch {
    bg: string;
    ocean: string;
    land: string;
    border: string;
    lit: string;
}

/** The main colours a map takes in a style, for the style's preview, from the cards' background, ink and accent. */
export function mapSwatch(theme: string, card: { bg: string; ink: string; accent: string }): MapSwatch {
    const { bg, ink, accent } = card;
    switch (theme) {
        case "dark": {
            const dark = mix(bg, "#000000", 0.8);
            return {
                bg: dark,
                ocean: mix(dark, accent, 0.05),
                land: mix(dark, "#ffffff", 0.06),
                border: accent,
                lit: accent,
            };
        }
        case "vintage": {
            const lit = mix(accent, "#8c2f16", 0.5);
            return { bg: "#f1e4c3", ocean: "#c2c8b0", land: "#ead8ae", border: "#9c7b52", lit };
        }
        case "relief":
            return { bg, ocean: "#79a8cd", land: "#9cb59f", border: "#3a3127", lit: accent };
        case "blueprint":
            return {
                bg: "#0f3c6b",
                ocean: "#154a80",
                land: "#1c578f",
                border: "#ffffff",
                lit: mix("#1c578f", "#ffffff", 0.5),
            };
        default:
            return { bg, ocean: mix(bg, ink, 0.05), land: mix(bg, ink, 0.14), border: mix(bg, ink, 0.3), lit: accent };
    }
}

// The colours every drawn graphic paints with (cards, charts, maps, timelines, figure scenes): the
// card colours of the project and shot, two softer shades of the ink for labels and rules, and the
// project's map theme.
import type { Project } from "../../project/document";
import type { Palette } from "../backdrops";
import { mix } from "../math/colour";
import { cardColours } from "./cardInputs";

export const MAP_THEME_IDS = ["clean", "dark", "vintage", "blueprint", "relief"] as const;
export type MapThemeId = (typeof MAP_THEME_IDS)[number];

/** A known map theme id; anything else reads as "clean". */
export function mapThemeId(value: unknown): MapThemeId {
    return (MAP_THEME_IDS as readonly unknown[]).includes(value) ? (value as MapThemeId) : "clean";
}

/**
 * The palette of given background, accent and ink: muted and faint are the ink mixed 45 % and 86 %
 * of the way to the background. A map theme that changes the ink or background builds its palette
 * anew through here, so the shades follow.
 */
export function paletteOf(colours: { bg: string; accent: string; ink: string }, mapTheme: unknown): Palette {
    const { bg, accent, ink } = colours;
    return { bg, accent, ink, muted: mix(ink, bg, 0.45), faint: mix(ink, bg, 0.86), mapTheme: mapThemeId(mapTheme) };
}

/** The palette of a drawn graphic of a shot, with the shot's own background when it has one. */
export function graphicPalette(
    project: Pick<Project, "caption" | "cardBackground" | "mapTheme">,
    shot: Parameters<typeof cardColours>[1] = {},
): Palette {
    return paletteOf(cardColours(project, shot), project.mapTheme);
}

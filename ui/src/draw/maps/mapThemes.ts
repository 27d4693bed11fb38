// The five looks of a map: the colours of its sea, land, borders, highlights and dimming, and the
// touches that go with them (graticule, grain, stars, glow, faces, relief imagery).
import type { Palette } from "../backdrops";
import { paletteOf } from "../card/palette";
import { mix, withAlpha } from "../math/colour";
import { HEADING_FACE } from "../titles";

export interface MapTheme {
    id: string;
    palette: Palette;
    ocean: string;
    deep: string;
    land: string;
    border: string;
    lit: string;
    night: string;
    borderWidth: number;
    graticule: boolean;
    grain: boolean;
    stars: boolean;
    glow: number;
    spot: number;
    labelFace: string;
    titleFace: string;
    vignette: string;
    relief: boolean;
}

const BLACK = "#000000";
const WHITE = "#ffffff";
const SERIF = 'Amiri, Georgia, "Times New Roman", serif';

type Look = Omit<MapTheme, "id" | "palette">;

function base(palette: Palette): Look {
    const { bg, ink, accent } = palette;
    return {
        ocean: mix(bg, ink, 0.05),
        deep: mix(bg, BLACK, 0.35),
        land: mix(bg, ink, 0.14),
        border: mix(bg, ink, 0.3),
        lit: accent,
        night: mix(bg, BLACK, 0.55),
        borderWidth: 1.4,
        graticule: false,
        grain: false,
        stars: true,
        glow: 1,
        spot: 0.5,
        labelFace: "Inter, sans-serif",
        titleFace: HEADING_FACE,
        vignette: BLACK,
        relief: false,
    };
}

/** The theme of a map: its own theme when it names one, else the palette's; anything else is "clean". */
export function mapTheme(palette: Palette, own?: string): MapTheme {
    const id = own ?? palette.mapTheme;
    const themed = (colours: { bg: string; ink: string; accent: string }) => paletteOf(colours, palette.mapTheme);
    switch (id) {
        case "dark": {
            const p = themed({ bg: mix(palette.bg, BLACK, 0.8), ink: "#eef2f8", accent: palette.accent });
            return {
                ...base(p),
                id,
                palette: p,
                ocean: mix(p.bg, p.accent, 0.05),
                deep: BLACK,
                land: mix(p.bg, WHITE, 0.06),
                border: withAlpha(p.accent, 0.4),
                night: BLACK,
                borderWidth: 1.6,
                glow: 1.8,
            };
        }
        case "vintage": {
            const p = themed({ bg: "#f1e4c3", ink: "#3b2a17", accent: mix(palette.accent, "#8c2f16", 0.5) });
            return {
                ...base(p),
                id,
                palette: p,
                ocean: "#c2c8b0",
                deep: "#c2c8b0",
                land: "#ead8ae",
                border: "#9c7b52",
                night: "#4a3620",
                grain: true,
                stars: false,
                glow: 0.5,
                spot: 0.28,
                labelFace: SERIF,
                titleFace: SERIF,
                vignette: "#4a2e10",
            };
        }
        case "relief":
            return {
                ...base(palette),
                id,
                palette,
                ocean: "#79a8cd",
                deep: "#6b9cc4",
                land: "#9cb59f",
                border: withAlpha("#3a3127", 0.55),
                night: "#14212c",
                borderWidth: 1.2,
                glow: 0.8,
                spot: 0.38,
                vignette: "#0b1824",
                relief: true,
            };
        case "blueprint": {
            const p = themed({ bg: "#0f3c6b", ink: WHITE, accent: palette.accent });
            return {
                ...base(p),
                id,
                palette: p,
                ocean: "#154a80",
                deep: "#0a2a4d",
                land: "#1c578f",
                border: withAlpha(WHITE, 0.6),
                lit: mix("#1c578f", WHITE, 0.5),
                night: "#06203d",
                borderWidth: 1.6,
                graticule: true,
                stars: false,
                glow: 0.6,
            };
        }
        default:
            return { ...base(palette), id: "clean", palette };
    }
}

/** The faces a map of this theme paints with, to load before its first frame. */
export function mapFaces(theme: MapTheme): { family: string; weight: number }[] {
    const faces = [
        { family: "Space Grotesk Variable", weight: 700 },
        { family: "Inter", weight: 500 },
        { family: "Inter", weight: 600 },
    ];
    if (theme.labelFace === SERIF) faces.push({ family: "Amiri", weight: 600 }, { family: "Amiri", weight: 700 });
    return faces;
}

// Atmospheres laid over still pictures: the kinds with their flags and loop lengths, the placement settings with
// their score thresholds and rests, and the strengths with their opacities.

export type AtmosStrength = "light" | "medium" | "heavy";

export interface AtmosKind {
    kind: string;
    label: string;
    hint: string;
    /** Belongs only to outdoor pictures. */
    outdoor: boolean;
    /** A light effect: kept out of night pictures. */
    light: boolean;
    /** Tested against the picture: with a picture text, the picture must show some sign of it. */
    picture: boolean;
    /** Weather: spread through a scene and never rested. */
    weather: boolean;
    /** Needs open sky over the picture. */
    sky: boolean;
    /** The strongest strength the kind is drawn at. */
    most: AtmosStrength;
    loopMs: number;
    /** The clip is drawn at half the frame size. */
    half: boolean;
}

const row = (
    kind: string,
    label: string,
    hint: string,
    flags: string,
    most: AtmosStrength,
    loopMs: number,
    half: boolean,
): AtmosKind => ({
    kind,
    label,
    hint,
    outdoor: flags.includes("o"),
    light: flags.includes("l"),
    picture: flags.includes("p"),
    weather: flags.includes("w"),
    sky: flags.includes("s"),
    most,
    loopMs,
    half,
});

// flags: o outdoor only, l light effect, p tested against the picture, w weather, s needs sky
export const ATMOS_KINDS: readonly AtmosKind[] = [
    row("rain", "Rain", "Slanted rain at three depths under a grey veil", "opw", "heavy", 3000, false),
    row("snow", "Snow", "Snow falling and swaying, the nearest flakes soft", "opw", "heavy", 12000, false),
    row("fog", "Fog", "Mist drifting low over the ground", "opw", "heavy", 16000, true),
    row("smoke", "Smoke", "Grey smoke rising from below", "pw", "heavy", 12000, true),
    row("embers", "Embers", "Glowing sparks rising on the heat", "p", "heavy", 8000, false),
    row("dust", "Dust in the light", "Specks drifting and catching the light", "l", "medium", 12000, false),
    row("rays", "Light rays", "Soft shafts of light from a top corner", "l", "medium", 14000, true),
    row("flare", "Sun flare", "A glow and lens flare from the sun", "olp", "medium", 12000, true),
    row("birds", "Birds", "A flock crossing the sky", "olps", "heavy", 16000, false),
    row("leaves", "Falling leaves", "Autumn leaves tumbling down", "op", "medium", 12000, false),
    row("sparkles", "Sparkles", "Gold and white glints twinkling", "p", "medium", 8000, false),
];

export function atmosKind(kind: unknown): AtmosKind | undefined {
    return ATMOS_KINDS.find((k) => k.kind === kind);
}

export interface AtmosSetting {
    id: "off" | "fewer" | "normal" | "more";
    label: string;
    text: string;
    /** The lowest score that places an atmosphere. */
    threshold: number;
    /** Time between two uses of a kind that is not weather, from the end of its last shot. */
    restMs: number;
}

export const ATMOS_SETTINGS: readonly AtmosSetting[] = [
    { id: "off", label: "Off", text: "No rain, fog, light or the like on pictures.", threshold: Infinity, restMs: 0 },
    {
        id: "fewer",
        label: "Fewer",
        text: "Only where the line and the picture both clearly call for it.",
        threshold: 2.2,
        restMs: 45000,
    },
    {
        id: "normal",
        label: "Normal",
        text: "Where the words or the picture call for it, and on the scene's other shots for weather.",
        threshold: 1.3,
        restMs: 22000,
    },
    { id: "more", label: "More", text: "Also where the mood only suggests it.", threshold: 0.75, restMs: 9000 },
];

/** The project's setting; "normal" when unset or unknown. */
export function atmosSetting(id: unknown): AtmosSetting {
    return ATMOS_SETTINGS.find((s) => s.id === id) ?? ATMOS_SETTINGS[2]!;
}

export const ATMOS_STRENGTHS: readonly { id: AtmosStrength; label: string; opacity: number }[] = [
    { id: "light", label: "Light", opacity: 0.5 },
    { id: "medium", label: "Medium", opacity: 0.75 },
    { id: "heavy", label: "Heavy", opacity: 1 },
];

/** The opacity an atmosphere is laid over its picture with; 0.75 for an unknown strength. */
export function strengthOpacity(strength: unknown): number {
    return ATMOS_STRENGTHS.find((s) => s.id === strength)?.opacity ?? 0.75;
}

/** Position of a strength from light (0) to heavy (2); -1 when unknown. */
export const strengthRank = (strength: unknown): number => ATMOS_STRENGTHS.findIndex((s) => s.id === strength);

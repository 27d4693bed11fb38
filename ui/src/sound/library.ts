// The built-in sound library (written with its files by tools/sounds/make.mjs; the native side gives the folder
// through sfx_library_dir), the style categories offered to the user, and how transitions, sounds and light
// effects match one another.

import table from "./library.json";

export interface LibrarySound {
    id: string;
    category: string;
    label: string;
    /** A WAV file name inside the library folder. */
    file: string;
    durationMs: number;
    /** Where the sound is loudest. */
    peakMs: number;
    source: string;
    license: string;
    /** Ambience beds loop. */
    loop?: boolean;
}

export const SOUND_LIBRARY: readonly LibrarySound[] = table as LibrarySound[];

/** The categories a user can choose as the sound style, in the order offered. */
export const SFX_STYLES: readonly { value: string; label: string }[] = [
    { value: "whoosh", label: "Whoosh" },
    { value: "swoosh", label: "Swoosh" },
    { value: "swish", label: "Soft swish" },
    { value: "riser", label: "Riser / reverse" },
    { value: "buildup", label: "Dramatic buildup" },
    { value: "impact", label: "Impact hit" },
    { value: "boom", label: "Cinematic boom" },
    { value: "shutter", label: "Camera" },
    { value: "thump", label: "Soft thump" },
    { value: "ui", label: "UI / pop" },
    { value: "paper", label: "Paper swipe" },
];

const TRANSITION_CATEGORIES: Record<string, readonly string[]> = {
    slide: ["whoosh", "swoosh"],
    "slide-right": ["whoosh", "swoosh"],
    rise: ["riser"],
    zoom: ["impact"],
    fade: ["swish"],
    none: ["shutter", "thump"],
    dissolve: [],
    whip: ["swoosh", "whoosh"],
    "whip-right": ["swoosh", "whoosh"],
    "zoom-through": ["whoosh"],
    slice: ["swish"],
    scribble: ["paper"],
    marker: ["paper"],
    ink: ["paper"],
};

/** The sound categories of a transition kind in the "auto" style; a kind not listed sounds like a fade. */
export function categoriesForTransition(kind: string): readonly string[] {
    return TRANSITION_CATEGORIES[kind] ?? TRANSITION_CATEGORIES.fade!;
}

export const LIGHT_KINDS: readonly { value: string; label: string }[] = [
    { value: "leak", label: "Light leak" },
    { value: "flash", label: "Flash" },
    { value: "bloom", label: "Bloom glow" },
    { value: "glitch", label: "RGB glitch" },
];

const LIGHT_FOR_CATEGORY: Record<string, string> = {
    whoosh: "leak",
    swoosh: "leak",
    swish: "leak",
    pencil: "leak",
    paper: "leak",
    ambience: "leak",
    riser: "bloom",
    buildup: "bloom",
    impact: "flash",
    boom: "flash",
    shutter: "flash",
    thump: "flash",
    ui: "glitch",
};

/** The light effect that goes with a sound category in the "auto" style. */
export function lightForCategory(category: string | undefined): string | undefined {
    return category === undefined ? undefined : LIGHT_FOR_CATEGORY[category];
}

/** The least time between two automatic cue peaks per density, and the words the panel shows for it. */
export const DENSITIES: readonly { value: string; label: string; spacingMs: number; text: string }[] = [
    { value: "subtle", label: "Subtle", spacingMs: 2500, text: "at least 2.5s apart" },
    { value: "balanced", label: "Balanced", spacingMs: 1200, text: "at least 1.2s apart" },
    { value: "punchy", label: "Punchy", spacingMs: 700, text: "as close as 0.7s" },
];

export function densitySpacingMs(density: string | undefined): number {
    return (DENSITIES.find((d) => d.value === density) ?? DENSITIES[1]!).spacingMs;
}

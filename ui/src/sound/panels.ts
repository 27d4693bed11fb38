// What the "Sound effects on cuts", "Light effects on cuts" and "Punch on cuts" panels show and do, apart from
// drawing them: the style choices and their lines, the sound "Hear" plays next, and the punch switch.

import { LIGHT_KINDS, SFX_STYLES, type LibrarySound } from "./library";

export const SFX_AUTO_LABEL = "Auto — match each transition";
export const SFX_AUTO_TEXT =
    "Whooshes on slides, risers on rises, hits on zooms, soft swishes on fades, shutters on hard cuts.";

/** The sound style choices: auto first, then every category. */
export const SFX_STYLE_OPTIONS: readonly { value: string; label: string }[] = [
    { value: "auto", label: SFX_AUTO_LABEL },
    ...SFX_STYLES,
];

/** The sounds "Hear" rotates through for a style: the category's, or for auto every offered category's. */
export function styleSounds(style: string, library: readonly LibrarySound[]): LibrarySound[] {
    const offered = new Set(SFX_STYLES.map((s) => s.value));
    return library.filter((s) => (style === "auto" ? offered.has(s.category) : s.category === style));
}

/** The line under the style choice. */
export function sfxStyleText(style: string, library: readonly LibrarySound[]): string {
    if (style === "auto") return SFX_AUTO_TEXT;
    return `${styleSounds(style, library).length} sounds, varied from cut to cut.`;
}

/** The sound "Hear" plays at its `turn`-th press, or undefined when the style has none. */
export function soundToHear(style: string, turn: number, library: readonly LibrarySound[]): LibrarySound | undefined {
    const sounds = styleSounds(style, library);
    return sounds.length > 0 ? sounds[turn % sounds.length] : undefined;
}

/** "Hear" never plays quieter than 15 %, so a low effects volume can still be judged. */
export function hearVolume(volume: number): number {
    return Math.min(1, Math.max(0.15, Number.isFinite(volume) ? volume : 0));
}

/** The light style choices; auto follows the cut's sound when sound effects are on. */
export function lightStyleOptions(soundsOn: boolean): { value: string; label: string }[] {
    return [
        { value: "auto", label: soundsOn ? "Auto — match each cut's sound" : "Auto — match each transition" },
        ...LIGHT_KINDS,
    ];
}

export function lightStyleText(style: string): string {
    return style === "auto"
        ? "Light leaks on whooshes, a glow on risers, flashes on hits and shutters."
        : "The same effect on every cut that gets one.";
}

/** The punch switch: off is 0, switching on sets 0.5; the strength runs 5–100 % in steps of 5. */
export function punchAfterSwitch(on: boolean): number {
    return on ? 0.5 : 0;
}

export function punchFromPercent(percent: number): number {
    const stepped = Math.round(Math.min(100, Math.max(5, percent)) / 5) * 5;
    return stepped / 100;
}

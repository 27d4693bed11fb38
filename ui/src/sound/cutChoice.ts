// A cut's own sound and light in the cut inspector: which mode it is in, what a mode or a pick writes on the shot,
// and the notes under each choice.

import type { Shot } from "../project/document";
import { isOverlapTransition, transitionOf } from "../tables/transitions";
import type { Cut } from "../timeline/captionsAndCuts";
import type { SoundCueRecord } from "./cues";
import type { LightRecord } from "./light";
import { categoriesForTransition, LIGHT_KINDS, SFX_STYLES, type LibrarySound } from "./library";

export type CutMode = "auto" | "choose" | "off";

const blank = (v: unknown): boolean => typeof v !== "string" || v.trim() === "";

export function sfxMode(shot: Pick<Shot, "sfx" | "sfxSound">): CutMode {
    if (shot.sfx === "none") return "off";
    return blank(shot.sfx) && blank(shot.sfxSound) ? "auto" : "choose";
}

/**
 * What choosing a sound mode writes on the shot: off sets "none", auto clears both fields, choose picks the sound
 * playing now, else the first of the transition's categories.
 */
export function sfxModePatch(
    mode: CutMode,
    cut: Pick<Cut, "kind">,
    playing: Pick<SoundCueRecord, "sound"> | undefined,
    library: readonly LibrarySound[],
): Pick<Shot, "sfx" | "sfxSound"> {
    if (mode === "off") return { sfx: "none", sfxSound: undefined };
    if (mode === "auto") return { sfx: undefined, sfxSound: undefined };
    const categories = categoriesForTransition(cut.kind);
    const sound = library.find((s) => s.id === playing?.sound) ?? library.find((s) => categories.includes(s.category));
    return sound ? soundPick(sound) : { sfx: undefined, sfxSound: undefined };
}

export function soundPick(sound: Pick<LibrarySound, "id" | "category">): Pick<Shot, "sfx" | "sfxSound"> {
    return { sfx: sound.category, sfxSound: sound.id };
}

/** The library by offered category, with counts, for choosing a sound. */
export function soundGroups(library: readonly LibrarySound[]): { label: string; sounds: LibrarySound[] }[] {
    return SFX_STYLES.map((c) => {
        const sounds = library.filter((s) => s.category === c.value);
        return { label: `${c.label} (${sounds.length})`, sounds };
    }).filter((g) => g.sounds.length > 0);
}

/** The playing sound with its length, how far speech lowers it and whether its tail is faded early. */
export function cueNote(cue: SoundCueRecord, library: readonly LibrarySound[]): string {
    const sound = library.find((s) => s.id === cue.sound);
    const parts = [`${sound?.label ?? cue.sound} · ${(cue.playMs / 1000).toFixed(1)}s`];
    if (cue.gain < 1) parts.push(`${(20 * Math.log10(Math.max(cue.gain, 1e-6))).toFixed(1)} dB under speech`);
    if (cue.fadeOutMs > 0) parts.push("tail faded early");
    return parts.join(" · ");
}

export function lightMode(shot: Pick<Shot, "lightFx">): CutMode {
    if (shot.lightFx === "none") return "off";
    return blank(shot.lightFx) ? "auto" : "choose";
}

export function lightModePatch(mode: CutMode, current: string | undefined): Pick<Shot, "lightFx"> {
    if (mode === "off") return { lightFx: "none" };
    if (mode === "auto") return { lightFx: undefined };
    return { lightFx: current && current !== "none" ? current : LIGHT_KINDS[0]!.value };
}

/** The note under the light choice: the effect and strength, or why the cut stays dark. */
export function lightNote(
    cut: Pick<Cut, "kind" | "sceneChange">,
    light: Pick<LightRecord, "kind"> | undefined,
    settings: { enabled: boolean; strength: number; cuts: string },
): string {
    if (!settings.enabled || !(settings.strength > 0)) return "Light effects are off for this project.";
    if (light) {
        const label = LIGHT_KINDS.find((k) => k.value === light.kind)?.label ?? light.kind;
        return `${label} at ${Math.round(settings.strength * 100)}%.`;
    }
    if (isOverlapTransition(cut.kind))
        return `No light on a ${(transitionOf(cut.kind)?.label ?? cut.kind).toLowerCase()}: the two pictures overlap.`;
    if (settings.cuts !== "all" && !cut.sceneChange) return "Auto lights scene changes only.";
    return "Auto leaves this cut dark: another light is too close.";
}

// Light effects on cuts (leaks, glows, flashes, glitches), computed from the project on every change and never
// stored. In the "auto" style a cut's light follows the sound placed on it, else its transition.

import type { Project } from "../project/document";
import { readLight } from "../project/settings";
import { fnv1a } from "../draw/card/cardInputs";
import { activeTreatment } from "../tables/catalog";
import { isOverlapTransition } from "../tables/transitions";
import { cutList, type Cut } from "../timeline/captionsAndCuts";
import { chooseCuts, type SoundCueRecord } from "./cues";
import { categoriesForTransition, lightForCategory, type LibrarySound } from "./library";

export interface LightRecord {
    /** The id of the shot after the cut. */
    key: string;
    cutMs: number;
    kind: string;
    variant: number;
    holdMs: number;
    /** The shot chose this effect. */
    picked: boolean;
}

const blank = (v: unknown): boolean => typeof v !== "string" || v.trim() === "";

/** Light spacing does not follow the sound density. */
const LIGHT_SPACING_MS = 1200;

/**
 * The light effects of the video by cut, sorted by time. `cues` are the video's sound cues (soundCues), so that
 * a cut's light can follow the sound placed on it.
 */
export function lightEffects(
    project: Project,
    library: readonly LibrarySound[],
    cues: readonly SoundCueRecord[],
    cuts: readonly Cut[] = cutList(project),
): LightRecord[] {
    const light = readLight(project);
    if (!light.enabled || !(light.strength > 0)) return [];
    const categoryOf = new Map(library.map((s) => [s.id, s.category]));
    const soundOnCut = new Map(cues.filter((c) => !c.key.includes(":")).map((c) => [c.key, c.sound]));
    const candidates = cuts.filter(
        (cut) => !isOverlapTransition(cut.kind) && activeTreatment(cut.shot)?.kind !== "torn-reveal",
    );
    const own = (shot: { lightFx?: string }) =>
        shot.lightFx === "none" ? ("none" as const) : blank(shot.lightFx) ? undefined : ("own" as const);
    return chooseCuts(candidates, (c) => own(c.shot), light.cuts, LIGHT_SPACING_MS).map((cut) => {
        const picked = own(cut.shot) === "own";
        let kind: string | undefined = picked ? cut.shot.lightFx : undefined;
        if (!kind && !blank(light.style) && light.style !== "auto") kind = light.style;
        if (!kind) {
            const sound = soundOnCut.get(cut.key);
            const category = sound !== undefined ? categoryOf.get(sound) : categoriesForTransition(cut.kind)[0];
            kind = lightForCategory(category);
        }
        return {
            key: cut.key,
            cutMs: cut.cutMs,
            kind: kind ?? "leak",
            variant: fnv1a(cut.key) % 6,
            holdMs: Math.round(cut.transitionMs / 2),
            picked,
        };
    });
}

// Reading the sound and light settings of a project as the renderer and the screens use them.

import { defaultLight, defaultSfx, type LightSettings, type Project, type SfxSettings } from "./document";

const clamp01 = (v: number) => Math.max(0, Math.min(1, v));

/** Effect sounds: the stored record, or the defaults switched off when the project has none. */
export function readSfx(p: Pick<Project, "sfx">): SfxSettings {
    return p.sfx ? { ...defaultSfx(), ...p.sfx } : { ...defaultSfx(), enabled: false };
}

/** Light on cuts: the stored record, or the defaults switched off when the project has none. */
export function readLight(p: Pick<Project, "lightFx">): LightSettings {
    return p.lightFx ? { ...defaultLight(), ...p.lightFx } : { ...defaultLight(), enabled: false };
}

/** Beat-cut punch strength, clamped to 0..1 (0 when absent). */
export function cutPunch(p: Pick<Project, "cutPunch">): number {
    return typeof p.cutPunch === "number" && Number.isFinite(p.cutPunch) ? clamp01(p.cutPunch) : 0;
}

/** The cast sent to the language model: only with consistent people on, only members with a name. */
export function castForModel(p: Pick<Project, "consistency" | "cast">): { name: string; description: string }[] {
    if (!p.consistency) return [];
    return (p.cast ?? [])
        .filter((c) => c.name.trim() !== "")
        .map((c) => ({ name: c.name, description: c.description }));
}

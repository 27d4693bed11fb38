// Applying a genre template to a project, and the list of settings in which a project has moved away from its
// template.

import type { Project } from "./document";
import { readLook, LOOK_PRESETS } from "../tables/looks";
import type { HostCharacter } from "../tables/characters";
import { findTemplate, PICTURE_SOURCES, TEMPLATES } from "../tables/templates";

/** Applies a template's settings to a project; an unknown id only records it. */
export function applyTemplate(
    p: Project,
    id: string,
    ownCharacters: readonly Pick<HostCharacter, "id">[] = [],
): Project {
    const t = findTemplate(id);
    const out: Project = { ...p, template: id };
    if (!t) return out;
    out.aspectRatio = t.frame;
    if (p.chunkMode !== "manual") out.sourceMode = "ai-director";
    let sources = p.director.palette.filter((s) => PICTURE_SOURCES.includes(s) && !t.excludeSources.includes(s));
    if (sources.length === 0) sources = ["ai-image"];
    out.director = {
        ...p.director,
        pacing: t.pacing,
        palette: [...sources, ...t.graphicKinds],
        openingHook: t.hookStyles.length > 0,
        hookStyles: [...t.hookStyles],
        photoTreatments: t.treatments.length > 0,
        treatmentKinds: [...t.treatments],
        pictureHeadings: t.headings,
        chapterTitles: t.chapterTitles,
        timeJumps: t.timeJumps,
        reHooks: t.reHooks,
        reHookEverySec: t.reHookEverySec,
        nameTags: t.nameTags,
        transitionsEnabled: t.transitions,
        directTransitions: t.transitions,
    };
    const preset = LOOK_PRESETS.find((l) => l.id === t.look)!;
    out.look = {
        ...readLook(p.look),
        preset: preset.id,
        grain: preset.grain,
        vignette: preset.vignette,
        letterbox: t.letterbox,
    };
    out.mapTheme = t.mapTheme;
    out.graphicsType = t.cardType;
    out.caption = { ...p.caption, overGraphics: t.captionsOverGraphics };
    out.sfx = {
        ...(p.sfx ?? { enabled: true, volume: 0.35, cuts: "all", style: "auto" }),
        enabled: t.sfx.enabled,
        density: t.sfx.density,
    };
    out.lightFx = {
        ...(p.lightFx ?? { enabled: true, strength: 0.7, cuts: "scenes", style: "auto" }),
        enabled: t.lightOnCuts,
    };
    const ownHost = p.host && ownCharacters.some((c) => c.id === p.host!.characterId);
    if (t.host) {
        if (!ownHost) out.host = { ...p.host, characterId: t.host.characterId, place: t.host.place };
    } else if (p.host && TEMPLATES.some((x) => x.host?.characterId === p.host!.characterId)) {
        delete out.host;
    }
    return out;
}

/** Names of the settings in which the project differs from its template. */
export function templateDifferences(p: Project): string[] {
    const t = findTemplate(p.template);
    if (!t) return [];
    const d = p.director;
    const look = readLook(p.look);
    const same = (a: unknown[] | undefined, b: unknown[]) => JSON.stringify(a ?? []) === JSON.stringify(b);
    const out: string[] = [];
    if (p.aspectRatio !== t.frame) out.push("Frame");
    if (d.pacing !== t.pacing) out.push("Cut rhythm");
    if (d.openingHook !== t.hookStyles.length > 0 || !same(d.hookStyles, t.hookStyles)) out.push("Opening hook");
    if (Boolean(d.chapterTitles) !== t.chapterTitles) out.push("Chapter titles");
    if (Boolean(d.timeJumps) !== t.timeJumps) out.push("Time jumps");
    if (Boolean(d.reHooks) !== t.reHooks || (d.reHookEverySec ?? 0) !== t.reHookEverySec) out.push("Re-hooks");
    if (Boolean(d.nameTags) !== t.nameTags) out.push("Name tags");
    if (d.photoTreatments !== t.treatments.length > 0 || !same(d.treatmentKinds, t.treatments))
        out.push("Photo treatments");
    if (Boolean(d.pictureHeadings) !== t.headings) out.push("Headings");
    if (look.preset !== t.look || look.letterbox !== t.letterbox) out.push("Colour look");
    return out;
}

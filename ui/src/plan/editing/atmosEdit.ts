// The "Atmosphere" editor's model: every kind with whether it suits the shot (and why) or is kept out of its picture
// (and the reason), the mirror's two labels for the kinds that have a side, and what a choice writes.

import { readAtmos, type ShotAtmos } from "../../project/atmos";
import type { Project } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { ATMOS_KINDS, ATMOS_STRENGTHS, strengthRank, type AtmosStrength } from "../../tables/atmospheres";
import {
    atmosphereCandidates,
    atmosphereExclusions,
    brightSidePictures,
    resetShotAtmosphere,
    setShotAtmosphere,
    type SideOf,
} from "../atmos/place";

/** The mirror's labels, unmirrored first, for the kinds drawn from one side. */
export const MIRROR_LABELS: Readonly<Record<string, readonly [string, string]>> = {
    rays: ["Light from the left", "Light from the right"],
    flare: ["Sun on the left", "Sun on the right"],
    birds: ["Flying right", "Flying left"],
    rain: ["Slanting right", "Slanting left"],
    leaves: ["Blown right", "Blown left"],
};

export interface AtmosChoice {
    kind: string;
    label: string;
    hint: string;
    /** Why it suits the shot's words and picture, when it does. */
    why?: string;
    /** Why the picture keeps it out, when it does. */
    excluded?: string;
}

function findShot(project: Project, sceneId: string, shotId: string) {
    const scene = project.scenes.find((s) => s.id === sceneId);
    const shot = scene && sceneShots(scene, project.sourceMode).find((s) => s.id === shotId);
    return scene && shot ? { scene, shot } : undefined;
}

/** The shot's menu: every kind, the suiting ones first in their order, then the others in the table's order. */
export function atmosChoices(project: Project, sceneId: string, shotId: string): AtmosChoice[] {
    const found = findShot(project, sceneId, shotId);
    if (!found) return [];
    const suits = new Map(atmosphereCandidates(project, found.scene, found.shot).map((c) => [c.kind, c.why]));
    const out = new Map(atmosphereExclusions(found.scene, found.shot).map((e) => [e.kind, e.reason]));
    const rows = ATMOS_KINDS.map((k): AtmosChoice => {
        const row: AtmosChoice = { kind: k.kind, label: k.label, hint: k.hint };
        const why = suits.get(k.kind);
        if (why !== undefined) row.why = why;
        const reason = out.get(k.kind);
        if (reason !== undefined) row.excluded = reason;
        return row;
    });
    const order = [...suits.keys()];
    const rank = (c: AtmosChoice) => (c.why !== undefined ? order.indexOf(c.kind) : order.length);
    return rows
        .map((r, i) => ({ r, i }))
        .sort((a, b) => rank(a.r) - rank(b.r) || a.i - b.i)
        .map((x) => x.r);
}

/** The shot's atmosphere as stored. */
export function currentAtmos(project: Project, sceneId: string, shotId: string): ShotAtmos | undefined {
    return readAtmos(findShot(project, sceneId, shotId)?.shot.atmos);
}

/** The strengths a kind can be drawn at: up to its strongest. */
export function strengthsOf(kind: string): typeof ATMOS_STRENGTHS {
    const most = strengthRank(ATMOS_KINDS.find((k) => k.kind === kind)?.most ?? "heavy");
    return ATMOS_STRENGTHS.filter((_, i) => i <= most);
}

/**
 * The user's choice for the shot: none, or a kind with a strength (kept from the current choice, else medium, never
 * above the kind's strongest), its mirroring and, when it suits the shot, why.
 */
export function chooseAtmos(
    project: Project,
    sceneId: string,
    shotId: string,
    choice: { kind?: string; strength?: AtmosStrength; flip?: boolean },
): Project {
    if (!choice.kind) return setShotAtmosphere(project, sceneId, shotId, undefined);
    const now = currentAtmos(project, sceneId, shotId);
    const allowed = strengthsOf(choice.kind);
    const wanted = choice.strength ?? now?.strength ?? "medium";
    const strength = allowed.some((s) => s.id === wanted) ? wanted : allowed[allowed.length - 1]!.id;
    const flip = MIRROR_LABELS[choice.kind] ? (choice.flip ?? (now?.kind === choice.kind ? now.flip : false)) : false;
    const why = atmosChoices(project, sceneId, shotId).find((c) => c.kind === choice.kind)?.why ?? "";
    return setShotAtmosphere(project, sceneId, shotId, { kind: choice.kind, strength, flip, why });
}

/**
 * "Automatic": the shot given back to the automatic choice and every shot placed again, turned toward the bright
 * sides of their pictures as the automatic run turned them (`sides` knows those of `automaticSidePictures`).
 */
export const automaticAtmos = (project: Project, sceneId: string, shotId: string, sides?: SideOf): Project =>
    resetShotAtmosphere(project, sceneId, shotId, sides).project;

/** The pictures whose bright side "Automatic" on a shot may turn a loop toward: the shot's own among them. */
export function automaticSidePictures(project: Project, sceneId: string, shotId: string): string[] {
    return brightSidePictures(resetShotAtmosphere(project, sceneId, shotId).project);
}

// A photo treatment's clip length and pace, and the pictures it shows, read the same way by the
// planning of treatments and by their drawing.
import type { Project, Shot } from "../../project/document";
import { isPictureShot } from "../../project/shotSpans";
import { treatmentKind } from "../../tables/treatmentKinds";

/** Length of a treatment's clip: drop kinds up to 2600 ms, full kinds up to 15 s, never beyond the shot, at least 500 ms. */
export function treatmentClipMs(kind: string, shotMs: number): number {
    const drop = treatmentKind(kind)?.mode === "drop";
    return Math.max(500, Math.round(Math.min(shotMs, drop ? 2600 : 15000)));
}

/** How fast the animation plays: 1 or more, faster for short shots. */
export function treatmentPace(kind: string, shotMs: number): number {
    const drop = treatmentKind(kind)?.mode === "drop";
    return Math.max(1, (drop ? 2000 : 4500) / Math.max(1000, shotMs));
}

function pictureOf(shot: Pick<Shot, "visual">): string | undefined {
    return shot.visual && shot.visual.kind === "image" && shot.visual.path ? shot.visual.path : undefined;
}

/** Every shot of the project in order; a scene without shots stands for its one shot. */
export function flatShots(project: Pick<Project, "scenes">): Shot[] {
    return project.scenes.flatMap((s) => (s.shots && s.shots.length > 0 ? s.shots : [s as unknown as Shot]));
}

/** The pictures a treatment of the shot shows: its own first, then neighbours' for kinds that show several. */
export function treatmentPictures(project: Pick<Project, "scenes">, shot: Shot, kindId?: string): string[] {
    const kind = treatmentKind(kindId ?? (shot.photoTreatment as { kind?: string } | undefined)?.kind);
    const own = pictureOf(shot);
    if (!own) return [];
    if (!kind || kind.uses <= 1) return [own];
    const shots = flatShots(project).filter((s) => isPictureShot(s));
    const at = shots.findIndex((s) => s === shot || (s.id === shot.id && s.id !== undefined));
    if (kind.id === "torn-reveal") {
        const prev = at > 0 ? pictureOf(shots[at - 1]!) : undefined;
        return prev && prev !== own ? [prev, own] : [own];
    }
    const out = [own];
    const take = (s: Shot | undefined) => {
        const p = s && pictureOf(s);
        if (p && !out.includes(p) && out.length < kind.uses) out.push(p);
    };
    for (let i = at + 1; i <= at + 8 && i < shots.length; i++) take(shots[i]);
    for (let i = at - 1; i >= at - 8 && i >= 0; i--) take(shots[i]);
    return out;
}

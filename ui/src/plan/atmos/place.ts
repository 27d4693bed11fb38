// Choosing the atmospheres of a project's plain picture shots: the first candidate above the setting's threshold
// that passes its rules, a strength from its score, a mirrored loop where the picture's light is on the right, and
// each scene's strongest weather spread to its other outdoor shots. Shots the user set are left as they are.

import { readAtmos, type ShotAtmos } from "../../project/atmos";
import type { Project, Scene, Shot } from "../../project/document";
import { videoSpans, withShot, type ShotSpan } from "../../project/shotSpans";
import { isPlainPicture, thingsOf } from "../../project/things";
import { sceneShots } from "../../project/timing";
import { ATMOS_STRENGTHS, atmosKind, atmosSetting, strengthRank, type AtmosStrength } from "../../tables/atmospheres";
import {
    exclusionOf,
    exclusions,
    pictureHits,
    pictureSupports,
    scoreShot,
    type ScoreMemo,
    type Candidate,
    type ShotTexts,
} from "./score";
import type { FinishingPass } from "../director/run/finishing";
import { brightSideKinds, type Side } from "./brightSide";

export const SPREAD_WHY = "the same place as the scene's other shots";

/** The bright side of a picture by its path, where it is known. */
export type SideOf = (path: string) => Side | undefined;

const noSides: SideOf = () => undefined;

export function shotTexts(span: Pick<ShotSpan, "scene" | "shot" | "words">): ShotTexts {
    const things = thingsOf(span.shot.visual);
    const picture = [span.shot.visualPrompt ?? "", ...things.map((t) => t.label)].filter((s) => s !== "").join(". ");
    return { line: span.words.join(" "), scene: span.scene.narration ?? "", picture, things };
}

/** Strength from a score: 3.2 and up heavy, 1.9 and up medium, else light; never above the kind's strongest. */
export function strengthOf(total: number, most: AtmosStrength): AtmosStrength {
    const s: AtmosStrength = total >= 3.2 ? "heavy" : total >= 1.9 ? "medium" : "light";
    return strengthRank(s) > strengthRank(most) ? most : s;
}

/** The shot id's hash: h = 7, then h × 31 + each character code, unsigned 32-bit. */
export function idHash(id: string): number {
    let h = 7;
    for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
    return h;
}

/** Whether a kind's loop is mirrored on a shot: toward the picture's bright side, else by the shot id's hash. */
export function flipOf(kind: string, shotId: string, side: Side | undefined): boolean {
    if (brightSideKinds.includes(kind) && side) return side === "right";
    if (["rays", "flare", "birds", "leaves"].includes(kind)) return idHash(shotId) % 2 === 1;
    return false;
}

function sameAtmos(a: ShotAtmos | undefined, b: ShotAtmos | undefined): boolean {
    if (!a || !b) return a === b;
    return a.kind === b.kind && a.strength === b.strength && a.flip === b.flip && a.why === b.why;
}

interface Placed {
    span: ShotSpan;
    texts: ShotTexts;
    user: boolean;
    atmos: ShotAtmos | undefined;
}

/** The plain picture shots of the video in order, with what they are chosen from. */
function pictureShots(project: Project): Placed[] {
    return videoSpans(project)
        .filter((span) => isPlainPicture(span.scene, span.shot))
        .map((span) => ({
            span,
            texts: shotTexts(span),
            user: span.shot.atmosBy === "user",
            atmos: readAtmos(span.shot.atmos),
        }));
}

/** The project with the given shots' fields changed; a scene without shots takes them onto itself. */
export function patchShots(
    project: Project,
    patches: readonly { sceneIndex: number; shotIndex: number; patch: Partial<Shot> }[],
): Project {
    if (patches.length === 0) return project;
    const scenes = project.scenes.slice();
    for (const { sceneIndex, shotIndex, patch } of patches) {
        const scene = scenes[sceneIndex]!;
        const shot = sceneShots(scene, project.sourceMode)[shotIndex]!;
        const next: Shot = { ...shot, ...patch };
        for (const [k, v] of Object.entries(patch)) if (v === undefined) delete next[k];
        scenes[sceneIndex] = withShot(scene, shotIndex, next);
    }
    return { ...project, scenes };
}

function choose(
    shots: Placed[],
    setting: ReturnType<typeof atmosSetting>,
    sides: SideOf,
): Map<Placed, ShotAtmos | undefined> {
    const chosen = new Map<Placed, ShotAtmos | undefined>();
    const lastEnd = new Map<string, number>();
    const memo: ScoreMemo = new Map();
    for (const p of shots) {
        const end = p.span.startMs + p.span.durationMs;
        if (p.user) {
            if (p.atmos) lastEnd.set(p.atmos.kind, end);
            continue;
        }
        let atmos: ShotAtmos | undefined;
        if (setting.id !== "off") {
            const pick = scoreShot(p.texts, memo).find((c) => passes(c, p.span.startMs, setting, lastEnd));
            if (pick) {
                const kind = atmosKind(pick.kind)!;
                const path = p.span.shot.visual?.path;
                atmos = {
                    kind: pick.kind,
                    strength: strengthOf(pick.total, kind.most),
                    flip: flipOf(pick.kind, p.span.shot.id, path ? sides(path) : undefined),
                    why: pick.why,
                };
                lastEnd.set(pick.kind, end);
            }
        }
        chosen.set(p, atmos);
    }
    return chosen;
}

function passes(
    c: Candidate,
    startMs: number,
    setting: ReturnType<typeof atmosSetting>,
    lastEnd: ReadonlyMap<string, number>,
): boolean {
    const kind = atmosKind(c.kind)!;
    if (c.total < setting.threshold) return false;
    if (c.weak && setting.id !== "more") return false;
    if (setting.id === "fewer" && (c.line < 1 || (kind.picture && !(c.picture > 0)))) return false;
    const last = lastEnd.get(c.kind);
    if (!kind.weather && last !== undefined && startMs - last < setting.restMs && c.line < 1.5) return false;
    return true;
}

/** Spreads each scene's strongest weather one strength lower to its automatic shots that have none. */
function spread(shots: Placed[], chosen: Map<Placed, ShotAtmos | undefined>, setting: string): void {
    const byScene = new Map<number, Placed[]>();
    for (const p of shots) byScene.set(p.span.sceneIndex, [...(byScene.get(p.span.sceneIndex) ?? []), p]);
    for (const list of byScene.values()) {
        let best: ShotAtmos | undefined;
        for (const p of list) {
            const a = p.user ? p.atmos : chosen.get(p);
            if (a && atmosKind(a.kind)?.weather && (!best || strengthRank(a.strength) > strengthRank(best.strength)))
                best = a;
        }
        if (!best) continue;
        const kind = atmosKind(best.kind)!;
        const strength = ATMOS_STRENGTHS[Math.max(0, strengthRank(best.strength) - 1)]!.id;
        for (const p of list) {
            if (p.user || chosen.get(p)) continue;
            const hits = pictureHits(p.texts.picture);
            if (exclusionOf(kind, hits, p.texts.things) || hits.has("indoors") || hits.has("window")) continue;
            if (setting === "normal" && hits.has("closeup") && !pictureSupports(p.texts.picture, kind.kind)) continue;
            chosen.set(p, {
                kind: kind.kind,
                strength,
                flip: flipOf(kind.kind, p.span.shot.id, undefined),
                why: SPREAD_WHY,
            });
        }
    }
}

/** A shot whose atmosphere placing changes. */
export interface AtmosChange {
    sceneId: string;
    shotId: string;
    sceneIndex: number;
    shotIndex: number;
    patch: Partial<Shot>;
}

/**
 * Places the atmospheres of the project's plain picture shots by its setting; shots the user set keep theirs.
 * Answers the project with the changed shots written, the changes, and the number of shots that show an atmosphere.
 */
export function placeAtmospheres(
    project: Project,
    sides: SideOf = noSides,
): { project: Project; changes: AtmosChange[]; shown: number } {
    const setting = atmosSetting(project.atmosphere);
    const shots = pictureShots(project);
    const chosen = choose(shots, setting, sides);
    if (setting.id === "normal" || setting.id === "more") spread(shots, chosen, setting.id);
    const changes: AtmosChange[] = shots.flatMap((p) => {
        if (p.user || sameAtmos(p.atmos, chosen.get(p))) return [];
        const { scene, shot, sceneIndex, shotIndex } = p.span;
        return [{ sceneId: scene.id, shotId: shot.id, sceneIndex, shotIndex, patch: { atmos: chosen.get(p) } }];
    });
    const shown = shots.filter((p) => {
        const a = p.user ? p.atmos : chosen.get(p);
        return a !== undefined && atmosKind(a.kind) !== undefined;
    }).length;
    return { project: patchShots(project, changes), changes, shown };
}

/** The pictures whose bright side may turn a loop: those of shots that rays or a sun flare may show over. */
export function brightSidePictures(project: Project): string[] {
    const paths = pictureShots(project).flatMap((p) => {
        const path = p.span.shot.visual?.path;
        const kinds = scoreShot(p.texts).map((c) => c.kind);
        return path && !p.user && kinds.some((k) => brightSideKinds.includes(k)) ? [path] : [];
    });
    return [...new Set(paths)];
}

/**
 * The atmosphere pass of an automatic run: the bright sides of the pictures that need them, then the placing,
 * written as shot changes when the run is still current.
 */
export function atmospherePass(deps: {
    sideOf: (path: string) => Promise<Side | undefined>;
    write: (changes: AtmosChange[]) => void;
}): FinishingPass["run"] {
    return async (ctx) => {
        const before = ctx.project();
        if (!before) return;
        const sides = new Map<string, Side | undefined>();
        for (const path of brightSidePictures(before)) {
            if (!ctx.live()) return;
            sides.set(path, await deps.sideOf(path).catch(() => undefined));
        }
        const project = ctx.project();
        if (!project || project.id !== before.id || !ctx.live()) return;
        const { changes } = placeAtmospheres(project, (path) => sides.get(path));
        if (changes.length === 0) return {};
        deps.write(changes);
        return { changed: true };
    };
}

function findShot(project: Project, sceneId: string, shotId: string): ShotSpan | undefined {
    return videoSpans(project).find((s) => s.scene.id === sceneId && s.shot.id === shotId);
}

/** The user's choice of a shot's atmosphere (none to show none). */
export function setShotAtmosphere(
    project: Project,
    sceneId: string,
    shotId: string,
    atmos: ShotAtmos | undefined,
): Project {
    const span = findShot(project, sceneId, shotId);
    if (!span) return project;
    return patchShots(project, [
        { sceneIndex: span.sceneIndex, shotIndex: span.shotIndex, patch: { atmos, atmosBy: "user" } },
    ]);
}

/** Gives a shot back to the automatic choice and places the atmospheres again. */
export function resetShotAtmosphere(project: Project, sceneId: string, shotId: string, sides: SideOf = noSides) {
    const span = findShot(project, sceneId, shotId);
    if (!span) return { project, shown: placeAtmospheres(project, sides).shown };
    const cleared = patchShots(project, [
        { sceneIndex: span.sceneIndex, shotIndex: span.shotIndex, patch: { atmosBy: undefined } },
    ]);
    return placeAtmospheres(cleared, sides);
}

/** The kinds a shot's menu offers, best first, each with why; and the kinds its picture keeps out, with the reason. */
export function atmosphereCandidates(project: Project, scene: Scene, shot: Shot): { kind: string; why: string }[] {
    const span = findShot(project, scene.id, shot.id);
    const texts = shotTexts(span ?? { scene, shot, words: [] });
    return scoreShot(texts).map((c) => ({ kind: c.kind, why: c.why }));
}

export function atmosphereExclusions(scene: Scene, shot: Shot): { kind: string; reason: string }[] {
    return exclusions(shotTexts({ scene, shot, words: [] }));
}

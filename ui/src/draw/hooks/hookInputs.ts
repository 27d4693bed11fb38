// What the opening hook's clip is drawn from: its words and style, the pictures behind it, the card
// colours, the script test of its words, the direction and the caption font. The JSON text of these
// inputs is the clip's key, so any change to them draws the hook again.
import type { Project, Scene, Shot } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import { DATA_FOOTAGE, frameSize } from "../../tables/catalog";
import { cardColours, isRightToLeft, LATIN_ONLY } from "../card/cardInputs";

export const HOOK_CLIP_MS = 4000;

/** A picture of the hook: a still's path, or a video with the time of its still. */
export type HookPicture = string | { path: string; atMs: number };

export interface HookInputs {
    v: 2;
    style: string;
    lead: string;
    punch: string;
    sub?: string;
    beats?: string[];
    pictures: HookPicture[];
    accent: string;
    bg: string;
    latin: boolean;
    rtl: boolean;
    font: string;
    w: number;
    h: number;
    clipMs: number;
}

const trimmed = (v: unknown): string => (typeof v === "string" ? v.trim() : "");

/** Whether a shot opens the video with a hook that plays: not switched off, with a punch line. */
export function hookPlays(shot: Pick<Shot, "hook"> | undefined): boolean {
    const hook = shot?.hook;
    return hook !== undefined && hook.off !== true && trimmed(hook.punch) !== "";
}

const isCard = (shot: Shot) => shot.footage === "motion-graphic";
const isDrawnFootage = (shot: Shot) => DATA_FOOTAGE.includes(shot.footage) || shot.visual?.source === "graphic";

/** The first scene and its first planned shot when that shot carries a hook that can be drawn. */
export function hookPlace(project: Project): { scene: Scene; shot: Shot } | undefined {
    const scene = project.scenes[0];
    if (!scene) return undefined;
    const shot = sceneSpans(project, scene, 0, 0)[0]?.shot;
    if (!shot || !hookPlays(shot)) return undefined;
    if (!isCard(shot) && !isDrawnFootage(shot) && !shot.visual?.path) return undefined;
    return { scene, shot };
}

/** A shot's own picture for the hook: none for cards and drawn footage; a video at its source start. */
function pictureOf(shot: Shot): HookPicture | undefined {
    const v = shot.visual;
    if (!v?.path || isCard(shot) || isDrawnFootage(shot)) return undefined;
    if (v.kind === "video") {
        const at = typeof shot.sourceInMs === "number" && Number.isFinite(shot.sourceInMs) ? shot.sourceInMs : 0;
        return { path: v.path, atMs: at };
    }
    return v.kind === "image" ? v.path : undefined;
}

const pathOf = (p: HookPicture) => (typeof p === "string" ? p : p.path);

/** The hook's pictures: its shot's own first, then those of its scene and the next two, distinct. */
function hookPictures(project: Project, scene: Scene, shot: Shot, count: number): HookPicture[] {
    const at = project.scenes.indexOf(scene);
    const candidates = [
        shot,
        ...project.scenes
            .slice(Math.max(0, at), at + 3)
            .flatMap((s, k) => sceneSpans(project, s, at + k, 0).map((span) => span.shot)),
    ];
    const out: HookPicture[] = [];
    for (const c of candidates) {
        const p = pictureOf(c);
        if (p && !out.some((o) => pathOf(o) === pathOf(p))) out.push(p);
        if (out.length >= count) break;
    }
    return out;
}

export function hookInputs(project: Project, scene: Scene, shot: Shot): HookInputs {
    const hook = shot.hook ?? {};
    const style = trimmed(hook.style) || "statement";
    const lead = trimmed(hook.lead);
    const punch = trimmed(hook.punch);
    const sub = trimmed(hook.sub);
    const beats =
        style === "rapid-fire" && Array.isArray(hook.beats) ? hook.beats.map(trimmed).filter(Boolean) : undefined;
    const { width, height } = frameSize(project.aspectRatio);
    const { accent, bg } = cardColours(project, {});
    const words = [lead, punch, sub, ...(beats ?? [])].join(" ");
    return {
        v: 2,
        style,
        lead,
        punch,
        ...(sub ? { sub } : {}),
        ...(beats ? { beats } : {}),
        pictures: hookPictures(project, scene, shot, style === "rapid-fire" ? 3 : 1),
        accent,
        bg,
        latin: LATIN_ONLY.test(words),
        rtl: isRightToLeft(words, project.graphicsDirection ?? "auto"),
        font: trimmed(project.caption?.font) || "Arial",
        w: width,
        h: height,
        clipMs: HOOK_CLIP_MS,
    };
}

export const hookKey = (inputs: HookInputs): string => JSON.stringify(inputs);

/** Media id of a hook clip: the shot's media id with "_hook" added. */
export const hookMediaId = (shotMediaId: string): string => `${shotMediaId}_hook`;

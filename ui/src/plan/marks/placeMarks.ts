// Choosing the marks of a whole video: every plain picture shot whose marks the user did not set gets the best of
// its candidates that keep the setting's gaps, free-standing marks are put where they cover the picture least, and
// a mark that stays as it was keeps its id and its drawn clip. Also the user's own lists and the default text of a
// mark added by hand.

import type { Project } from "../../project/document";
import { sceneLength } from "../../project/timing";
import { sceneSpans } from "../../project/shotSpans";
import {
    isPlainPicture,
    thingsOf,
    aspectOf,
    frameBox,
    pictureAspect,
    viewBox,
    type Box,
    type Thing,
} from "../../project/things";
import { patchShot, patchShots, type ShotPatch } from "../../project/shotPatch";
import { FREE_KINDS, iconCount, isOnThing, marksSetting, type Mark } from "../../draw/marks/markKinds";
import { markTimes, marksOf, shotCamera, shotSpanOf, type ShotSpanOfMarks } from "../../draw/marks/markInputs";
import { SCALE_WORDS } from "../../tables/markWords";
import {
    bandOf,
    endsSentence,
    findDate,
    isPeople,
    mentions,
    plain,
    shotCandidates,
    stripEnd,
    type Candidate,
    type Draft,
    type ShotContext,
} from "./candidates";

const SIZES = [1, 0.75, 0.6];
const MAX_OVERLAP = 0.15;

type Pt = [number, number];

/** Candidate points of free-standing marks by caption position, on wide and tall frames. */
const WIDE_POINTS = {
    tops: [
        [0.5, 0.2],
        [0.27, 0.24],
        [0.73, 0.24],
        [0.5, 0.11],
        [0.27, 0.11],
        [0.73, 0.11],
    ] as Pt[],
    sides: [
        [0.26, 0.48],
        [0.74, 0.48],
        [0.16, 0.45],
        [0.84, 0.45],
    ] as Pt[],
    bottoms: [
        [0.5, 0.72],
        [0.27, 0.7],
        [0.73, 0.7],
    ] as Pt[],
};
const TALL_POINTS = {
    tops: [
        [0.5, 0.24],
        [0.5, 0.36],
        [0.5, 0.14],
    ] as Pt[],
    sides: [[0.5, 0.5]] as Pt[],
    bottoms: [[0.5, 0.64]] as Pt[],
};

/** The points tried for a free-standing mark, in order, for a caption position. */
export function freePoints(position: string, wide: boolean): Pt[] {
    const p = wide ? WIDE_POINTS : TALL_POINTS;
    if (position === "top") return [...p.bottoms, ...p.sides];
    if (position === "center") return [...p.tops, ...p.bottoms];
    return [...p.tops, ...p.sides];
}

/** The estimated size of a free-standing mark as fractions of the frame. */
export function freeSize(mark: Draft, w: number, h: number, size: number): [number, number] {
    const u = (Math.min(w, h) / 1080) * size;
    const chars = (t: string | undefined) => Array.from(t ?? "").length;
    switch (mark.kind) {
        case "counter":
            return [Math.min(0.72, (chars(mark.text) * 177 * u * 0.56) / w + 0.03), (1.3 * 177 * u) / h];
        case "stamp":
            return [Math.min(0.6, (chars(mark.text) * 113 * u * 0.56) / w) + 0.08, (1.5 * 113 * u) / h];
        case "icons": {
            const n = iconCount(mark.count);
            const rows = n > 10 ? 2 : 1;
            const perRow = Math.ceil(n / rows);
            const s = Math.min(124 * u, (0.66 * w) / perRow / 1.25);
            return [((perRow * 1.25 + 0.5) * s) / w, ((rows * 1.25 + 0.5) * s + 75 * u) / h];
        }
        default: {
            const lines = mark.lines?.map((l) => l.text) ?? [mark.text ?? ""];
            const type = lines.length > 2 ? 0.8 : 1;
            const longest = Math.max(...lines.map(chars));
            const line = 139 * u * type;
            return [Math.min(0.86, (longest * line * 0.56) / w + 0.03), ((lines.length * 1.08 + 0.2) * line) / h];
        }
    }
}

const area = (b: Box) => Math.max(0, b[2] - b[0]) * Math.max(0, b[3] - b[1]);
const meet = (a: Box, b: Box): number =>
    Math.max(0, Math.min(a[2], b[2]) - Math.max(a[0], b[0])) * Math.max(0, Math.min(a[3], b[3]) - Math.max(a[1], b[1]));

/** A found thing's box in the frame at one camera view; none when it is not usable there. */
function frameThing(ctx: ShotContext, thing: Thing, atMs: number): Box | undefined {
    const visual = ctx.span.shot.visual;
    const fb = frameBox(thing.box, pictureAspect(visual), aspectOf(ctx.project.aspectRatio));
    return fb && viewBox(fb, ctx.camera.at(atMs));
}

/** The margins a thing is grown by before a mark keeps off it. */
const margins = (b: Box): [number, number] => [0.05 + 0.12 * (b[2] - b[0]), 0.05 + 0.06 * (b[3] - b[1])];

/** The picture's things that a free-standing mark should keep off, grown by their margins, at one camera view. */
function keepOff(ctx: ShotContext, atMs: number): Box[] {
    return thingsOf(ctx.span.shot.visual).flatMap((t) => {
        const b = frameThing(ctx, t, atMs);
        if (!b) return [];
        if (area(b) >= (isPeople(t.label) ? 0.8 : 0.3)) return [];
        const [dx, dy] = margins(b);
        return [[b[0] - dx, b[1] - dy, b[2] + dx, b[3] + dy] as Box];
    });
}

/** The box of the thing said nearest the mark's word (a thing the shot's words name), when one is usable. */
function relatedThing(ctx: ShotContext, word: number | undefined, atMs: number): Box | undefined {
    if (word === undefined) return undefined;
    const said = mentions(ctx.span, thingsOf(ctx.span.shot.visual)).sort(
        (a, b) => Math.abs(a.word - word) - Math.abs(b.word - word) || a.word - b.word,
    );
    for (const m of said) {
        const box = frameThing(ctx, m.thing, atMs);
        if (box) return box;
    }
    return undefined;
}

/** The middle of a mark `fw` wide beside a thing, clear of its margin: right of it when there is room, else left. */
function beside(b: Box, fw: number): Pt {
    const [dx] = margins(b);
    const y = (b[1] + b[3]) / 2;
    const right = b[2] + dx + fw / 2;
    return right + fw / 2 <= 0.97 ? [right, y] : [b[0] - dx - fw / 2, y];
}

/**
 * A free-standing mark placed: at size 1, 0.75 or 0.6 (4 points less when reduced), at the first of its points that
 * covers the picture's things least, when that is at most 15 % of the mark; none when no point does. The points
 * start beside the thing said nearest its word (else at the mark's own point), then the fixed points.
 */
function placeFree(ctx: ShotContext, c: Candidate, startMs: number): Candidate | undefined {
    const { project } = ctx;
    const wide = aspectOf(project.aspectRatio) > 1;
    const [w, h] = wide ? [1920, 1080] : [1080, 1920];
    const [top, bottom] = bandOf(project.caption?.position ?? "bottom");
    const related = relatedThing(ctx, c.mark.word, startMs + 1);
    const fixed = freePoints(project.caption?.position ?? "bottom", wide);
    const views = [keepOff(ctx, startMs + 1), keepOff(ctx, startMs + 1500)];
    for (const [k, size] of SIZES.entries()) {
        const [fw, fh] = freeSize(c.mark, w, h, size);
        const first: Pt[] = related ? [beside(related, fw)] : c.mark.at ? [c.mark.at] : [];
        let best: { at: Pt; overlap: number } | undefined;
        for (const p of [...first, ...fixed]) {
            const x = Math.min(0.97 - fw / 2, Math.max(0.03 + fw / 2, p[0]));
            const y = Math.min(bottom - fh / 2, Math.max(top + fh / 2, p[1]));
            const box: Box = [x - fw / 2, y - fh / 2, x + fw / 2, y + fh / 2];
            const overlap = Math.max(...views.map((boxes) => boxes.reduce((s, b) => s + meet(box, b), 0)));
            if (!best || overlap < best.overlap) best = { at: [round(x), round(y)], overlap };
        }
        if (best && best.overlap <= MAX_OVERLAP * fw * fh) {
            const mark: Draft = { ...c.mark, at: best.at };
            if (size < 1) mark.size = size;
            else delete mark.size;
            return { ...c, mark, score: c.score - (k > 0 ? 4 : 0) };
        }
    }
    return undefined;
}

const round = (v: number) => Math.round(v * 1000) / 1000;

const CONTENT = ["kind", "word", "thing", "text", "sub", "icon", "count", "action", "small", "object", "from"] as const;
const sameContent = (a: Draft, b: Draft) =>
    CONTENT.every((k) => JSON.stringify(a[k]) === JSON.stringify(b[k])) &&
    JSON.stringify(a.lines ?? null) === JSON.stringify(b.lines ?? null);

/** Makes mark ids: "m" + the time in base 36 + a counter in base 36. */
export function markIds(now: () => number): () => string {
    let n = 0;
    return () => "m" + Math.floor(now()).toString(36) + (n++).toString(36);
}

interface Placed {
    candidate: Candidate;
    t: number;
    startMs: number;
}

/**
 * Places automatic marks on every plain picture shot with a visual whose marks the user did not set, in video
 * order; "off" clears them. Answers the project and how many shots got marks.
 */
export function placeMarks(project: Project, now: () => number): { project: Project; placed: number } {
    const setting = marksSetting(project.marks);
    const newId = markIds(now);
    const patches: ShotPatch[] = [];
    let placed = 0;
    let lastMark = -Infinity;
    let lastFigure = -Infinity;
    let lastKind: string | undefined;
    const used = new Set<string>();
    let sceneStart = 0;
    project.scenes.forEach((scene, i) => {
        for (const s of sceneSpans(project, scene, i, 0)) {
            const shot = s.shot;
            if (!isPlainPicture(scene, shot) || shot.marksBy === "user") continue;
            const old = marksOf(shot);
            let chosen: Placed[] = [];
            if (setting.id !== "off") {
                const span = shotSpanOf(project, scene, shot)!;
                chosen = chooseForShot(project, span, setting, sceneStart + s.startMs, {
                    lastMark,
                    lastFigure,
                    lastKind,
                    used,
                });
            }
            for (const c of chosen) {
                lastMark = c.t;
                lastKind = c.candidate.mark.kind;
                if (c.candidate.mark.kind === "figure" || c.candidate.mark.kind === "route") lastFigure = c.t;
                const text = c.candidate.mark.text ?? c.candidate.mark.lines?.map((l) => l.text).join(" ");
                if (text) used.add(text.toLowerCase());
            }
            const marks: Mark[] = chosen.map(({ candidate }) => {
                const kept = old.find((m) => sameContent(m, candidate.mark));
                return kept
                    ? { ...candidate.mark, id: kept.id, ...(kept.clip ? { clip: kept.clip } : {}) }
                    : { ...candidate.mark, id: newId() };
            });
            if (marks.length > 0) placed++;
            if (marks.length === 0 && old.length === 0 && shot.marks === undefined) continue;
            patches.push({
                sceneId: scene.id,
                shotId: shot.id,
                patch: { marks: marks.length > 0 ? marks : undefined, marksBy: undefined },
            });
        }
        sceneStart += sceneLength(scene);
    });
    return { project: patchShots(project, patches), placed };
}

interface Gaps {
    lastMark: number;
    lastFigure: number;
    lastKind: string | undefined;
    used: ReadonlySet<string>;
}

function chooseForShot(
    project: Project,
    span: ShotSpanOfMarks,
    setting: ReturnType<typeof marksSetting>,
    shotStart: number,
    gaps: Gaps,
): Placed[] {
    const ctx: ShotContext = { project, span, camera: shotCamera(span), setting };
    const scored = shotCandidates(ctx)
        .map((c, order) => ({ c: { ...c, score: c.score - (c.mark.kind === gaps.lastKind ? 15 : 0) }, order }))
        .sort((a, b) => b.c.score - a.c.score || a.order - b.order)
        .map((x) => x.c);
    const out: Placed[] = [];
    let keywordTried = false;
    for (const raw of scored) {
        if (out.length >= setting.perShot) break;
        if (raw.keyword && keywordTried) continue;
        const text = raw.mark.text ?? raw.mark.lines?.map((l) => l.text).join(" ");
        if (text && gaps.used.has(text.toLowerCase())) continue;
        const times = markTimes({ ...raw.mark, id: "" }, span, ctx.camera);
        if (!times) continue;
        const t = shotStart + times.startMs;
        const moving = raw.mark.kind === "figure" || raw.mark.kind === "route";
        if (moving && t - gaps.lastFigure < setting.figureGapMs) continue;
        if (out.length === 0) {
            if (t - gaps.lastMark < 0.95 * setting.gapMs) continue;
        } else {
            const first = out[0]!;
            if (isOnThing(first.candidate.mark.kind) === isOnThing(raw.mark.kind)) continue;
            if (Math.abs(t - first.t) < 1200 || Math.abs(t - first.t) < setting.gapMs / 2) continue;
        }
        const c = FREE_KINDS.includes(raw.mark.kind) ? placeFree(ctx, raw, times.startMs) : raw;
        if (raw.keyword) keywordTried = true;
        if (!c) continue;
        out.push({ candidate: c, t, startMs: times.startMs });
    }
    return out.sort((a, b) => a.t - b.t);
}

// ---- the user's own marks -------------------------------------------------------------------------------------

/** The user's list of marks on a shot (an empty list keeps the shot free of marks). */
export function setShotMarks(project: Project, sceneId: string, shotId: string, marks: Mark[]): Project {
    return patchShot(project, sceneId, shotId, { marks, marksBy: "user" });
}

/** Gives a shot back to automatic marks and places them again. */
export function resetShotMarks(
    project: Project,
    sceneId: string,
    shotId: string,
    now: () => number,
): { project: Project; placed: number } {
    return placeMarks(patchShot(project, sceneId, shotId, { marksBy: undefined }), now);
}

const SCALES = [...SCALE_WORDS.filter((w) => w !== "hundred"), "percent"];

/** The text of a mark added by hand over words [from, to) of the narration. */
export function markDefaultText(kind: string, words: readonly string[], from: number, to: number): string {
    const list = words.slice(from, to);
    if (list.length === 0) return "";
    if (kind === "counter") {
        const withScale = SCALES.includes(plain(list[1])) ? 2 : 1;
        return stripEnd(list.slice(0, withScale).join(" "));
    }
    if (kind === "stamp") {
        const date = findDate(list, 0, Math.min(5, list.length));
        return stripEnd(date ? list.slice(date[0], date[1] + 1).join(" ") : list[0]!);
    }
    const callout = kind === "callout";
    const out: string[] = [];
    for (let i = from; i < Math.min(to, from + (callout ? 4 : 3)); i++) {
        out.push(words[i]!);
        if (callout ? /[,;:.!?…]["'”’)\]]*$/u.test(words[i]!) : endsSentence(words, i)) break;
    }
    return stripEnd(out.join(" "));
}

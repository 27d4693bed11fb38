// The sounds of a video other than narration and music, computed from the project on every change and never
// stored: a sound on the cuts that qualify, the opening hook's and the photo treatments' own sounds, and while the
// editor cuts, small sounds under marks and punch-ins and looped ambience beds under atmospheres. Every list comes
// back sorted by start; times are on the whole video's timeline (after the hook's lead-in).

import type { Project, Shot } from "../project/document";
import { readAtmos } from "../project/atmos";
import { isPlainPicture } from "../project/things";
import { sceneLength, wordStarts, type ProjectTimeline } from "../project/timing";
import { readSfx } from "../project/settings";
import { fnv1a } from "../draw/card/cardInputs";
import { activeTreatment } from "../tables/catalog";
import { cutReason } from "../plan/cutReasons";
import type { EditedProject } from "../plan/editorCuts";
import { drawnLook } from "../tables/styles";
import { HOOK_CUES } from "../plan/openingHook";
import { TREATMENT_KINDS, type Cue } from "../tables/treatmentKinds";
import {
    cutList,
    firstShot,
    hookLeadInMs,
    isBoard,
    placedShots,
    sceneTimeline,
    wordsStartingIn,
    type Cut,
    type PlacedShot,
} from "../timeline/captionsAndCuts";
import { categoriesForTransition, densitySpacingMs, type LibrarySound } from "./library";
import { markStarts } from "../draw/marks/markClip";

export interface SoundCueRecord {
    /** "hook:…", "photo:…", "edit:…", or the id of the shot after the cut. */
    key: string;
    sound: string;
    cutMs: number;
    startMs: number;
    sourceInMs: number;
    /** The shot named this sound. */
    picked: boolean;
    playMs: number;
    fadeOutMs: number;
    gain: number;
    looped?: true;
    fadeInMs?: number;
}

export type SpeechSpan = readonly [number, number];

const round3 = (v: number) => Math.round(v * 1000) / 1000;
const blank = (v: unknown): boolean => typeof v !== "string" || v.length === 0 || v.trim() === "";

/** Every spoken (non-blank) word with a length, as [start, end] on the video's timeline, sorted by start. */
export function speechSpans(project: Project, timeline: ProjectTimeline = sceneTimeline(project)): SpeechSpan[] {
    const out: [number, number][] = [];
    let ordered = true;
    for (const item of timeline.items) {
        for (const w of item.scene.words ?? []) {
            if (!(w.endMs > w.startMs) || blank(w.word)) continue;
            const start = item.startMs + w.startMs;
            if (out.length > 0 && start < out[out.length - 1]![0]) ordered = false;
            out.push([start, item.startMs + w.endMs]);
        }
    }
    // Words come in order almost always; sorting is only needed when they do not.
    return ordered ? out : out.sort((a, b) => a[0] - b[0]);
}

/** Looks up the speech under a moment in sorted spans without walking all of them. */
export class SpeechIndex {
    private readonly longest: number;
    constructor(
        private readonly spans: readonly SpeechSpan[],
        private readonly avoid: boolean,
    ) {
        this.longest = spans.reduce((m, s) => Math.max(m, s[1] - s[0]), 0);
    }

    /**
     * A sound landing on words plays softer: over the window from 80 ms before to 220 ms after the moment, the
     * part covered by speech takes up to half the gain away (rounded to three decimals). 1 when not avoiding speech.
     */
    gainAt(t: number): number {
        if (!this.avoid) return 1;
        const from = t - 80;
        const to = t + 220;
        // The first span starting after the window; spans before it that can still reach the window are walked back.
        let lo = 0;
        let hi = this.spans.length;
        while (lo < hi) {
            const mid = (lo + hi) >> 1;
            if (this.spans[mid]![0] < to) lo = mid + 1;
            else hi = mid;
        }
        let overlap = 0;
        for (let i = lo - 1; i >= 0; i--) {
            const [s, e] = this.spans[i]!;
            if (s + this.longest <= from) break;
            overlap += Math.max(0, Math.min(e, to) - Math.max(s, from));
        }
        return round3(1 - (0.5 * Math.min(overlap, 300)) / 300);
    }
}

/**
 * The cuts that get a sound or a light, shared by both: a cut whose own value is "none" never does, one with the
 * shot's own choice always does; otherwise it qualifies on "all" or at a change of scene. Own choices are kept
 * first, then scene changes, then the rest, each of the latter only when at least `spacingMs` from every cut kept
 * before it. Sorted by time.
 */
export function chooseCuts(
    cuts: readonly Cut[],
    own: (cut: Cut) => "none" | "own" | undefined,
    setting: string | undefined,
    spacingMs: number,
): Cut[] {
    const passes: Cut[][] = [[], [], []];
    for (const cut of cuts) {
        const o = own(cut);
        if (o === "none") continue;
        if (o === "own") passes[0]!.push(cut);
        else if (cut.sceneChange) passes[1]!.push(cut);
        else if (setting === "all") passes[2]!.push(cut);
    }
    // Times kept so far, sorted, so that the nearest kept cut is found by halving.
    const times = passes[0]!.map((c) => c.cutMs).sort((a, b) => a - b);
    const kept = [...passes[0]!];
    /** Where a time goes among the kept times. */
    const slot = (t: number) => {
        let lo = 0;
        let hi = times.length;
        while (lo < hi) {
            const mid = (lo + hi) >> 1;
            if (times[mid]! < t) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    for (const pass of [passes[1]!, passes[2]!]) {
        for (const cut of pass) {
            const at = slot(cut.cutMs);
            const before = at > 0 ? cut.cutMs - times[at - 1]! : Infinity;
            const after = at < times.length ? times[at]! - cut.cutMs : Infinity;
            if (before < spacingMs || after < spacingMs) continue;
            kept.push(cut);
            times.splice(at, 0, cut.cutMs);
        }
    }
    return kept.sort((a, b) => a.cutMs - b.cutMs);
}

/** Whether the editor is cutting: a cut style chosen and the editing level not "off". */
export function editorCutting(project: Project): boolean {
    const p = project as EditedProject;
    return !blank(p.editFamily) && (p.editing ?? "normal") !== "off";
}

function shotWords(placed: PlacedShot): string[] {
    const words = placed.scene.words ?? [];
    return wordsStartingIn(words, placed.offsetMs, placed.durationMs).map((i) => words[i]!.word);
}

/** The shot's own sound choice for its cut: "none", a named sound or category, or nothing. */
function ownSound(shot: Shot, byId: ReadonlyMap<string, LibrarySound>): "none" | "own" | undefined {
    if (shot.sfx === "none") return "none";
    if ((!blank(shot.sfxSound) && byId.has(shot.sfxSound!)) || !blank(shot.sfx)) return "own";
    return undefined;
}

interface Context {
    project: Project;
    library: readonly LibrarySound[];
    byId: ReadonlyMap<string, LibrarySound>;
    speech: SpeechIndex;
    videoEndMs: number;
}

/** A sound placed with its loudest moment at `peakAt`: the head before 0 is skipped. */
function placedAt(sound: LibrarySound, peakAt: number): { startMs: number; sourceInMs: number; playMs: number } {
    const startMs = Math.max(0, peakAt - sound.peakMs);
    const sourceInMs = Math.max(0, sound.peakMs - peakAt);
    return { startMs, sourceInMs, playMs: sound.durationMs - sourceInMs };
}

const peakOf = (c: SoundCueRecord, byId: ReadonlyMap<string, LibrarySound>) =>
    c.startMs - c.sourceInMs + (byId.get(c.sound)?.peakMs ?? 0);

function cutSounds(ctx: Context, cuts: readonly Cut[], placedByShot: ReadonlyMap<Shot, PlacedShot>): SoundCueRecord[] {
    const { project, library, byId } = ctx;
    const sfx = readSfx(project);
    const editing = editorCutting(project);
    const candidates = cuts.filter((cut) => {
        const namesSound = !blank(cut.shot.sfxSound) && byId.has(cut.shot.sfxSound!);
        if (activeTreatment(cut.shot) && !namesSound) return false;
        if (editing && ownSound(cut.shot, byId) !== "own") {
            const placed = placedByShot.get(cut.shot);
            if (cut.kind === "dissolve") return false;
            if (placed && cutReason(shotWords(placed))?.id === "quiet") return false;
        }
        return true;
    });
    const chosen = chooseCuts(candidates, (c) => ownSound(c.shot, byId), sfx.cuts, densitySpacingMs(sfx.density));

    const nextCutMs = new Map<Cut, number | undefined>(cuts.map((c, i) => [c, cuts[i + 1]?.cutMs]));
    const candidatesOf = new Map<string, LibrarySound[]>();
    const used = new Map<string, number>();
    const recent: string[] = [];
    const out: { cue: SoundCueRecord; cut: Cut; point: number }[] = [];
    for (const cut of chosen) {
        const shot = cut.shot;
        let sound: LibrarySound | undefined = blank(shot.sfxSound) ? undefined : byId.get(shot.sfxSound!);
        const picked = sound !== undefined;
        if (!sound) {
            const categories =
                !blank(shot.sfx) && shot.sfx !== "none"
                    ? [shot.sfx!]
                    : sfx.style !== "auto" && !blank(sfx.style)
                      ? [sfx.style]
                      : categoriesForTransition(cut.kind);
            const categoryKey = categories.join("|");
            let cands = candidatesOf.get(categoryKey);
            if (!cands) {
                cands = library.filter((s) => categories.includes(s.category));
                candidatesOf.set(categoryKey, cands);
            }
            if (cands.length === 0) continue;
            const next = nextCutMs.get(cut) ?? ctx.videoEndMs;
            const room = next - (cut.cutMs + cut.transitionMs / 2) + 250;
            // The pool: sounds not among the last few used ("fresh") that fit the room before the next cut; else
            // the fresh ones; else all. The best of the pool is the least used, then the nearest after the cut's
            // hash in the candidates' order.
            const recentFrom = recent.length - Math.min(3, cands.length - 1);
            const isRecent = (id: string) => {
                for (let i = recentFrom; i < recent.length; i++) if (recent[i] === id) return true;
                return false;
            };
            const h = fnv1a(cut.key) % cands.length;
            const best = [undefined, undefined, undefined] as (LibrarySound | undefined)[];
            const bestScore = [Infinity, Infinity, Infinity];
            cands.forEach((s, index) => {
                const score = (used.get(s.id) ?? 0) * cands.length + ((index - h + cands.length) % cands.length);
                // 0: fits and fresh, 1: fresh, 2: any.
                const tiers = isRecent(s.id) ? [2] : s.durationMs - s.peakMs <= room ? [0, 1, 2] : [1, 2];
                for (const tier of tiers) {
                    if (score < bestScore[tier]!) {
                        best[tier] = s;
                        bestScore[tier] = score;
                    }
                }
            });
            sound = (best[0] ?? best[1] ?? best[2])!;
        }
        used.set(sound.id, (used.get(sound.id) ?? 0) + 1);
        recent.push(sound.id);
        const point = cut.cutMs + Math.round(cut.transitionMs / 2);
        const at = placedAt(sound, point);
        out.push({
            cue: { key: cut.key, sound: sound.id, cutMs: cut.cutMs, ...at, picked, fadeOutMs: 0, gain: 1 },
            cut,
            point,
        });
    }
    // Each cue ends by the next cut (+250 ms), the next cue or the video's end, but never before its peak + 80 ms.
    out.forEach(({ cue, cut, point }, i) => {
        const nextCut = nextCutMs.get(cut);
        let end = ctx.videoEndMs;
        if (nextCut !== undefined) end = Math.min(end, nextCut + 250);
        const nextCue = out[i + 1];
        if (nextCue) end = Math.min(end, nextCue.cue.startMs);
        end = Math.max(end, peakOf(cue, byId) + 80);
        if (cue.startMs + cue.playMs > end) {
            cue.playMs = end - cue.startMs;
            cue.fadeOutMs = Math.min(250, Math.max(40, Math.round(0.35 * cue.playMs)));
        }
        cue.gain = ctx.speech.gainAt(point);
    });
    return out.map((o) => o.cue);
}

function hookSounds(ctx: Context): SoundCueRecord[] {
    const { project, byId } = ctx;
    if (hookLeadInMs(project) <= 0) return [];
    const shot = firstShot(project.scenes[0])!;
    const style = String(shot.hook?.style ?? "");
    const out: SoundCueRecord[] = [];
    (HOOK_CUES[style] ?? []).forEach((c, n) => {
        const sound = byId.get(c.id);
        if (!sound) return;
        const at = placedAt(sound, c.ms);
        out.push({
            key: `hook:${shot.id}:${n}`,
            sound: sound.id,
            cutMs: 0,
            ...at,
            picked: false,
            fadeOutMs: 0,
            gain: c.gain,
        });
    });
    return out;
}

function treatmentSounds(ctx: Context, shots: readonly PlacedShot[]): SoundCueRecord[] {
    const out: SoundCueRecord[] = [];
    for (const placed of shots) {
        if (isBoard(placed.scene)) continue;
        const t = activeTreatment(placed.shot);
        const kind = t && TREATMENT_KINDS.find((k) => k.id === t.kind);
        if (!kind) continue;
        const natural = kind.mode === "drop" ? 2000 : 4500;
        const f = Math.max(1, natural / Math.max(1000, placed.durationMs));
        kind.cues.forEach((c: Cue, n) => {
            const sound = ctx.byId.get(c.id);
            if (!sound) return;
            const startMs = placed.startMs + Math.round(c.ms / f);
            const playMs = Math.min(sound.durationMs, ctx.videoEndMs - startMs);
            if (playMs <= 0) return;
            out.push({
                key: `photo:${placed.shot.id}:${n}`,
                sound: sound.id,
                cutMs: placed.startMs,
                startMs,
                sourceInMs: 0,
                picked: false,
                playMs,
                fadeOutMs: playMs < sound.durationMs ? Math.min(250, Math.round(0.35 * playMs)) : 0,
                gain: c.gain * ctx.speech.gainAt(startMs + sound.peakMs),
            });
        });
    }
    return out;
}

const EDITOR_SPACING_MS: Record<string, number> = { fewer: 3500, normal: 1800, more: 900 };
const PEN_MARKS = ["circle", "underline", "arrow", "highlight", "cross", "tick", "callout"];

const BED_OF_ATMOSPHERE: Record<string, { sound: string; gain: number }> = {
    rain: { sound: "made-rain", gain: 0.9 },
    snow: { sound: "made-wind", gain: 0.45 },
    fog: { sound: "made-wind", gain: 0.4 },
    dust: { sound: "made-wind", gain: 0.3 },
    smoke: { sound: "made-wind", gain: 0.35 },
    leaves: { sound: "made-wind", gain: 0.45 },
    embers: { sound: "made-fire", gain: 0.75 },
    birds: { sound: "made-birds", gain: 0.7 },
};
const STRENGTH_FACTOR: Record<string, number> = { light: 0.6, medium: 0.8, heavy: 1 };

/** When a word of a scene starts on the video's timeline; undefined for a word the scene has no timing for. */
/**
 * When a camera key on a word falls in the video, as the camera places it: the word's start (its timing, or its
 * place in the text for a scene not timed yet) plus the key's offset, kept within the shot.
 */
function keyAt(placed: PlacedShot, word: unknown, offsetMs: number): number | undefined {
    if (typeof word !== "number" || !Number.isInteger(word)) return undefined;
    const start = wordStarts(placed.scene, sceneLength(placed.scene))[word];
    if (start === undefined) return undefined;
    const sceneStart = placed.startMs - placed.offsetMs;
    return Math.min(Math.max(sceneStart + start + offsetMs, placed.startMs), placed.startMs + placed.durationMs);
}

function records(v: unknown): Record<string, unknown>[] {
    if (Array.isArray(v)) return v.filter((x): x is Record<string, unknown> => typeof x === "object" && x !== null);
    return typeof v === "object" && v !== null ? [v as Record<string, unknown>] : [];
}

function editorSounds(
    ctx: Context,
    shots: readonly PlacedShot[],
    placedBefore: readonly SoundCueRecord[],
): SoundCueRecord[] {
    const { project, library, byId } = ctx;
    const level = (project as EditedProject).editing ?? "normal";
    const spacing = EDITOR_SPACING_MS[level] ?? EDITOR_SPACING_MS.normal!;
    const peaks = placedBefore.map((c) => peakOf(c, byId));
    const marker = drawnLook(project);
    const pens = library.filter((s) => s.category === "pencil" && s.id.includes(marker ? "marker" : "pencil"));
    const swishes = library.filter((s) => s.category === "swish");
    const stampSound = byId.get("thump-soft-1") ?? library.find((s) => s.category === "thump");
    let penTurn = 0;
    let swishTurn = 0;

    // Marks and punch-ins in time order, each kept away from every peak placed before it.
    const wanted: { at: number; kind: "pen" | "stamp" | "punch"; key: string }[] = [];
    for (const placed of shots) {
        const { scene, shot } = placed;
        // Each drawn mark sounds when it starts to draw (a mark on a thing waits for the camera to hold).
        markStarts(project, scene, shot).forEach(({ kind, startMs }, n) => {
            const at = placed.startMs + startMs;
            if (PEN_MARKS.includes(kind)) wanted.push({ at: at + 180, kind: "pen", key: `edit:mark:${shot.id}:${n}` });
            else if (kind === "stamp") wanted.push({ at: at + 120, kind: "stamp", key: `edit:mark:${shot.id}:${n}` });
        });
        const keys = records((shot.animation?.kenBurns as { keys?: unknown } | undefined)?.keys);
        const first = keys.find((k) => k.offsetMs === -60 && keys.some((o) => o.offsetMs === 540 && o.word === k.word));
        const firstAt = first && keyAt(placed, first.word, -60);
        if (firstAt !== undefined) wanted.push({ at: firstAt + 200, kind: "punch", key: `edit:punch:${shot.id}` });
    }
    wanted.sort((a, b) => a.at - b.at);
    const out: SoundCueRecord[] = [];
    for (const w of wanted) {
        if (peaks.some((p) => Math.abs(p - w.at) < spacing)) continue;
        let sound: LibrarySound | undefined;
        let gain: number;
        if (w.kind === "pen") {
            sound = pens.length > 0 ? pens[penTurn++ % pens.length] : undefined;
            gain = 0.75;
        } else if (w.kind === "stamp") {
            sound = stampSound;
            gain = 0.6;
        } else {
            sound = swishes.length > 0 ? swishes[swishTurn++ % swishes.length] : undefined;
            gain = 0.4;
        }
        if (!sound) continue;
        const at = placedAt(sound, w.at);
        out.push({
            key: w.key,
            sound: sound.id,
            cutMs: w.at,
            ...at,
            picked: false,
            fadeOutMs: 0,
            gain: gain * ctx.speech.gainAt(w.at),
        });
        peaks.push(w.at);
    }
    return [...out, ...beds(ctx, shots)];
}

/** Ambience beds under the shots with an atmosphere; a bed carries on over gaps of at most 1500 ms. */
function beds(ctx: Context, shots: readonly PlacedShot[]): SoundCueRecord[] {
    const runs: { sound: LibrarySound; gain: number; from: number; to: number; first: Shot }[] = [];
    for (const placed of shots) {
        // Only an atmosphere that is drawn has its bed: a shot that became a clip or a graphic keeps its choice unseen.
        const a = isPlainPicture(placed.scene, placed.shot) ? readAtmos(placed.shot.atmos) : undefined;
        if (!a) continue;
        const bed = BED_OF_ATMOSPHERE[a.kind];
        const sound = bed && ctx.byId.get(bed.sound);
        if (!bed || !sound) continue;
        const gain = bed.gain * (STRENGTH_FACTOR[a.strength] ?? STRENGTH_FACTOR.medium!);
        const end = placed.startMs + placed.durationMs;
        const last = [...runs].reverse().find((r) => r.sound === sound);
        if (last && placed.startMs - last.to <= 1500) {
            last.to = Math.max(last.to, end);
            last.gain = Math.max(last.gain, gain);
        } else runs.push({ sound, gain, from: placed.startMs, to: end, first: placed.shot });
    }
    const out: SoundCueRecord[] = [];
    for (const r of runs) {
        const startMs = Math.max(0, r.from - 800);
        const endMs = Math.min(ctx.videoEndMs, r.to + 800);
        const length = endMs - startMs;
        if (length < 600) continue;
        const fade = Math.min(800, Math.floor(length / 3));
        out.push({
            key: `edit:bed:${r.first.id}:${r.sound.id}`,
            sound: r.sound.id,
            cutMs: startMs,
            startMs,
            sourceInMs: r.sound.durationMs > 0 ? startMs % r.sound.durationMs : 0,
            picked: false,
            playMs: length,
            fadeOutMs: fade,
            fadeInMs: fade,
            gain: round3(r.gain * 0.55),
            looped: true,
        });
    }
    return out;
}

/** Every sound cue of the video, sorted by start. The library is passed in (the built-in table in the program). */
export function soundCues(
    project: Project,
    library: readonly LibrarySound[],
    shots: readonly PlacedShot[] = placedShots(project),
    // The caller's own timeline and cuts of the project, when it has them already.
    timeline: ProjectTimeline = sceneTimeline(project),
    cuts: readonly Cut[] = cutList(project, shots),
): SoundCueRecord[] {
    const sfx = readSfx(project);
    if (!sfx.enabled || !(sfx.volume > 0) || library.length === 0) return [];
    const byId = new Map(library.map((s) => [s.id, s]));
    const ctx: Context = {
        project,
        library,
        byId,
        speech: new SpeechIndex(
            speechSpans(project, timeline),
            (project.sfx as { avoidSpeech?: unknown } | undefined)?.avoidSpeech !== false,
        ),
        videoEndMs: timeline.totalMs,
    };
    const placedByShot = new Map(shots.map((p) => [p.shot, p]));
    const placed = [...cutSounds(ctx, cuts, placedByShot), ...hookSounds(ctx), ...treatmentSounds(ctx, shots)];
    const editor = editorCutting(project) ? editorSounds(ctx, shots, placed) : [];
    return [...placed, ...editor].sort((a, b) => a.startMs - b.startMs);
}

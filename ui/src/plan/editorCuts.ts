// Cutting like an editor: for every cut of the video, a hard cut or a transition chosen from what the new line says,
// in the project's cut style ("family"); some cuts moved a word earlier or later (L and J cuts), to break an even
// rhythm, or onto the music's beat. Also the user's own choice of a transition and of a cut's shift.

import type { Project, Scene, Shot, WordTiming } from "../project/document";
import { splitWords } from "../project/document";
import { soloShotId } from "../project/ids";
import { isDataFootage } from "../project/spoken";
import { projectTimeline, shotLimits, timeShots, wordStarts } from "../project/timing";
import { fnv1a } from "../draw/card/cardInputs";
import { requestRange } from "../render/assemble";
import type { EditMemoryEntry } from "../render/editMemory";
import { activeTreatment } from "../tables/catalog";
import { drawnLook } from "../tables/styles";
import { DRAWN_WIPES, fittedTransitionMs, transitionOf } from "../tables/transitions";
import { cutReason, REASON_TEXTS, type CutReason } from "./cutReasons";
import { nearestBeat } from "../timeline/beat";

export type EditingLevel = "off" | "fewer" | "normal" | "more";
export type EditFamily = "documentary" | "energetic" | "clean" | "drawn";

export interface MusicBeats {
    key: string;
    bpm: number;
    confidence: number;
    beats: number[];
    durationMs: number;
}

/** The project fields the editor reads and writes. */
export type EditedProject = Project & {
    editing?: string;
    editStyle?: string;
    editFamily?: string;
    musicBeats?: MusicBeats;
};

export const EDITING_LEVELS: { id: EditingLevel; label: string; hint: string }[] = [
    {
        id: "off",
        label: "Off",
        hint: "The app's plain cuts, as before: a short dip at every cut. No J or L cuts, no editor sounds.",
    },
    {
        id: "fewer",
        label: "Fewer",
        hint: "Hard cuts nearly everywhere; a transition only where the words clearly call for one.",
    },
    {
        id: "normal",
        label: "Normal",
        hint: "Hard cuts, a transition where the words call for one, J and L cuts on about half the sentence breaks.",
    },
    { id: "more", label: "More", hint: "More transitions and J and L cuts, still never on every cut." },
];

export const CUT_STYLES: { id: "auto" | EditFamily; label: string; hint: string }[] = [
    {
        id: "auto",
        label: "Auto",
        hint: "Picks a family your last videos did not use, so your channel does not look like one template.",
    },
    { id: "documentary", label: "Documentary", hint: "Dissolves between places and times, whip pans on action." },
    { id: "energetic", label: "Energetic", hint: "Whip pans, zooms through and slices; dissolves only for time." },
    { id: "clean", label: "Clean", hint: "Almost all hard cuts; a dissolve only for a jump in time." },
    { id: "drawn", label: "Drawn", hint: "Scribble, marker and ink wipes, for drawn and doodle styles." },
];

interface LevelParams {
    minAtScene: number;
    minWithin: number;
    plainEvery: number;
    gapMs: number;
    restMs: number;
    jlEvery: number;
}

const LEVELS: Record<Exclude<EditingLevel, "off">, LevelParams> = {
    fewer: { minAtScene: 2, minWithin: 3, plainEvery: 0, gapMs: 18000, restMs: 40000, jlEvery: 4 },
    normal: { minAtScene: 1, minWithin: 2, plainEvery: 4, gapMs: 9000, restMs: 20000, jlEvery: 2 },
    more: { minAtScene: 1, minWithin: 2, plainEvery: 2, gapMs: 5000, restMs: 10000, jlEvery: 1 },
};

const MIN_BEAT_CONFIDENCE = 0.35;
const MIN_SHOT_KEEP_MS = 1500;
const MAX_SHIFT_MS = 900;

export interface EditorCutCounts {
    transitions: number;
    jl: number;
    beat: number;
    vary: number;
    kept: number;
    family?: string;
}

export interface EditorCutsResult extends EditorCutCounts {
    /** The project with the cuts written; the same object when nothing was planned. */
    project?: Project;
}

const ZERO: EditorCutCounts = { transitions: 0, jl: 0, beat: 0, vary: 0, kept: 0 };

/** The cut style: the chosen one, else the one used before, else one the user's last videos did not use. */
export function chooseFamily(project: EditedProject, memory: readonly EditMemoryEntry[]): EditFamily {
    const style = project.editStyle;
    if (style === "documentary" || style === "energetic" || style === "clean" || style === "drawn") return style;
    const before = project.editFamily;
    if (before === "documentary" || before === "energetic" || before === "clean" || before === "drawn") return before;
    const pacing = project.director?.pacing;
    const order: EditFamily[] = drawnLook(project)
        ? ["drawn", "documentary", "clean"]
        : pacing === "punchy"
          ? ["energetic", "documentary", "clean"]
          : pacing === "documentary" || pacing === "calm"
            ? ["documentary", "clean", "energetic"]
            : ["documentary", "energetic", "clean"];
    const last = memory[0]?.family;
    const recent = memory.slice(0, 3).map((e) => e.family);
    const fresh = order.filter((f) => f !== last);
    return fresh.find((f) => recent.filter((r) => r === f).length < 2) ?? fresh[0] ?? order[0]!;
}

/** The music's beats over the whole video, when the stored analysis is of the current music and sure enough. */
export function videoBeats(project: EditedProject, musicStartMs: number, videoEndMs: number): number[] {
    const mb = project.musicBeats;
    const music = project.music;
    if (!mb || !music?.enabled || !music.path || mb.key !== music.path) return [];
    if (!(mb.confidence >= MIN_BEAT_CONFIDENCE) || !(mb.durationMs > 0) || mb.beats.length === 0) return [];
    const out: number[] = [];
    for (let offset = musicStartMs; offset < videoEndMs; offset += mb.durationMs) {
        for (const b of mb.beats) {
            const t = offset + b;
            if (t < videoEndMs) out.push(t);
        }
    }
    return out.sort((a, b) => a - b);
}

interface Cut {
    scene: Scene;
    shot: Shot;
    sceneChange: boolean;
    /** Start of the scene in the video. */
    sceneStartMs: number;
    /** Where the cut sits in its scene before any shift. */
    baseMs: number;
    plannedMs: number;
    prevMs: number;
    ownMs: number;
    words: string[];
    /** Start of every narration word of the scene (scene time) and whether they are real timings. */
    starts: number[];
    timings?: WordTiming[];
    firstWord?: number;
    kind: string;
    why: string;
    matched?: CutReason;
    shift?: { ms: number; why: "l" | "j" | "vary" | "beat" };
    jlEligible: boolean;
}

const SENTENCE_END = /[.!?…।۔]["'”’»)\]]*$/u;
const FUNCTION_WORDS = new Set(
    (
        "a an the and but or nor so yet for of to in on at by from with as is was are were be been it its he she " +
        "we they i you this that these those his her their our my your not no if when while then than because " +
        "although though which where there about after before under would could should might into onto upon"
    ).split(" "),
);

const bare = (word: string): string => word.toLowerCase().replace(/[^\p{L}\p{N}'-]/gu, "");

/** The cuts of the video in order: every shot start except the first (only the first shot of a board scene). */
function collectCuts(project: EditedProject): Cut[] {
    const { leadInMs } = requestRange(project);
    const timeline = projectTimeline(project.scenes, leadInMs);
    const limits = shotLimits(project);
    const cuts: Cut[] = [];
    let first = true;
    let prevMs = 0;
    for (const { scene, startMs, durationMs: L } of timeline.items) {
        const unshifted: Scene =
            scene.shots && scene.shots.length > 0
                ? { ...scene, shots: scene.shots.map(({ cutShift: _c, ...s }) => s as Shot) }
                : scene;
        const times = timeShots(unshifted, project.sourceMode, L, limits).filter((t) => t.timed);
        const words = splitWords(scene.narration);
        const timings = scene.words && scene.words.length === words.length ? scene.words : undefined;
        const starts = wordStarts(scene, L);
        const count = scene.board?.on ? Math.min(1, times.length) : times.length;
        for (let i = 0; i < count; i++) {
            const t = times[i]!;
            const original = (scene.shots && scene.shots.length > 0 ? scene.shots[i] : undefined) ?? t.shot;
            const ownMs = scene.board?.on ? L : t.durationMs;
            if (first) {
                first = false;
                prevMs = ownMs;
                continue;
            }
            const sceneChange = i === 0;
            const from = !sceneChange && typeof original.fromWord === "number" ? original.fromWord : undefined;
            const nextFrom = i + 1 < times.length ? scene.shots?.[i + 1]?.fromWord : undefined;
            let lineWords: string[];
            if (from !== undefined)
                lineWords = words.slice(from, typeof nextFrom === "number" ? nextFrom : words.length);
            else {
                const end = t.startMs + t.durationMs;
                lineWords = words.filter((_, k) => starts[k]! >= t.startMs && starts[k]! < end);
            }
            const lead = isDataFootage(original.footage) ? 300 : 150;
            const baseMs = from !== undefined && starts[from] !== undefined ? starts[from]! - lead : t.startMs;
            cuts.push({
                scene,
                shot: original,
                sceneChange,
                sceneStartMs: startMs,
                baseMs,
                plannedMs: t.startMs,
                prevMs,
                ownMs,
                words: lineWords,
                starts,
                timings,
                firstWord: from,
                kind: "none",
                why: "",
                jlEligible: false,
            });
            prevMs = ownMs;
        }
    }
    return cuts;
}

function familyKind(family: EditFamily, reason: string, whip: () => string, wipe: () => string): string | undefined {
    switch (family) {
        case "clean":
            return reason === "time" || reason === "quiet" ? "dissolve" : undefined;
        case "energetic":
            if (reason === "time" || reason === "quiet") return "dissolve";
            if (reason === "inside") return "zoom-through";
            if (reason === "tech") return "slice";
            return whip();
        case "drawn":
            if (reason === "quiet") return "dissolve";
            if (reason === "tech") return "slice";
            return wipe();
        case "documentary":
            if (reason === "action") return whip();
            if (reason === "inside") return "zoom-through";
            if (reason === "tech") return "slice";
            return "dissolve";
    }
}

const userTransition = (shot: Shot): boolean => shot.transitionBy === "user" && typeof shot.transition === "string";

/** Transitions of every cut, with the text saying why. */
function chooseTransitions(project: EditedProject, cuts: Cut[], family: EditFamily, params: LevelParams): void {
    const drawn = drawnLook(project);
    let whipTurn = fnv1a(project.id) % 2;
    let wipeTurn = fnv1a(project.id + ":doodle") % 3;
    const nextWhip = () => (whipTurn % 2 === 0 ? "whip" : "whip-right");
    const nextWipe = () => DRAWN_WIPES[wipeTurn % 3]!;
    let lastAt = -Infinity;
    let lastKind: string | undefined;
    const lastOfKind = new Map<string, number>();
    let plainCount = 0;
    for (const cut of cuts) {
        const at = cut.sceneStartMs + cut.plannedMs;
        const hard = (why: string) => {
            cut.kind = "none";
            cut.why = why;
        };
        const carryOn = cut.sceneChange ? "Hard cut: a change of scene" : "Hard cut: the line carries on";
        if (activeTreatment(cut.shot)?.kind === "torn-reveal") {
            hard("Hard cut: the torn reveal is its own transition");
            continue;
        }
        const reason = cutReason(cut.words);
        const card = cut.shot.footage === "motion-graphic" || isDataFootage(cut.shot.footage);
        if (card && !(reason && reason.strength >= 3)) {
            hard("Hard cut: a chart, map or card brings its own motion");
            continue;
        }
        const needed = Math.max(cut.sceneChange ? params.minAtScene : params.minWithin, family === "clean" ? 3 : 0);
        let chosen: string | undefined;
        if (reason && reason.strength >= needed && !(reason.id === "quiet" && !cut.sceneChange)) chosen = reason.id;
        else if (cut.sceneChange && params.plainEvery > 0 && family !== "clean") {
            plainCount++;
            if (plainCount % params.plainEvery === 0) chosen = "plain";
        }
        if (!chosen) {
            hard(carryOn);
            continue;
        }
        let kind = familyKind(family, chosen, nextWhip, nextWipe);
        if (kind && DRAWN_WIPES.includes(kind) && !drawn) kind = "dissolve";
        const gap = chosen !== "plain" && reason!.strength >= 3 ? 4000 : params.gapMs;
        if (kind && at - lastAt < gap) kind = undefined;
        if (kind && kind !== "dissolve" && at - (lastOfKind.get(kind) ?? -Infinity) < params.restMs) kind = undefined;
        if (kind && kind !== "dissolve" && kind === lastKind) kind = undefined;
        if (kind && fittedTransitionMs(kind, cut.prevMs, cut.ownMs) <= 0) {
            kind =
                kind !== "slice" && fittedTransitionMs("dissolve", cut.prevMs, cut.ownMs) > 0 ? "dissolve" : undefined;
        }
        if (!kind) {
            hard(carryOn);
            continue;
        }
        if (kind === "whip" || kind === "whip-right") whipTurn++;
        if (DRAWN_WIPES.includes(kind)) wipeTurn++;
        cut.kind = kind;
        const label = transitionOf(kind)?.label ?? kind;
        const text = REASON_TEXTS[chosen as keyof typeof REASON_TEXTS];
        cut.why = chosen === "plain" ? `${label}: ${text}` : `${label}: ${text} (“${reason!.words}”)`;
        cut.matched = chosen === "plain" ? undefined : reason;
        lastAt = at;
        lastKind = kind;
        lastOfKind.set(kind, at);
    }
}

/** Whether the cut may be moved: a hard cut inside a fully timed scene, on a plain picture, where it was planned. */
function markJlEligible(cuts: Cut[]): void {
    for (const cut of cuts) {
        const kind = userTransition(cut.shot) ? cut.shot.transition : cut.kind;
        cut.jlEligible =
            kind === "none" &&
            !cut.sceneChange &&
            cut.timings !== undefined &&
            cut.shot.footage !== "motion-graphic" &&
            !isDataFootage(cut.shot.footage) &&
            !cut.scene.board?.on &&
            cut.firstWord !== undefined &&
            Math.abs(cut.plannedMs - cut.baseMs) <= 5;
    }
}

const fits = (cut: Cut, shift: number): boolean =>
    cut.prevMs + shift >= MIN_SHOT_KEEP_MS && cut.ownMs - shift >= MIN_SHOT_KEEP_MS;

/** The shift of an L cut (the picture comes on the last word of the line before), when it fits. */
function lShift(cut: Cut): number | undefined {
    const w = cut.firstWord!;
    if (w < 1) return undefined;
    const shift = cut.starts[w - 1]! - 40 - cut.baseMs;
    return shift >= -900 && shift <= -200 && fits(cut, shift) ? shift : undefined;
}

/** Camera keys and marks of the shot that sit on a time (scene time) within 200 ms. */
function somethingOn(cut: Cut, ms: number): boolean {
    const near = (t: number) => Math.abs(t - ms) <= 200;
    for (const m of cut.shot.marks ?? []) {
        const word = (m as { word?: unknown }).word;
        if (typeof word === "number" && cut.starts[word] !== undefined && near(cut.starts[word]!)) return true;
    }
    const keys = (cut.shot.animation?.kenBurns as { keys?: unknown } | undefined)?.keys;
    if (Array.isArray(keys)) {
        for (const k of keys as { ms?: unknown; word?: unknown; offsetMs?: unknown }[]) {
            const offset = typeof k.offsetMs === "number" ? k.offsetMs : 0;
            if (typeof k.word === "number" && cut.starts[k.word] !== undefined && near(cut.starts[k.word]! + offset))
                return true;
            if (typeof k.ms === "number" && near(cut.plannedMs + k.ms)) return true;
        }
    }
    return false;
}

/** The shift of a J cut (the line is heard before its picture), when its first word is short and nothing sits on it. */
function jShift(cut: Cut, words: readonly string[]): number | undefined {
    const w = cut.firstWord!;
    const first = bare(words[w] ?? "");
    if (first.length > 4 && !FUNCTION_WORDS.has(first)) return undefined;
    if (cut.starts[w + 1] === undefined || somethingOn(cut, cut.starts[w]!)) return undefined;
    const shift = cut.starts[w + 1]! - 60 - cut.baseMs;
    return shift >= 200 && shift <= 700 && fits(cut, shift) ? shift : undefined;
}

function tryShift(cut: Cut, order: ("l" | "j")[]): { ms: number; why: "l" | "j" } | undefined {
    const words = splitWords(cut.scene.narration);
    for (const why of order) {
        const ms = why === "l" ? lShift(cut) : jShift(cut, words);
        if (ms !== undefined) return { ms, why };
    }
    return undefined;
}

function planJl(cuts: Cut[], every: number): void {
    if (every <= 0) return;
    let breaks = 0;
    let tried = 0;
    for (const cut of cuts) {
        if (!cut.jlEligible || cut.firstWord! < 1) continue;
        const before = splitWords(cut.scene.narration)[cut.firstWord! - 1] ?? "";
        if (!SENTENCE_END.test(before)) continue;
        breaks++;
        if (breaks % every !== 0) continue;
        tried++;
        const shift = tryShift(cut, tried % 3 === 0 ? ["j", "l"] : ["l", "j"]);
        if (shift) cut.shift = shift;
    }
}

const cutTime = (cut: Cut): number => cut.sceneStartMs + cut.baseMs + (cut.shift?.ms ?? 0);

/** Breaks runs of three or more nearly equal intervals between cuts with one L or J cut near each run's middle. */
function planRhythm(cuts: Cut[]): number {
    let moved = 0;
    let a = 0;
    while (a + 2 < cuts.length) {
        const first = cutTime(cuts[a + 1]!) - cutTime(cuts[a]!);
        let b = a;
        while (b + 1 < cuts.length - 1) {
            const next = cutTime(cuts[b + 2]!) - cutTime(cuts[b + 1]!);
            if (!(first > 0) || Math.abs(next - first) > 0.12 * first) break;
            b++;
        }
        // Intervals a..b (cuts a..b+1) are even.
        if (b - a + 1 >= 3) {
            const middle = (a + b + 1) / 2;
            const candidates = cuts
                .slice(a + 1, b + 1)
                .map((cut, k) => ({ cut, d: Math.abs(a + 1 + k - middle) }))
                .filter(({ cut }) => cut.jlEligible && !cut.shift)
                .sort((x, y) => x.d - y.d);
            for (const { cut } of candidates) {
                const shift = tryShift(cut, ["l", "j"]);
                if (shift) {
                    cut.shift = { ms: shift.ms, why: "vary" };
                    moved++;
                    break;
                }
            }
            a = b + 1;
        } else a++;
    }
    return moved;
}

/** Whether a time (scene time) is a pause in the speech: near a word start, between words, or before the first. */
function inPause(cut: Cut, ms: number): boolean {
    const words = cut.timings!;
    if (words.length === 0 || ms <= words[0]!.startMs) return true;
    for (let i = 0; i < words.length; i++) {
        if (Math.abs(words[i]!.startMs - ms) <= 80) return true;
        const next = words[i + 1];
        if (next && ms >= words[i]!.endMs + 20 && ms <= next.startMs - 20) return true;
    }
    return false;
}

function planBeats(cuts: Cut[], beats: readonly number[]): number {
    if (beats.length === 0) return 0;
    let moved = 0;
    for (const cut of cuts) {
        if (!cut.jlEligible) continue;
        const at = cutTime(cut);
        const beat = nearestBeat(beats, at)!;
        const d = beat - at;
        if (Math.abs(d) < 15 || Math.abs(d) > 130) continue;
        const shift = (cut.shift?.ms ?? 0) + d;
        if (Math.abs(shift) > MAX_SHIFT_MS || !fits(cut, shift)) continue;
        if (!inPause(cut, cut.baseMs + shift)) continue;
        const why = cut.shift && cut.shift.why !== "vary" ? cut.shift.why : "beat";
        cut.shift = { ms: Math.round(shift), why };
        moved++;
    }
    return moved;
}

const SHIFT_TEXTS = {
    l: "L cut: the picture comes on the last word of the line before",
    j: "J cut: the line is heard a word before its picture",
    vary: "moved to vary the rhythm",
    beat: "on the music's beat",
} as const;

function shiftText(cut: Cut, beats: readonly number[]): string {
    if (!cut.shift) return "";
    let text = ` · ${SHIFT_TEXTS[cut.shift.why]}`;
    if (cut.shift.why !== "beat" && beats.length > 0) {
        const at = cutTime(cut);
        if (Math.abs(nearestBeat(beats, at)! - at) <= 15) text += ", on the beat";
    }
    return text;
}

type ShotEdit = (sceneId: string, shotId: string, edit: (fields: Record<string, unknown>) => void) => void;

/** A copy of the project whose shots (or a scene's own picture fields) can be edited by id. */
function editable(project: Project): { project: Project; edit: ShotEdit } {
    const scenes = project.scenes.map((s) =>
        s.shots && s.shots.length > 0 ? { ...s, shots: s.shots.map((sh) => ({ ...sh })) } : { ...s },
    );
    const edit: ShotEdit = (sceneId, shotId, fn) => {
        const scene = scenes.find((s) => s.id === sceneId);
        if (!scene) return;
        if (scene.shots && scene.shots.length > 0) {
            const shot = scene.shots.find((sh) => sh.id === shotId);
            if (shot) fn(shot as Record<string, unknown>);
        } else if (shotId === soloShotId(sceneId)) fn(scene as Record<string, unknown>);
    };
    return { project: { ...project, scenes }, edit };
}

function dropEditorWork(fields: Record<string, unknown>): void {
    if (fields.transitionBy !== "user") {
        if (fields.transitionBy === "editor") delete fields.transition;
        delete fields.transitionBy;
        delete fields.cutWhy;
    }
    delete fields.cutShift;
}

/**
 * Plans every cut of the project and writes the result: transitions with `transitionBy` "editor" and the text saying
 * why, `cutShift` for moved cuts and the cut style in `editFamily`; a user's own transition is kept. With editing
 * "off" it removes the editor's work instead. `memory` is the edit memory of the user's other videos, newest first;
 * the music's beats are read from the project's stored beat analysis.
 */
export function planEditorCuts(
    project: Project | undefined,
    memory: readonly EditMemoryEntry[] = [],
): EditorCutsResult {
    if (!project) return { ...ZERO };
    const p = project as EditedProject;
    const level = (p.editing ?? "normal") as EditingLevel;
    const { project: out, edit } = editable(project);
    const shotIds = (scene: Scene) =>
        scene.shots && scene.shots.length > 0 ? scene.shots.map((s) => s.id) : [soloShotId(scene.id)];
    if (level === "off" || !(level in LEVELS)) {
        for (const scene of project.scenes) for (const id of shotIds(scene)) edit(scene.id, id, dropEditorWork);
        delete (out as EditedProject).editFamily;
        return { ...ZERO, project: out };
    }
    const params = LEVELS[level as Exclude<EditingLevel, "off">];
    const family = chooseFamily(p, memory);
    const cuts = collectCuts(p);
    const { leadInMs } = requestRange(project);
    const end = projectTimeline(project.scenes, leadInMs).totalMs;
    const beats = videoBeats(p, leadInMs, end);
    chooseTransitions(p, cuts, family, params);
    markJlEligible(cuts);
    planJl(cuts, params.jlEvery);
    const vary = planRhythm(cuts);
    const beat = planBeats(cuts, beats);

    // The video's very first shot never has a transition of the editor's.
    const firstScene = project.scenes[0];
    if (firstScene) {
        edit(firstScene.id, shotIds(firstScene)[0]!, (f) => {
            if (f.transitionBy !== "user") dropEditorWork(f);
            else delete f.cutShift;
        });
    }
    let transitions = 0;
    let kept = 0;
    for (const cut of cuts) {
        edit(cut.scene.id, cut.shot.id, (f) => {
            if (userTransition(cut.shot)) {
                kept++;
                delete f.cutWhy;
            } else {
                f.transition = cut.kind;
                f.transitionBy = "editor";
                f.cutWhy = cut.why + shiftText(cut, beats);
                if (cut.kind !== "none") transitions++;
            }
            if (cut.shift) f.cutShift = { ms: Math.round(cut.shift.ms), why: cut.shift.why };
            else delete f.cutShift;
        });
    }
    (out as EditedProject).editFamily = family;
    const jl = cuts.filter((c) => c.shift && (c.shift.why === "l" || c.shift.why === "j")).length;
    return { project: out, transitions, jl, beat, vary, kept, family };
}

export interface ShotEditor {
    updateShot(sceneId: string, shotId: string, fields: Partial<Shot>): void;
}

/** The user's own transition on a shot (undefined clears it); the editor's reason goes with it. */
export function setShotTransition(
    store: ShotEditor,
    sceneId: string,
    shotId: string,
    transition: string | undefined,
): void {
    store.updateShot(
        sceneId,
        shotId,
        transition === undefined
            ? { transition: undefined, transitionBy: undefined, cutWhy: undefined }
            : { transition, transitionBy: "user", cutWhy: undefined },
    );
}

/** Puts a moved cut back where the words put it. */
export function clearCutShift(store: ShotEditor, sceneId: string, shotId: string): void {
    store.updateShot(sceneId, shotId, { cutShift: undefined });
}

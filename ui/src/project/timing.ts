// Scene and shot timing: how long a scene lasts, where scenes sit on the timeline, and the start and length of
// every shot inside a scene (from word anchors, from where its data is spoken, or from weights).

import { splitWords, type Project, type Scene, type SceneAudio, type Shot } from "./document";
import { anchorsValid } from "./anchors";
import { soloShotId } from "./ids";
import { findSpokenData, isDataFootage } from "./spoken";
import { PACINGS } from "../tables/pacings";

export const MIN_SHOT_MS = 1200;

/** A scene's length: its set length, else its take's, else 3000 ms; never shorter than its take or 300 ms. */
export function sceneLength(scene: Pick<Scene, "durationMs" | "audio">): number {
    const take = scene.audio && Number.isFinite(scene.audio.durationMs) ? scene.audio.durationMs : 0;
    const own =
        typeof scene.durationMs === "number" && Number.isFinite(scene.durationMs) ? scene.durationMs : undefined;
    return Math.max(own ?? (scene.audio ? take : 3000), take, 300);
}

export interface TimelineItem {
    scene: Scene;
    startMs: number;
    durationMs: number;
    endMs: number;
}

export interface ProjectTimeline {
    items: TimelineItem[];
    totalMs: number;
}

/** The scenes one after another from a lead-in. */
export function projectTimeline(scenes: readonly Scene[], leadInMs = 0): ProjectTimeline {
    const items: TimelineItem[] = [];
    let t = leadInMs;
    for (const scene of scenes) {
        const d = sceneLength(scene);
        items.push({ scene, startMs: t, durationMs: d, endMs: t + d });
        t += d;
    }
    return { items, totalMs: items.length ? t : leadInMs };
}

export interface ShotLimits {
    pictureMax: number;
    dataMin: number;
    dataMax: number;
    cardMin?: number;
}

/** The shot limits of a project: the director's pacing applies only in AI-director mode. */
export function shotLimits(project: Pick<Project, "sourceMode" | "director">): ShotLimits {
    const pacing = project.sourceMode === "ai-director" ? project.director?.pacing : undefined;
    if (pacing === "documentary") return { pictureMax: 7000, dataMin: 5000, dataMax: 12000, cardMin: 2500 };
    const known = PACINGS.find((p) => p.id === pacing);
    return { pictureMax: known ? known.largest : 4000, dataMin: 3000, dataMax: Infinity, cardMin: 2000 };
}

export interface ShotTime {
    shot: Shot;
    startMs: number;
    durationMs: number;
    /** False for shots beyond what the scene's length can show; they get no time. */
    timed: boolean;
}

/** The scene's shots, or its one implicit shot made of the scene's own picture fields. */
export function sceneShots(scene: Scene, sourceMode: string): Shot[] {
    if (scene.shots && scene.shots.length > 0) return scene.shots;
    const { id, index, narration, audio, words, durationMs, shots, board, host, animation, ...picture } = scene;
    const implicit: Shot = {
        ...picture,
        id: soloShotId(id),
        footage: sourceMode === "ai-director" ? "ai-image" : sourceMode,
        visualPrompt: scene.visualPrompt,
        weight: 1,
    };
    if (animation) implicit.animation = animation;
    return [implicit];
}

/** Start time of every narration word: the take's timings when they match the text, else by character offset. */
export function wordStarts(scene: Pick<Scene, "narration" | "words">, lengthMs: number): number[] {
    const words = splitWords(scene.narration);
    if (scene.words && scene.words.length === words.length) return scene.words.map((w) => w.startMs);
    const text = scene.narration;
    const starts: number[] = [];
    const re = /\S+/g;
    let m: RegExpExecArray | null;
    while ((m = re.exec(text)) !== null) starts.push(Math.round((m.index / text.length) * lengthMs));
    return starts;
}

function minimumOf(shot: Shot, limits: ShotLimits): number {
    if (isDataFootage(shot.footage)) return limits.dataMin;
    if (shot.footage === "motion-graphic") return limits.cardMin ?? MIN_SHOT_MS;
    return MIN_SHOT_MS;
}

function maximumOf(shot: Shot, limits: ShotLimits): number {
    return isDataFootage(shot.footage) ? limits.dataMax : limits.pictureMax;
}

function minimums(shots: readonly Shot[], limits: ShotLimits, L: number): number[] {
    const mins = shots.map((s) => minimumOf(s, limits));
    return mins.reduce((a, b) => a + b, 0) > L ? mins.map(() => MIN_SHOT_MS) : mins;
}

function clampShift(ms: unknown): number {
    return typeof ms === "number" && Number.isFinite(ms) ? Math.max(-900, Math.min(900, ms)) : 0;
}

function anchoredStarts(shots: Shot[], starts: number[], L: number, limits: ShotLimits): number[] | undefined {
    const n = shots.length;
    if (n * MIN_SHOT_MS > L) return undefined;
    const mins = minimums(shots, limits, L);
    const s = shots.map((shot, i) => {
        if (i === 0) return 0;
        const lead = isDataFootage(shot.footage) ? 300 : 150;
        return Math.max(0, (starts[shot.fromWord!] ?? 0) - lead + clampShift(shot.cutShift?.ms));
    });
    for (let i = 1; i < n; i++) s[i] = Math.max(s[i]!, s[i - 1]! + mins[i - 1]!);
    if (n > 1) {
        const last = n - 1;
        const h = s[last]!;
        s[last] = Math.min(h, L - mins[last]!);
        if (isDataFootage(shots[last]!.footage)) s[last] = Math.max(s[last]!, Math.min(h - 1000, L - MIN_SHOT_MS));
        for (let i = n - 2; i >= 1; i--) s[i] = Math.min(s[i]!, s[i + 1]! - mins[i]!);
    }
    for (let i = 0; i < n; i++) {
        const end = i + 1 < n ? s[i + 1]! : L;
        if (end - s[i]! < mins[i]!) return undefined;
    }
    return s.map(Math.round);
}

function spokenStarts(scene: Scene, shots: Shot[], L: number): number[] | undefined {
    const n = shots.length;
    let words: string[];
    let times: number[];
    if (scene.words && scene.words.length > 0) {
        words = scene.words.map((w) => w.word);
        times = scene.words.map((w) => w.startMs);
    } else {
        words = splitWords(scene.narration);
        times = wordStarts({ narration: scene.narration }, L);
    }
    const matched: (number | undefined)[] = [];
    let from = 0;
    for (const shot of shots) {
        const at = findSpokenData(shot, words, from);
        if (at >= 0) {
            matched.push(times[at] ?? 0);
            from = at + 1;
        } else matched.push(undefined);
    }
    if (!matched.some((m) => m !== undefined)) return undefined;
    const points: { index: number; time: number }[] = [{ index: 0, time: 0 }];
    for (let i = 1; i < n; i++) {
        const m = matched[i];
        if (m === undefined) continue;
        const t = Math.max(0, m - 300);
        const prev = points[points.length - 1]!;
        if (t - prev.time >= MIN_SHOT_MS * (i - prev.index) && L - t >= MIN_SHOT_MS * (n - i)) {
            points.push({ index: i, time: t });
        }
    }
    if (points.length < 2) return undefined;
    const starts = new Array<number>(n).fill(0);
    for (let p = 0; p < points.length; p++) {
        const a = points[p]!;
        const b = points[p + 1] ?? { index: n, time: L };
        for (let k = a.index; k < b.index; k++) {
            starts[k] = a.time + ((k - a.index) * (b.time - a.time)) / (b.index - a.index);
        }
    }
    return starts.map(Math.round);
}

function weightedLengths(shots: Shot[], L: number, limits: ShotLimits): number[] {
    const n = shots.length;
    const weights = shots.map((s) =>
        Math.max(0.01, typeof s.weight === "number" && Number.isFinite(s.weight) ? s.weight : 1),
    );
    const total = weights.reduce((a, b) => a + b, 0);
    let shares = weights.map((w) => (w / total) * L);
    const maxs = shots.map((s) => maximumOf(s, limits));
    const maxSum = maxs.reduce((a, b) => a + b, 0);
    if (maxSum < L) {
        shares = maxs.map((m) => (m / maxSum) * L);
    } else if (L < MIN_SHOT_MS * n) {
        shares = shots.map(() => L / n);
    } else {
        const mins = minimums(shots, limits, L);
        for (let round = 0; round < n; round++) {
            let left = 0;
            for (let i = 0; i < n; i++) {
                if (shares[i]! > maxs[i]!) {
                    left += shares[i]! - maxs[i]!;
                    shares[i] = maxs[i]!;
                } else if (shares[i]! < mins[i]!) {
                    left -= mins[i]! - shares[i]!;
                    shares[i] = mins[i]!;
                }
            }
            if (Math.abs(left) < 1) break;
            const room = shares
                .map((s, i) => (left > 0 ? (Number.isFinite(maxs[i]!) ? maxs[i]! : L) - s : s - mins[i]!))
                .map((r) => Math.max(0, r));
            const roomSum = room.reduce((a, b) => a + b, 0);
            if (roomSum <= 0) break;
            shares = shares.map((s, i) => s + (left * room[i]!) / roomSum);
        }
    }
    const lengths: number[] = [];
    let used = 0;
    for (let i = 0; i < n - 1; i++) {
        const d = Math.round(shares[i]!);
        lengths.push(d);
        used += d;
    }
    lengths.push(L - used);
    const last = n - 1;
    if (n >= 2 && lengths[last]! < MIN_SHOT_MS) {
        let longest = 0;
        for (let i = 1; i < last; i++) if (lengths[i]! > lengths[longest]!) longest = i;
        const need = MIN_SHOT_MS - lengths[last]!;
        if (lengths[longest]! - need >= MIN_SHOT_MS) {
            lengths[longest] = lengths[longest]! - need;
            lengths[last] = MIN_SHOT_MS;
        }
    }
    return lengths;
}

/** Start and length of every shot of a scene that lasts `L` ms. */
export function timeShots(scene: Scene, sourceMode: string, L: number, limits: ShotLimits): ShotTime[] {
    const all = sceneShots(scene, sourceMode);
    const n = Math.min(all.length, Math.max(1, Math.floor(L / MIN_SHOT_MS)));
    const shots = all.slice(0, n);
    const wordCount = splitWords(scene.narration).length;

    let starts: number[] | undefined;
    if (anchorsValid(shots, wordCount)) starts = anchoredStarts(shots, wordStarts(scene, L), L, limits);
    if (!starts && n > 1) starts = spokenStarts(scene, shots, L);

    let lengths: number[];
    if (starts) {
        if (Number.isFinite(limits.dataMax)) {
            for (let i = 0; i < n - 1; i++) {
                if (!isDataFootage(shots[i]!.footage)) continue;
                const cap = starts[i]! + limits.dataMax;
                const afterNext = i + 2 < n ? starts[i + 2]! : L;
                if (starts[i + 1]! > cap && afterNext - cap >= MIN_SHOT_MS) starts[i + 1] = cap;
            }
        }
        lengths = starts.map((s, i) => (i + 1 < n ? starts![i + 1]! : L) - s);
    } else {
        lengths = weightedLengths(shots, L, limits);
        starts = [];
        let t = 0;
        for (const d of lengths) {
            starts.push(t);
            t += d;
        }
    }
    const out: ShotTime[] = shots.map((shot, i) => ({
        shot,
        startMs: starts![i]!,
        durationMs: lengths[i]!,
        timed: true,
    }));
    for (const shot of all.slice(n)) out.push({ shot, startMs: L, durationMs: 0, timed: false });
    return out;
}

/**
 * Where a scene's take starts in its own file. In a project voiced from the user's recording, each take is a slice
 * cut out of the recording, a file of its own whose `sourceInMs` says where in the recording it was cut (the whole
 * recording plays from there when the takes run back to back): the slice starts at its own beginning. Any other take
 * starts at its `sourceInMs`.
 */
export function takeStartMs(
    project: Pick<Project, "voiceover">,
    audio: Pick<SceneAudio, "path" | "sourceInMs">,
): number {
    const recording = project.voiceover?.path;
    if (recording && audio.path !== recording) return 0;
    return Math.max(0, Number(audio.sourceInMs) || 0);
}

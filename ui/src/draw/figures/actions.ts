// Figure motion over time: the 12 actions of scene figures, action sequences, the presenter's pose and
// mood timelines and the idle motion (bob, sway, blinks) every standing figure shows.
import { easeInOutCubic, easeOutCubic } from "../math/easing";
import {
    ARM_POSES,
    STANDING_LEGS,
    type ArmPose,
    type HeldProp,
    type LegPose,
    type Mood,
    type PoseName,
} from "./figureTypes";

export const ACTIONS = [
    "idle",
    "walk",
    "run",
    "jump",
    "fall",
    "sit",
    "point",
    "wave",
    "celebrate",
    "carry",
    "push",
    "argue",
] as const;
export type Action = (typeof ACTIONS)[number];

export interface ActionState {
    pose: ArmPose;
    legs: LegPose;
    lean: number;
    lift: number;
    fall: number;
    props: HeldProp[];
    mood?: Mood;
}

const clamp01 = (x: number) => Math.min(1, Math.max(0, x));
const TAU = Math.PI * 2;

/** The phase offset of a figure's cyclic actions, so a crowd does not move in step. */
export const phaseOffset = (seed: number): number => (((seed % 7) + 7) % 7) * 0.13;

function still(): ActionState {
    return { pose: ARM_POSES.idle, legs: STANDING_LEGS, lean: 0, lift: 0, fall: 0, props: [] };
}

function stride(phi: number, swing: number, bend: number, spread = 0.6): LegPose {
    const s = Math.sin(phi);
    return { L: [swing * s, bend * Math.max(0, s)], R: [-swing * s, bend * Math.max(0, -s)], spread };
}

/** The state of an action `t` seconds after it began, for a figure of the given seed. */
export function actionState(action: string, t: number, seed: number): ActionState {
    const tc = t + phaseOffset(seed);
    const base = still();
    switch (action) {
        case "walk":
        case "carry": {
            const phi = (TAU * tc) / 0.9;
            const legs = stride(phi, 24, 34);
            if (action === "carry") {
                return { ...base, legs, lean: 0.02, pose: { L: [5, -40], R: [5, -40], hand: "open" }, props: ["box"] };
            }
            const arm = 22 * Math.sin(phi);
            return { ...base, legs, lean: 0.04, pose: { L: [10 + arm, -10], R: [10 - arm, -10], hand: "fist" } };
        }
        case "run": {
            const phi = (TAU * tc) / 0.55;
            const arm = 45 * Math.sin(phi);
            return {
                ...base,
                legs: stride(phi, 40, 78),
                lean: 0.16,
                lift: 10 * Math.abs(Math.sin(2 * phi)),
                pose: { L: [25 + arm, -70], R: [25 - arm, -70], hand: "fist" },
            };
        }
        case "jump": {
            const p = (tc % 1.3) / 1.3;
            const crouch: LegPose = { L: [30, 60], R: [30, 60], spread: 0.7 };
            if (p < 0.22 || p > 0.78) {
                const depth = Math.sin(Math.PI * (p < 0.22 ? p / 0.22 : (p - 0.78) / 0.22));
                return {
                    ...base,
                    mood: "happy",
                    legs: { L: [30 * depth, 60 * depth], R: [30 * depth, 60 * depth], spread: 0.6 + 0.1 * depth },
                    pose: { L: [10 + 20 * depth, -20], R: [10 + 20 * depth, -20], hand: "fist" },
                };
            }
            const q = (p - 0.22) / 0.56;
            const up = Math.sin(Math.PI * q);
            const arm = 10 + 140 * up;
            return {
                ...base,
                mood: "happy",
                lift: 130 * up,
                legs: { ...crouch, L: [10 * up, 20 * up], R: [10 * up, 20 * up] },
                pose: { L: [arm, 10], R: [arm, 10], hand: q > 0.4 ? "open" : "fist" },
            };
        }
        case "fall": {
            const s = clamp01((t - 0.12) / 0.55);
            const flail = Math.sin(t * 18);
            const after = t - 0.67;
            return {
                ...base,
                mood: "worried",
                fall: (-Math.PI / 2) * s * s,
                lift: after > 0 ? 16 * Math.exp(-7 * after) * Math.abs(Math.sin(after * 14)) : 0,
                pose: {
                    L: [90 + 40 * flail * (1 - s), 30],
                    R: [110 - 40 * flail * (1 - s), 30],
                    hand: s > 0.3 ? "open" : "fist",
                },
            };
        }
        case "sit": {
            const e = easeInOutCubic(clamp01(t / 0.6));
            const spread = 0.6 + (0.55 - 0.6) * e;
            return {
                ...base,
                legs: { L: [88 * e, 88 * e], R: [88 * e, 88 * e], spread },
                pose: { L: [10 + 30 * e, -6 - 40 * e], R: [10 + 30 * e, -6 - 40 * e], hand: "open" },
                props: ["seat"],
            };
        }
        case "point": {
            const r = ARM_POSES.point.R;
            return { ...base, pose: { ...ARM_POSES.point, R: [r[0] + 3 * Math.sin(tc * 2.2), r[1]] } };
        }
        case "wave": {
            const r = ARM_POSES.wave.R;
            return { ...base, mood: "happy", pose: { ...ARM_POSES.wave, R: [r[0], r[1] + 22 * Math.sin(9 * tc)] } };
        }
        case "celebrate": {
            const p = (tc % 0.7) / 0.7;
            const hop = Math.abs(Math.sin(Math.PI * p));
            return {
                ...base,
                mood: "happy",
                lift: 34 * hop,
                pose: { L: [160 - 15 * hop, 15], R: [160 - 15 * hop, 15], hand: "open" },
            };
        }
        case "push": {
            const phi = (TAU * tc) / 1.3;
            return {
                ...base,
                lean: 0.3,
                legs: stride(phi, 12, 18),
                pose: { L: [-70, -10], R: [80, -10], hand: "open" },
            };
        }
        case "argue": {
            const phi = (TAU * tc) / 1.1;
            const s = Math.sin(phi);
            return {
                ...base,
                mood: "angry",
                lean: 0.06 * Math.abs(s),
                pose: { L: [30 + 60 * Math.max(0, s), 50], R: [30 + 60 * Math.max(0, -s), 50], hand: "open" },
            };
        }
        default:
            return base;
    }
}

const lerp = (a: number, b: number, e: number) => a + (b - a) * e;
const lerp2 = (a: [number, number], b: [number, number], e: number): [number, number] => [
    lerp(a[0], b[0], e),
    lerp(a[1], b[1], e),
];

/** Arms between two poses; the hand switches at the half. */
export function blendArms(a: ArmPose, b: ArmPose, e: number): ArmPose {
    return { L: lerp2(a.L, b.L, e), R: lerp2(a.R, b.R, e), hand: e < 0.5 ? a.hand : b.hand };
}

function blendState(a: ActionState, b: ActionState, e: number): ActionState {
    const half = e < 0.5 ? a : b;
    return {
        pose: blendArms(a.pose, b.pose, e),
        legs: {
            L: lerp2(a.legs.L, b.legs.L, e),
            R: lerp2(a.legs.R, b.legs.R, e),
            spread: lerp(a.legs.spread, b.legs.spread, e),
        },
        lean: lerp(a.lean, b.lean, e),
        lift: lerp(a.lift, b.lift, e),
        fall: lerp(a.fall, b.fall, e),
        props: half.props,
        mood: half.mood,
    };
}

export interface ActionKey {
    t: number;
    action: string;
}

export const ACTION_BLEND_S = 0.3;

/** The state of a sequence of actions at `t` seconds; each new action blends in over 0.3 s. */
export function actionsAt(keys: readonly ActionKey[], t: number, seed: number): ActionState {
    const sorted = [...keys].sort((a, b) => a.t - b.t);
    const first = sorted[0];
    if (!first) return still();
    if (t < first.t) {
        const before = first.action === "fall" || first.action === "sit" ? "idle" : first.action;
        return actionState(before, t, seed);
    }
    let i = 0;
    while (i + 1 < sorted.length && sorted[i + 1]!.t <= t) i++;
    const key = sorted[i]!;
    const now = actionState(key.action, t - key.t, seed);
    const since = t - key.t;
    if (i === 0 || since >= ACTION_BLEND_S) return now;
    const prev = sorted[i - 1]!;
    return blendState(actionState(prev.action, t - prev.t, seed), now, easeOutCubic(since / ACTION_BLEND_S));
}

export interface PoseKey {
    t: number;
    pose: PoseName | string;
}

export interface MoodKey {
    t: number;
    mood: Mood;
}

export const POSE_BLEND_S = 0.28;

const armsOf = (pose: string): ArmPose => ARM_POSES[pose as PoseName] ?? ARM_POSES.idle;

/** The presenter's arms at `t`: each key's pose blends in from the one before over 0.28 s. */
export function poseAt(keys: readonly PoseKey[], t: number): ArmPose {
    const sorted = [...keys].sort((a, b) => a.t - b.t);
    let i = -1;
    while (i + 1 < sorted.length && sorted[i + 1]!.t <= t) i++;
    if (i < 0) return armsOf(sorted[0]?.pose ?? "idle");
    const key = sorted[i]!;
    const now = armsOf(key.pose);
    const since = t - key.t;
    if (i === 0 || since >= POSE_BLEND_S) return now;
    return blendArms(armsOf(sorted[i - 1]!.pose), now, easeInOutCubic(since / POSE_BLEND_S));
}

/** The presenter's mood at `t`: that of the last key at or before it (neutral before the first). */
export function moodAt(keys: readonly MoodKey[], t: number): Mood {
    let mood: Mood = "neutral";
    let at = -Infinity;
    for (const k of keys) if (k.t <= t && k.t >= at) [mood, at] = [k.mood, k.t];
    return mood;
}

/** A repeatable number in [0, 1) for an integer: the fractional part of a large sine. */
export function hash01(k: number): number {
    const v = Math.sin(k * 12.9898 + 78.233) * 43758.5453;
    return v - Math.floor(v);
}

/** The random number of blink `n` of a figure with the given seed. */
export const blinkRandom = (seed: number, n: number): number => hash01(seed * 131 + n);

export const BLINK_S = 0.16;

/** Start times of the blinks up to `t`: the first at 0.8 + 1.5 r, then every 2.5 + 2.5 r. */
export function blinkStarts(t: number, seed: number): number[] {
    const out: number[] = [];
    let at = 0.8 + 1.5 * blinkRandom(seed, 0);
    for (let n = 1; at <= t; n++) {
        out.push(at);
        at += 2.5 + 2.5 * blinkRandom(seed, n);
    }
    return out;
}

export interface IdleMotion {
    bob: number;
    tilt: number;
    nod: number;
    headTilt: number;
    blink: number;
    look: number;
}

/** Blinks come in rounds of this many that repeat, so that finding the last takes the same work at any time. */
const BLINK_ROUND = 64;

/** Seconds since the figure's last blink at `t`; undefined before its first. */
function sinceBlink(t: number, seed: number): number | undefined {
    const first = 0.8 + 1.5 * blinkRandom(seed, 0);
    let round = 0;
    for (let n = 1; n <= BLINK_ROUND; n++) round += 2.5 + 2.5 * blinkRandom(seed, n);
    const into = t < first + round ? t : first + ((t - first) % round);
    const last = blinkStarts(into, seed).at(-1);
    return last === undefined ? undefined : into - last;
}

/** The small motions of a standing figure at `t` seconds. */
export function idleMotion(t: number, stress: number, seed: number): IdleMotion {
    const n = seed;
    const since = sinceBlink(t, seed);
    const phase = since === undefined ? 1 : since / BLINK_S;
    return {
        bob: 4 * Math.sin(1.7 * t + n),
        tilt: 0.012 * Math.sin(0.9 * t + 2 * n),
        nod: -7 * stress,
        headTilt: 0.03 * Math.sin(1.3 * t + n),
        look: 0.6 * Math.sin(0.4 * t + n),
        blink: phase < 1 ? Math.sin(Math.PI * phase) : 0,
    };
}

// Looking props up by id or everyday word, and drawing one with its variant and motion.
import type { Ctx2D } from "../canvas";
import { smoothstep } from "../math/easing";
import { MOTIONS, PROPS, type Prop } from "./catalogue";
import type { PropState } from "./propKit";

export { PROPS, MOTIONS, type Prop };
export type { PropState, Variant } from "./propKit";

export function findProp(id: string): Prop | undefined {
    return PROPS.find((p) => p.id === id);
}

/** The prop a word names: its id, else the first prop in catalogue order whose tags include it. */
export function propFor(word: string): Prop | undefined {
    const w = Array.from(word.toLowerCase().trim()).slice(0, 40).join("");
    if (!w) return undefined;
    return findProp(w) ?? PROPS.find((p) => p.tags.includes(w));
}

/** The progress of a motion m seconds after it began: m / length for once motions, 1 for loops. */
export function motionProgress(motion: string, m: number): number {
    const len = MOTIONS[motion];
    if (len === undefined || m < 0) return 0;
    return len > 0 ? Math.min(1, m / len) : 1;
}

export interface MotionOffset {
    dx: number;
    dy: number;
    rot: number;
    alpha: number;
}

const STILL: MotionOffset = { dx: 0, dy: 0, rot: 0, alpha: 1 };

/** The generic offset a motion gives the whole prop, in prop units (y down). */
export function motionOffset(prop: Prop, motion: string | undefined, m: number): MotionOffset {
    if (!motion || !prop.motions.includes(motion) || m < 0) return STILL;
    const height = prop.bounds.height;
    switch (motion) {
        case "drive":
            return { ...STILL, dy: -Math.abs(Math.sin(9 * m)) * 4 };
        case "fly":
            return { ...STILL, dy: 14 * Math.sin(2.2 * m), rot: 0.04 * Math.sin(1.6 * m) };
        case "sail":
            return { ...STILL, dy: 8 * Math.sin(1.8 * m), rot: 0.035 * Math.sin(1.3 * m) };
        case "sink": {
            const s = smoothstep(Math.min(1, m / 2.4));
            return { dx: 0, dy: 0.9 * height * s, rot: 0.35 * s, alpha: 1 - 0.6 * s };
        }
        case "fire":
            return { ...STILL, dx: -10 * Math.max(0, 1 - 6 * m) };
        case "walk":
            return { ...STILL, dy: -Math.abs(Math.sin(5 * m)) * 10 };
        case "roar":
            return { ...STILL, rot: -0.05 * Math.sin(Math.PI * Math.min(1, m / 1.4)) };
        case "launch": {
            const p = m / 2.6;
            if (p < 0.3) return { ...STILL, dx: 3 * Math.sin(60 * m) };
            return { ...STILL, dy: -smoothstep(Math.min(1, (p - 0.3) / 0.7)) * 0.6 * height };
        }
        default:
            return STILL;
    }
}

/**
 * Draws a prop standing at (x, y) with `scale` pixels per prop unit, facing left when mirrored. A motion
 * the prop cannot do, or one not yet begun, leaves it still.
 */
export function drawProp(
    ctx: Ctx2D,
    prop: Prop,
    state: PropState,
    x: number,
    y: number,
    scale: number,
    mirrored = false,
    halo = 0,
): void {
    const m = state.m ?? -1;
    const motion = state.motion && prop.motions.includes(state.motion) && m >= 0 ? state.motion : undefined;
    const off = motionOffset(prop, motion, m);
    const v = prop.variants.find((x) => x.id === state.variant) ?? prop.variants[0]!;
    const passes = halo > 0 && scale > 0 ? [(2 * halo) / scale, 0] : [0];
    for (const h of passes) {
        ctx.save();
        ctx.translate(x, y);
        ctx.scale(mirrored ? -scale : scale, scale);
        ctx.translate(off.dx, off.dy);
        if (off.rot) ctx.rotate(off.rot);
        ctx.globalAlpha *= off.alpha;
        ctx.lineJoin = "round";
        ctx.lineCap = "round";
        prop.art({
            k: { ctx, halo: h },
            v,
            t: state.t,
            motion,
            m: Math.max(0, m),
            p: motion ? motionProgress(motion, m) : 0,
        });
        ctx.restore();
    }
}

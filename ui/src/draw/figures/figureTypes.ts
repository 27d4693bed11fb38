// The cartoon figure's record and state, and the ink every figure routine paints with.
import type { Ctx2D } from "../canvas";
import type { HostCharacter } from "../../tables/characterRecord";
import { parseHex } from "../math/colour";

export const OUTLINE = "#26262b";
export const OUTLINE_W = 7;

/** What a figure looks like: a character record without its id and name. */
export type FigureLook = Omit<HostCharacter, "id" | "name" | "group" | "tags"> & { id?: string; name?: string };

export type Hand = "fist" | "open" | "point";
export type Mood = "neutral" | "happy" | "worried" | "angry" | "sad";
export type PoseName = "idle" | "point" | "present" | "shrug" | "wave" | "explain";
export type MouthShape = "A" | "B" | "C" | "D" | "E" | "F" | "G" | "H" | "I" | "J" | "K" | "X";
export type HeldProp = "seat" | "box";

/** Arms: [shoulder angle, elbow bend] in degrees from hanging down, and the hands. */
export interface ArmPose {
    L: [number, number];
    R: [number, number];
    hand: Hand;
}

/** Legs: [hip angle, knee bend] in degrees, and how far apart the hips stand (0..1). */
export interface LegPose {
    L: [number, number];
    R: [number, number];
    spread: number;
}

export interface FigureState {
    jaw?: number;
    wide?: number;
    shape?: MouthShape;
    stress?: number;
    blink?: number;
    look?: number;
    mood?: Mood;
    pose?: ArmPose | PoseName;
    legs?: LegPose;
    lean?: number;
    tilt?: number;
    lift?: number;
    fall?: number;
    bob?: number;
    nod?: number;
    headTilt?: number;
    props?: readonly HeldProp[];
}

export interface FigureOptions {
    /** Width of a white outline drawn first around the whole figure, in canvas pixels. */
    halo?: number;
    /** Draw the legs; otherwise the body ends at the hips. */
    legs?: boolean;
    /** Face left. */
    mirror?: boolean;
    /** Stamp the torso and head from kept pictures (crowds at full opacity; they look the same). */
    keptParts?: boolean;
}

export const ARM_POSES: Record<PoseName, ArmPose> = {
    idle: { L: [10, -6], R: [10, -6], hand: "fist" },
    point: { L: [10, -6], R: [112, -14], hand: "point" },
    present: { L: [10, -6], R: [62, 42], hand: "open" },
    shrug: { L: [58, 92], R: [58, 92], hand: "open" },
    wave: { L: [10, -6], R: [140, 25], hand: "open" },
    explain: { L: [40, 75], R: [40, 75], hand: "open" },
};

export const STANDING_LEGS: LegPose = { L: [0, 0], R: [0, 0], spread: 0.6 };

/**
 * Lightens (t > 0: c + (255 − c) t) or darkens (t < 0: c (1 + t)) each channel; an unreadable colour
 * counts as middle grey.
 */
export function shade(colour: string, t: number): string {
    const rgb = parseHex(colour);
    const ch = rgb.map((c) => Math.round(Math.min(255, Math.max(0, t < 0 ? c * (1 + t) : c + (255 - c) * t))));
    return "#" + ch.map((c) => c.toString(16).padStart(2, "0")).join("");
}

/**
 * The pen of one drawing pass. A halo pass paints every shape in white with its lines widened, so the
 * whole figure gets a white border; a normal pass paints fills and the dark outline.
 */
export interface Ink {
    ctx: Ctx2D;
    /** Extra line width of the halo pass in figure units; 0 for the normal pass. */
    halo: number;
}

/** Fills the current path (when a fill is given) and strokes its outline. */
export function paint(k: Ink, fill: string | undefined, width: number = OUTLINE_W): void {
    const c = k.ctx;
    if (k.halo > 0) {
        c.fillStyle = "#ffffff";
        c.strokeStyle = "#ffffff";
        c.lineWidth = width + k.halo;
        if (fill) c.fill();
        c.stroke();
        return;
    }
    if (fill) {
        c.fillStyle = fill;
        c.fill();
    }
    if (width > 0) {
        c.strokeStyle = OUTLINE;
        c.lineWidth = width;
        c.stroke();
    }
}

/** Strokes the current path in a colour (a detail line); the halo pass skips details inside shapes. */
export function detail(k: Ink, colour: string, width: number): void {
    if (k.halo > 0) return;
    k.ctx.strokeStyle = colour;
    k.ctx.lineWidth = width;
    k.ctx.stroke();
}

/** Fills the current path without an outline (a detail patch); skipped by the halo pass. */
export function patch(k: Ink, colour: string): void {
    if (k.halo > 0) return;
    k.ctx.fillStyle = colour;
    k.ctx.fill();
}

/** A thick limb along points: the outline first, then the colour inside it. */
export function limb(k: Ink, pts: readonly (readonly [number, number])[], colour: string, width: number): void {
    const c = k.ctx;
    c.beginPath();
    pts.forEach(([x, y], i) => (i === 0 ? c.moveTo(x, y) : c.lineTo(x, y)));
    if (k.halo > 0) {
        c.strokeStyle = "#ffffff";
        c.lineWidth = width + 2 * OUTLINE_W + k.halo;
        c.stroke();
        return;
    }
    c.strokeStyle = OUTLINE;
    c.lineWidth = width + 2 * OUTLINE_W;
    c.stroke();
    c.strokeStyle = colour;
    c.lineWidth = width;
    c.stroke();
}

export function circle(k: Ink, x: number, y: number, r: number): void {
    k.ctx.beginPath();
    k.ctx.arc(x, y, r, 0, Math.PI * 2);
}

export function ellipse(k: Ink, x: number, y: number, rx: number, ry: number, rot = 0): void {
    k.ctx.beginPath();
    k.ctx.ellipse(x, y, Math.max(0, rx), Math.max(0, ry), rot, 0, Math.PI * 2);
}

/** A closed path through points. */
export function poly(k: Ink, pts: readonly (readonly [number, number])[]): void {
    k.ctx.beginPath();
    pts.forEach(([x, y], i) => (i === 0 ? k.ctx.moveTo(x, y) : k.ctx.lineTo(x, y)));
    k.ctx.closePath();
}

/** The colour a hat uses: the character's hat colour, else the hat's own. */
export function hatColour(look: FigureLook, own = "#555555"): string {
    return look.hatColor ?? own;
}

export const DEFAULT_HAIR = "#3b2a20";
export const hairColour = (look: FigureLook): string => look.hair ?? DEFAULT_HAIR;

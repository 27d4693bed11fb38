// One routine paints every cartoon person: the presenter in a corner of the video, the people of
// stick-figure scenes and the character editor's preview. It is a pure function of the character and
// its state, drawn in figure space (hips at 0, 0; y down) with flat fills and a dark outline.
import { drawFace, HEAD_R, HEAD_Y } from "./face";
import {
    ARM_POSES,
    circle,
    ellipse,
    limb,
    paint,
    shade,
    STANDING_LEGS,
    type ArmPose,
    type FigureLook,
    type FigureOptions,
    type FigureState,
    type Ink,
    type LegPose,
} from "./figureTypes";
import { drawHat, drawHatBehind, HIDES_EARS } from "./hats";
import { stampHead, stampTorso, type FaceValues } from "./keptParts";
import { drawTorso } from "./outfits";
import type { Ctx2D } from "../canvas";

export * from "./figureTypes";

const RAD = Math.PI / 180;
const THIGH = 84;
const SHIN = 72;
const STAND = THIGH + SHIN;
const SHOULDER: [number, number] = [120, -206];
const UPPER_ARM = 108;
const FOREARM = 96;
const ROBES = new Set(["robe", "wrap", "royal"]);

type Pt = [number, number];

/** The pose of the arms, by name or as given. */
export function armPose(pose: FigureState["pose"]): ArmPose {
    if (pose === undefined) return ARM_POSES.idle;
    return typeof pose === "string" ? (ARM_POSES[pose] ?? ARM_POSES.idle) : pose;
}

/** Hip, knee and ankle of one leg (side −1 left, 1 right), before the lift that stands it on the ground. */
export function legJoints(legs: LegPose, side: -1 | 1): [Pt, Pt, Pt] {
    const [a, b] = side < 0 ? legs.L : legs.R;
    const hip: Pt = [side * 46 * (0.35 + 0.65 * legs.spread), 0];
    const knee: Pt = [hip[0] + THIGH * Math.sin(a * RAD), hip[1] + THIGH * Math.cos(a * RAD)];
    const ankle: Pt = [knee[0] + SHIN * Math.sin((a - b) * RAD), knee[1] + SHIN * Math.cos((a - b) * RAD)];
    return [hip, knee, ankle];
}

/** How far the body drops so that the lower ankle stands on the ground line. */
export function legDrop(legs: LegPose): number {
    return STAND - Math.max(legJoints(legs, -1)[2][1], legJoints(legs, 1)[2][1]);
}

/** Shoulder, elbow and wrist of one arm (side −1 left, 1 right); angles open outwards from hanging down. */
export function armJoints(pose: ArmPose, side: -1 | 1): [Pt, Pt, Pt] {
    const [a, b] = side < 0 ? pose.L : pose.R;
    const sh: Pt = [side * SHOULDER[0], SHOULDER[1]];
    const el: Pt = [sh[0] + side * UPPER_ARM * Math.sin(a * RAD), sh[1] + UPPER_ARM * Math.cos(a * RAD)];
    const wr: Pt = [el[0] + side * FOREARM * Math.sin((a + b) * RAD), el[1] + FOREARM * Math.cos((a + b) * RAD)];
    return [sh, el, wr];
}

/** The hand of one side: a pointing pose points with the right hand only, the left stays a fist. */
export function handOf(pose: ArmPose, side: -1 | 1): ArmPose["hand"] {
    return pose.hand === "point" && side < 0 ? "fist" : pose.hand;
}

/** The point the finger of a pointing hand reaches. */
export function fingerTip(pose: ArmPose): Pt {
    const [, el, wr] = armJoints(pose, 1);
    const len = Math.hypot(wr[0] - el[0], wr[1] - el[1]) || 1;
    return [wr[0] + ((wr[0] - el[0]) / len) * (21 + 42), wr[1] + ((wr[1] - el[1]) / len) * (21 + 42)];
}

function skinOf(look: FigureLook): string {
    if (look.face === "robot") return shade(look.skin, -0.2);
    if (look.face === "dog") return shade(look.skin, 0.2);
    return look.skin;
}

function trouserColour(look: FigureLook): string {
    return look.outfit === "overalls" || look.outfit === "fur" ? look.color : shade(look.color, -0.45);
}

function drawLegs(k: Ink, look: FigureLook, legs: LegPose): void {
    const c = k.ctx;
    const outfit = look.outfit;
    const stick = outfit === "stick";
    const space = outfit === "spacesuit";
    const width = stick ? 14 : space ? 50 : 38;
    const colour = stick ? look.color : trouserColour(look);
    for (const side of [-1, 1] as const) {
        const [hip, knee, ankle] = legJoints(legs, side);
        limb(k, [hip, knee, ankle], colour, width);
        const boot = space ? "#9aa0a6" : look.face === "robot" ? shade(look.skin, -0.3) : "#3a302a";
        ellipse(k, ankle[0] + 10, ankle[1] + 4, space ? 34 : 28, 16);
        paint(k, stick ? look.color : boot);
        if (outfit === "armor") {
            circle(k, knee[0], knee[1], 22);
            paint(k, shade(look.color, 0.2));
        }
    }
    if (ROBES.has(outfit)) {
        c.beginPath();
        c.moveTo(-112, -10);
        c.lineTo(-130, 150);
        c.quadraticCurveTo(0, 168, 130, 150);
        c.lineTo(112, -10);
        c.closePath();
        paint(k, look.color);
        c.beginPath();
        c.moveTo(-130, 142);
        c.quadraticCurveTo(0, 160, 130, 142);
        if (k.halo === 0) {
            c.strokeStyle = look.accent;
            c.lineWidth = 12;
            c.stroke();
        }
    } else if (outfit === "dress" || outfit === "toga" || outfit === "tunic") {
        const long = outfit === "dress";
        const y = long ? 110 : 70;
        c.beginPath();
        c.moveTo(-112, -10);
        c.lineTo(-136, y);
        c.lineTo(136, y);
        c.lineTo(112, -10);
        c.closePath();
        paint(k, outfit === "toga" ? look.color : look.color);
        if (k.halo > 0) return;
        if (long) {
            c.beginPath();
            c.rect(-136, y - 18, 272, 18);
            paint(k, look.accent, 4);
        } else {
            for (let x = -96; x <= 96; x += 32) {
                c.beginPath();
                c.moveTo(x, 0);
                c.lineTo(x * 1.15, y);
                c.strokeStyle = shade(look.color, -0.25);
                c.lineWidth = 4;
                c.stroke();
            }
        }
    }
}

function drawArm(k: Ink, look: FigureLook, pose: ArmPose, side: -1 | 1): void {
    const [sh, el, wr] = armJoints(pose, side);
    const sleeve =
        look.outfit === "stick"
            ? look.color
            : look.outfit === "overalls" || look.outfit === "apron"
              ? look.accent
              : look.color;
    limb(k, [sh, el, wr], sleeve, look.outfit === "stick" ? 14 : 40);
    const hand = handOf(pose, side);
    const skin = skinOf(look);
    if (hand === "point") {
        const tip = fingerTip(pose);
        const len = Math.hypot(tip[0] - wr[0], tip[1] - wr[1]) || 1;
        const from: Pt = [wr[0] + ((tip[0] - wr[0]) / len) * 10, wr[1] + ((tip[1] - wr[1]) / len) * 10];
        limb(k, [from, tip], skin, 12);
    }
    if (hand === "open") {
        const ang = Math.atan2(wr[1] - el[1], wr[0] - el[0]) + side * 1.2;
        limb(k, [wr, [wr[0] + Math.cos(ang) * 30, wr[1] + Math.sin(ang) * 30]], skin, 12);
    }
    circle(k, wr[0], wr[1], hand === "open" ? 25 : 21);
    paint(k, skin);
}

function drawHead(k: Ink, look: FigureLook, s: FaceValues): void {
    const c = k.ctx;
    const skin = skinOf(look);
    c.beginPath();
    c.rect(-32, HEAD_Y + 60, 64, 90);
    paint(k, look.face === "robot" ? shade(look.skin, -0.3) : skin);
    drawHatBehind(k, look);
    if (look.face === "human" && !HIDES_EARS.has(look.hat)) {
        for (const side of [-1, 1]) {
            ellipse(k, side * 98, HEAD_Y + 6, 18, 26);
            paint(k, skin);
        }
    }
    if (look.face === "robot") {
        c.beginPath();
        c.roundRect(-HEAD_R, HEAD_Y - HEAD_R, HEAD_R * 2, HEAD_R * 2, 34);
        paint(k, look.skin);
    } else {
        circle(k, 0, HEAD_Y, HEAD_R);
        paint(k, look.face === "dog" ? look.skin : skin);
        if (look.face === "dog") {
            ellipse(k, 0, HEAD_Y + 40, 58, 44);
            paint(k, shade(look.skin, 0.55), 0);
        }
    }
    drawFace(k, look, s);
    drawHat(k, look);
}

function drawSeat(k: Ink, ground: number): void {
    const c = k.ctx;
    c.beginPath();
    c.rect(-100, 20, 200, 28);
    paint(k, "#8a5a32");
    for (const x of [-80, 80]) {
        c.beginPath();
        c.moveTo(x, 48);
        c.lineTo(x, ground);
        paint(k, undefined, 14);
    }
}

function drawBox(k: Ink, pose: ArmPose): void {
    const l = armJoints(pose, -1)[2];
    const r = armJoints(pose, 1)[2];
    const cx = (l[0] + r[0]) / 2;
    const cy = (l[1] + r[1]) / 2;
    k.ctx.beginPath();
    k.ctx.rect(cx - 90, cy - 80, 180, 130);
    paint(k, "#c79a5e");
    if (k.halo > 0) return;
    k.ctx.beginPath();
    k.ctx.moveTo(cx - 90, cy - 40);
    k.ctx.lineTo(cx + 90, cy - 40);
    paint(k, undefined, 4);
}

function drawPass(k: Ink, look: FigureLook, state: FigureState, options: FigureOptions, scale: number): void {
    const c = k.ctx;
    const legsOn = options.legs !== false;
    const legs = state.legs ?? STANDING_LEGS;
    const drop = legsOn ? legDrop(legs) : 0;
    const fall = state.fall ?? 0;
    const pose = armPose(state.pose);
    const props = state.props ?? [];
    c.scale(options.mirror ? -scale : scale, scale);
    c.translate(0, (state.bob ?? 0) + drop - (state.lift ?? 0));
    const ground = STAND + 14 - drop;
    if (fall !== 0) {
        const py = ground - Math.abs(Math.sin(fall)) * 70;
        c.translate(0, py);
        c.rotate(fall);
        c.translate(0, -py);
    }
    const turn = (state.tilt ?? 0) + (state.lean ?? 0);
    if (turn !== 0) {
        c.translate(0, ground);
        c.rotate(turn);
        c.translate(0, -ground);
    }
    if (props.includes("seat")) drawSeat(k, ground);
    if (legsOn) drawLegs(k, look, legs);
    const mirror = options.mirror === true;
    const kept = options.keptParts === true && k.halo === 0;
    if (!(kept && stampTorso(c, look, mirror, (ctx) => drawTorso({ ctx, halo: 0 }, look, mirror))))
        drawTorso(k, look, mirror);
    c.save();
    c.translate(0, state.nod ?? 0);
    c.translate(0, -232);
    c.rotate(state.headTilt ?? 0);
    c.translate(0, 232);
    const face: FaceValues = {
        jaw: state.jaw ?? 0,
        wide: state.wide ?? 0,
        shape: state.shape,
        stress: state.stress ?? 0,
        blink: state.blink ?? 0,
        look: state.look ?? 0,
        mood: state.mood ?? "neutral",
    };
    if (!(kept && stampHead(c, look, face, (ctx, f) => drawHead({ ctx, halo: 0 }, look, f)))) drawHead(k, look, face);
    c.restore();
    drawArm(k, look, pose, -1);
    drawArm(k, look, pose, 1);
    if (props.includes("box")) drawBox(k, pose);
}

/**
 * Draws a figure with its hips at (x, y), `scale` canvas pixels per figure unit. With a halo the
 * whole figure is first drawn once in white with every line widened by 2 × halo / scale.
 */
export function drawFigure(
    ctx: Ctx2D,
    look: FigureLook,
    state: FigureState,
    x: number,
    y: number,
    scale: number,
    options: FigureOptions = {},
): void {
    ctx.save();
    ctx.lineJoin = "round";
    ctx.lineCap = "round";
    const passes: Ink[] = [];
    if (options.halo && options.halo > 0 && scale > 0) passes.push({ ctx, halo: (2 * options.halo) / scale });
    passes.push({ ctx, halo: 0 });
    for (const k of passes) {
        ctx.save();
        ctx.translate(x, y);
        drawPass(k, look, state, options, scale);
        ctx.restore();
    }
    ctx.restore();
}

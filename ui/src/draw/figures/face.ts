// Faces of a figure: human eyes, brows, nose, glasses, beard, mouths (shape letters or jaw and width),
// moustache; the dog's muzzle face; the robot's screen eyes and grille.
import {
    circle,
    detail,
    ellipse,
    hairColour,
    OUTLINE,
    paint,
    patch,
    shade,
    type FigureLook,
    type Ink,
    type Mood,
    type MouthShape,
} from "./figureTypes";

export const HEAD_Y = -370;
export const HEAD_R = 100;
export const MOUTH_Y = HEAD_Y + 46;
const EYE_X = 38;
const EYE_Y = HEAD_Y - 14;

/** Brow offsets by mood: how far the inner and outer ends rise (negative: fall). */
export const BROWS: Record<Mood, [number, number]> = {
    neutral: [0, 0],
    angry: [-10, 14],
    worried: [8, -14],
    happy: [-8, -8],
    sad: [10, -6],
};

export interface FaceState {
    jaw: number;
    wide: number;
    shape?: MouthShape;
    stress: number;
    blink: number;
    look: number;
    mood: Mood;
}

const TEETH = "#ffffff";
const TONGUE = "#e06a6a";
const MOUTH_IN = "#5a1f24";

function eyes(k: Ink, s: FaceState, dy = 0): void {
    const c = k.ctx;
    const open = 1 - Math.min(1, Math.max(0, s.blink));
    for (const side of [-1, 1]) {
        const x = side * EYE_X;
        const y = EYE_Y + dy;
        if (open < 0.2) {
            c.beginPath();
            c.moveTo(x - 13, y);
            c.quadraticCurveTo(x, y + 7, x + 13, y);
            paint(k, undefined, 5);
            continue;
        }
        ellipse(k, x, y, 12, 13 * open);
        paint(k, "#ffffff", 4);
        if (k.halo > 0) continue;
        circle(k, x + 6 * s.look, y + 1, Math.min(7, 13 * open));
        patch(k, OUTLINE);
        circle(k, x + 6 * s.look - 2.5, y - 2.5, 2.2);
        patch(k, "#ffffff");
    }
}

function brows(k: Ink, s: FaceState, colour: string, dy = 0): void {
    const [inner, outer] = BROWS[s.mood];
    const rise = 9 * s.stress;
    const c = k.ctx;
    for (const side of [-1, 1]) {
        c.beginPath();
        c.moveTo(side * 18, EYE_Y - 28 + dy - inner - rise);
        c.lineTo(side * 56, EYE_Y - 28 + dy - outer - rise);
        c.lineCap = "round";
        if (k.halo > 0) paint(k, undefined, 9);
        else detail(k, colour, 9);
    }
}

/** The open-mouth hole: an ellipse-like shape of width w and height h, lip line on top. */
function hole(k: Ink, w: number, h: number, teeth: boolean, tongue: boolean, tongueUp = false, y = MOUTH_Y): void {
    const c = k.ctx;
    c.beginPath();
    c.moveTo(-w / 2, y);
    c.bezierCurveTo(-w / 2, y - h * 0.35, w / 2, y - h * 0.35, w / 2, y);
    c.bezierCurveTo(w / 2, y + h * 0.95, -w / 2, y + h * 0.95, -w / 2, y);
    c.closePath();
    paint(k, MOUTH_IN, 5);
    if (k.halo > 0) return;
    c.save();
    c.clip();
    if (teeth) {
        c.fillStyle = TEETH;
        c.fillRect(-w / 2, y - h * 0.4, w, Math.max(4, h * 0.3));
    }
    if (tongue) {
        ellipse(k, 0, tongueUp ? y + h * 0.1 : y + h * 0.55, w * 0.32, h * 0.3);
        patch(k, TONGUE);
    }
    c.restore();
}

function closedMouth(k: Ink, mood: Mood, y = MOUTH_Y): void {
    const c = k.ctx;
    const curve = mood === "happy" ? 12 : mood === "neutral" ? 4 : -9;
    c.beginPath();
    c.moveTo(-22, y);
    c.quadraticCurveTo(0, y + curve * 2, 22, y);
    c.lineCap = "round";
    paint(k, undefined, 6);
}

/** Each mouth letter drawn: width, height, teeth, tongue (and raised tongue) of the open hole. */
const SHAPES: Record<Exclude<MouthShape, "X" | "A" | "F" | "G" | "K">, [number, number, boolean, boolean, boolean]> = {
    B: [34, 14, true, false, false],
    C: [36, 24, true, true, false],
    D: [38, 34, true, true, false],
    E: [26, 30, false, true, false],
    H: [34, 26, false, true, true],
    I: [46, 14, true, false, false],
    J: [28, 22, true, false, false],
};

export function drawMouth(k: Ink, s: FaceState, skin: string): void {
    const c = k.ctx;
    if (s.shape) {
        const letter = s.shape;
        if (letter === "X") return closedMouth(k, s.mood === "neutral" ? "happy" : s.mood);
        if (letter === "A") {
            ellipse(k, 0, MOUTH_Y + 2, 16, 3);
            return paint(k, MOUTH_IN, 5);
        }
        if (letter === "F") {
            ellipse(k, 0, MOUTH_Y + 2, 8, 7);
            paint(k, MOUTH_IN, 6);
            ellipse(k, 0, MOUTH_Y + 2, 12, 10);
            return k.halo > 0 ? undefined : detail(k, shade(skin, -0.35), 3);
        }
        if (letter === "K") {
            ellipse(k, 0, MOUTH_Y + 3, 9, 6);
            return paint(k, MOUTH_IN, 5);
        }
        if (letter === "G") {
            hole(k, 32, 12, false, false);
            if (k.halo > 0) return;
            c.fillStyle = TEETH;
            c.fillRect(-12, MOUTH_Y - 2, 24, 7);
            c.beginPath();
            c.moveTo(-16, MOUTH_Y + 8);
            c.quadraticCurveTo(0, MOUTH_Y + 14, 16, MOUTH_Y + 8);
            return detail(k, shade(skin, -0.35), 4);
        }
        const [w, h, teeth, tongue, up] = SHAPES[letter];
        return hole(k, w, h, teeth, tongue, up);
    }
    if (s.jaw < 0.2) return closedMouth(k, s.mood);
    const round = s.wide < 0;
    const w = (round ? 20 : 36) * Math.abs(s.wide) + 29 * (1 - Math.abs(s.wide)) + s.jaw * (round ? 3 : 7);
    const h = 6 + s.jaw * (round ? 34 : s.wide > 0 ? 22 : 30);
    hole(k, w, h, true, s.jaw > 0.4);
}

function humanFace(k: Ink, look: FigureLook, s: FaceState, stick: boolean): void {
    const c = k.ctx;
    eyes(k, s);
    brows(k, s, look.face === "human" ? hairColour(look) : OUTLINE);
    if (!stick) {
        c.beginPath();
        c.moveTo(4, HEAD_Y - 2);
        c.quadraticCurveTo(14, HEAD_Y + 16, 2, HEAD_Y + 20);
        c.lineCap = "round";
        detail(k, shade(look.skin, -0.4), 5);
    }
    if (look.glasses) {
        for (const side of [-1, 1]) {
            circle(k, side * EYE_X, EYE_Y, 34 / 1.6);
            paint(k, undefined, 5);
        }
        c.beginPath();
        c.moveTo(-EYE_X + 21, EYE_Y);
        c.lineTo(EYE_X - 21, EYE_Y);
        paint(k, undefined, 5);
    }
    if (look.beard) {
        c.beginPath();
        c.moveTo(-88, HEAD_Y + 10);
        c.quadraticCurveTo(-80, HEAD_Y + 118, 0, HEAD_Y + 124);
        c.quadraticCurveTo(80, HEAD_Y + 118, 88, HEAD_Y + 10);
        c.quadraticCurveTo(60, HEAD_Y + 70, 0, HEAD_Y + 72);
        c.quadraticCurveTo(-60, HEAD_Y + 70, -88, HEAD_Y + 10);
        c.closePath();
        paint(k, hairColour(look), 6);
    }
    drawMouth(k, s, look.skin);
    if (look.moustache) {
        c.beginPath();
        c.moveTo(0, MOUTH_Y - 14);
        c.bezierCurveTo(-20, MOUTH_Y - 26, -40, MOUTH_Y - 10, -38, MOUTH_Y - 2);
        c.bezierCurveTo(-22, MOUTH_Y - 10, -8, MOUTH_Y - 8, 0, MOUTH_Y - 8);
        c.bezierCurveTo(8, MOUTH_Y - 8, 22, MOUTH_Y - 10, 38, MOUTH_Y - 2);
        c.bezierCurveTo(40, MOUTH_Y - 10, 20, MOUTH_Y - 26, 0, MOUTH_Y - 14);
        c.closePath();
        paint(k, hairColour(look), 5);
    }
}

function dogFace(k: Ink, look: FigureLook, s: FaceState): void {
    const c = k.ctx;
    eyes(k, s, -6);
    brows(k, s, shade(look.skin, -0.5), -6);
    ellipse(k, 0, HEAD_Y - 6, 15, 11);
    paint(k, OUTLINE, 4);
    c.beginPath();
    c.moveTo(0, HEAD_Y + 5);
    c.lineTo(0, MOUTH_Y - 6);
    paint(k, undefined, 5);
    if (s.jaw > 0.2 || (s.shape && s.shape !== "X" && s.shape !== "A")) {
        hole(k, 30, 10 + 24 * Math.max(s.jaw, 0.5), false, false);
        ellipse(k, 6, MOUTH_Y + 18, 10, 14);
        paint(k, TONGUE, 4);
    } else {
        c.beginPath();
        c.moveTo(-24, MOUTH_Y - 8);
        c.quadraticCurveTo(-12, MOUTH_Y + 4, 0, MOUTH_Y - 6);
        c.quadraticCurveTo(12, MOUTH_Y + 4, 24, MOUTH_Y - 8);
        paint(k, undefined, 5);
    }
}

function robotFace(k: Ink, look: FigureLook, s: FaceState): void {
    const open = 1 - Math.min(1, Math.max(0, s.blink));
    for (const side of [-1, 1]) {
        k.ctx.beginPath();
        k.ctx.roundRect(side * EYE_X - 18, EYE_Y - 16, 36, 32, 8);
        paint(k, OUTLINE, 5);
        if (k.halo > 0) continue;
        k.ctx.beginPath();
        k.ctx.roundRect(side * EYE_X - 12, EYE_Y - 10 * open, 24, Math.max(3, 20 * open), 5);
        patch(k, look.accent);
        ellipse(k, side * EYE_X + 4 * s.look, EYE_Y, 4, 4 * open);
        patch(k, "#ffffff");
    }
    const jaw = s.shape ? (s.shape === "X" || s.shape === "A" ? 0 : s.shape === "D" ? 1 : 0.6) : s.jaw;
    const h = 10 + 26 * jaw;
    k.ctx.beginPath();
    k.ctx.roundRect(-34, MOUTH_Y - 6, 68, h, 6);
    paint(k, "#2d3238", 5);
    if (k.halo > 0) return;
    for (let i = 1; i < 5; i++) {
        k.ctx.beginPath();
        k.ctx.moveTo(-34 + i * 13.6, MOUTH_Y - 4);
        k.ctx.lineTo(-34 + i * 13.6, MOUTH_Y - 8 + h);
        detail(k, look.accent, 3);
    }
}

export function drawFace(k: Ink, look: FigureLook, s: FaceState): void {
    if (look.face === "dog") dogFace(k, look, s);
    else if (look.face === "robot") robotFace(k, look, s);
    else humanFace(k, look, s, look.outfit === "stick");
}

// The torso and its outfit: a rounded trapezoid from the shoulders (y −232, half width 128) to the hips,
// in the main colour (the trim colour for overalls and apron), with each outfit's details clipped to it.
import { circle, detail, ellipse, OUTLINE, paint, patch, poly, shade, type FigureLook, type Ink } from "./figureTypes";

const SH = -232;
const GOLD = "#e2b53a";

export function torsoPath(k: Ink, stick = false): void {
    const c = k.ctx;
    const top = stick ? 96 : 128;
    const bottom = stick ? 80 : 112;
    c.beginPath();
    c.moveTo(-top + 30, SH);
    c.lineTo(top - 30, SH);
    c.quadraticCurveTo(top, SH, top, SH + 40);
    c.lineTo(bottom, -14);
    c.quadraticCurveTo(bottom, 10, bottom - 24, 10);
    c.lineTo(-bottom + 24, 10);
    c.quadraticCurveTo(-bottom, 10, -bottom, -14);
    c.lineTo(-top, SH + 40);
    c.quadraticCurveTo(-top, SH, -top + 30, SH);
    c.closePath();
}

/** The garment colour of the torso. */
export function torsoColour(look: FigureLook): string {
    return look.outfit === "overalls" || look.outfit === "apron" ? look.accent : look.color;
}

function line(k: Ink, pts: readonly (readonly [number, number])[], colour: string, width: number): void {
    k.ctx.beginPath();
    pts.forEach(([x, y], i) => (i === 0 ? k.ctx.moveTo(x, y) : k.ctx.lineTo(x, y)));
    detail(k, colour, width);
}

function shape(k: Ink, pts: readonly (readonly [number, number])[], fill: string, width = 5): void {
    poly(k, pts);
    paint(k, fill, width);
}

function buttons(k: Ink, x: number, ys: number[], colour: string, r = 7): void {
    for (const y of ys) {
        circle(k, x, y, r);
        paint(k, colour, 3);
    }
}

const shirtV = (k: Ink, colour: string, depth = 110) =>
    shape(
        k,
        [
            [-44, SH],
            [0, SH + depth],
            [44, SH],
        ],
        colour,
    );

const lapels = (k: Ink, colour: string) => {
    line(
        k,
        [
            [-48, SH],
            [-8, SH + 120],
            [-26, SH + 60],
            [-70, SH + 20],
        ],
        colour,
        5,
    );
    line(
        k,
        [
            [48, SH],
            [8, SH + 120],
            [26, SH + 60],
            [70, SH + 20],
        ],
        colour,
        5,
    );
};

function tie(k: Ink, colour: string): void {
    shape(
        k,
        [
            [-10, SH + 8],
            [10, SH + 8],
            [16, SH + 90],
            [0, SH + 108],
            [-16, SH + 90],
        ],
        colour,
    );
}

function bowtie(k: Ink, colour: string): void {
    shape(
        k,
        [
            [0, SH + 14],
            [-28, SH],
            [-28, SH + 30],
        ],
        colour,
    );
    shape(
        k,
        [
            [0, SH + 14],
            [28, SH],
            [28, SH + 30],
        ],
        colour,
    );
    circle(k, 0, SH + 14, 7);
    paint(k, colour, 4);
}

function pocket(k: Ink, x: number, y: number, colour: string, w = 40, h = 32): void {
    k.ctx.beginPath();
    k.ctx.rect(x - w / 2, y, w, h);
    paint(k, colour, 4);
}

/** The outfit's details inside the torso. */
function details(k: Ink, look: FigureLook): void {
    const { color, accent } = look;
    const dark = shade(color, -0.35);
    const c = k.ctx;
    switch (look.outfit) {
        case "suit":
            shirtV(k, "#ffffff");
            if (look.bowtie) bowtie(k, accent);
            else tie(k, accent);
            return lapels(k, dark);
        case "tweed":
            if (k.halo === 0)
                for (let x = -120; x <= 120; x += 18)
                    line(
                        k,
                        [
                            [x, SH],
                            [x, 10],
                        ],
                        shade(color, 0.12),
                        3,
                    );
            shirtV(k, "#f4efe2");
            if (look.bowtie) bowtie(k, accent);
            else tie(k, accent);
            lapels(k, dark);
            return pocket(k, 70, -90, shade(color, -0.12));
        case "labcoat":
            shirtV(k, "#9cc3e6");
            if (look.bowtie) bowtie(k, accent);
            else tie(k, accent);
            line(
                k,
                [
                    [0, SH + 110],
                    [0, 10],
                ],
                dark,
                4,
            );
            pocket(k, 66, -120, color);
            return line(
                k,
                [
                    [56, -126],
                    [56, -150],
                ],
                accent,
                6,
            );
        case "cardigan":
            shirtV(k, accent, 130);
            line(
                k,
                [
                    [0, SH + 130],
                    [0, 10],
                ],
                dark,
                4,
            );
            return buttons(k, 16, [-80, -50, -20], shade(color, -0.5));
        case "hivis":
            for (const y of [-150, -70]) {
                c.beginPath();
                c.rect(-140, y, 280, 24);
                paint(k, accent, 4);
            }
            return line(
                k,
                [
                    [0, SH],
                    [0, 10],
                ],
                dark,
                4,
            );
        case "robot":
            c.beginPath();
            c.roundRect(-60, SH + 50, 120, 90, 12);
            paint(k, shade(color, -0.25), 5);
            for (const [i, colour] of ["#e84a4a", "#f2c94c", accent].entries()) {
                circle(k, -32 + i * 32, SH + 95, 11);
                paint(k, colour, 4);
            }
            return;
        case "shirt":
            shirtV(k, shade(look.skin, -0.05), 60);
            shape(
                k,
                [
                    [-44, SH],
                    [-10, SH + 50],
                    [-60, SH + 40],
                ],
                shade(color, 0.15),
            );
            shape(
                k,
                [
                    [44, SH],
                    [10, SH + 50],
                    [60, SH + 40],
                ],
                shade(color, 0.15),
            );
            pocket(k, -58, -160, shade(color, -0.1));
            pocket(k, 58, -160, shade(color, -0.1));
            return buttons(k, 0, [-150, -100, -50], dark, 6);
        case "jacket":
            shape(
                k,
                [
                    [-70, SH],
                    [0, SH + 60],
                    [70, SH],
                    [60, SH - 10],
                    [-60, SH - 10],
                ],
                "#efe3c8",
            );
            line(
                k,
                [
                    [0, SH + 50],
                    [0, 10],
                ],
                "#b8b8b8",
                6,
            );
            for (const x of [-100, 100])
                line(
                    k,
                    [
                        [x, -40],
                        [x, 10],
                    ],
                    accent,
                    8,
                );
            return;
        case "chef":
            shape(
                k,
                [
                    [-50, SH],
                    [0, SH + 50],
                    [50, SH],
                ],
                accent,
            );
            buttons(k, -30, [-150, -100, -50], "#dcdcdc", 7);
            return buttons(k, 30, [-150, -100, -50], "#dcdcdc", 7);
        case "overalls":
            c.beginPath();
            c.rect(-128, SH - 10, 256, 110);
            patch(k, look.skin === "#ffffff" ? "#f4f4f2" : shade(accent, 0.6));
            c.beginPath();
            c.roundRect(-70, SH + 60, 140, 140, 10);
            paint(k, color, 5);
            for (const side of [-1, 1]) {
                line(
                    k,
                    [
                        [side * 60, SH + 64],
                        [side * 80, SH],
                    ],
                    color,
                    18,
                );
                circle(k, side * 52, SH + 76, 8);
                paint(k, "#f2c94c", 3);
            }
            return;
        case "uniform":
            shirtV(k, "#dfe6ef", 100);
            tie(k, "#1d2233");
            for (const side of [-1, 1]) {
                shape(
                    k,
                    [
                        [side * 40, -170],
                        [side * 90, -170],
                        [side * 90, -146],
                        [side * 40, -146],
                    ],
                    dark,
                    4,
                );
            }
            shape(
                k,
                [
                    [-80, -140],
                    [-60, -150],
                    [-40, -140],
                    [-44, -110],
                    [-76, -110],
                ],
                accent,
                4,
            );
            return;
        case "hoodie":
            c.beginPath();
            c.ellipse(0, SH + 6, 90, 34, 0, 0, Math.PI * 2);
            paint(k, dark, 5);
            line(
                k,
                [
                    [-24, SH + 30],
                    [-24, SH + 90],
                ],
                accent,
                5,
            );
            line(
                k,
                [
                    [24, SH + 30],
                    [24, SH + 90],
                ],
                accent,
                5,
            );
            c.beginPath();
            c.roundRect(-70, -80, 140, 60, 14);
            return paint(k, shade(color, -0.1), 5);
        case "sweater":
            c.beginPath();
            c.ellipse(0, SH, 48, 22, 0, 0, Math.PI);
            paint(k, shade(color, -0.2), 5);
            c.beginPath();
            c.rect(-140, -150, 280, 44);
            paint(k, accent, 4);
            for (let x = -100; x <= 100; x += 50)
                shape(
                    k,
                    [
                        [x, -144],
                        [x + 16, -128],
                        [x, -112],
                        [x - 16, -128],
                    ],
                    color,
                    3,
                );
            return;
        case "apron":
            c.beginPath();
            c.rect(-128, SH - 10, 256, 260);
            patch(k, color);
            c.beginPath();
            c.roundRect(-80, SH + 40, 160, 210, 14);
            paint(k, accent, 5);
            for (const side of [-1, 1])
                line(
                    k,
                    [
                        [side * 66, SH + 44],
                        [side * 50, SH],
                    ],
                    accent,
                    14,
                );
            return pocket(k, 0, -90, shade(accent, -0.12), 80, 40);
        case "armor":
            for (const y of [-170, -110, -50])
                line(
                    k,
                    [
                        [-128, y],
                        [128, y],
                    ],
                    shade(color, -0.3),
                    5,
                );
            line(
                k,
                [
                    [0, SH],
                    [0, -20],
                ],
                shade(color, 0.35),
                8,
            );
            c.beginPath();
            c.rect(-128, -30, 256, 28);
            return paint(k, accent, 5);
        case "royal":
            shape(
                k,
                [
                    [-120, SH + 30],
                    [120, -40],
                    [120, -10],
                    [-120, SH + 60],
                ],
                accent,
            );
            buttons(k, 0, [-140, -90, -40], GOLD, 7);
            return;
        case "robe":
            line(
                k,
                [
                    [-40, SH],
                    [-20, 10],
                ],
                accent,
                14,
            );
            return line(
                k,
                [
                    [40, SH],
                    [20, 10],
                ],
                accent,
                14,
            );
        case "wrap":
            shape(
                k,
                [
                    [-110, SH],
                    [-70, SH],
                    [120, -40],
                    [120, -10],
                ],
                accent,
            );
            c.beginPath();
            c.rect(-128, -60, 256, 26);
            return paint(k, shade(accent, -0.25), 4);
        case "toga":
            return shape(
                k,
                [
                    [-128, SH],
                    [-40, SH],
                    [128, -80],
                    [128, 10],
                    [60, 10],
                ],
                accent,
            );
        case "tunic":
            c.beginPath();
            c.ellipse(0, SH, 44, 24, 0, 0, Math.PI);
            paint(k, shade(color, -0.2), 5);
            c.beginPath();
            c.rect(-128, -44, 256, 24);
            paint(k, accent, 4);
            c.beginPath();
            c.roundRect(-16, -48, 32, 32, 4);
            return paint(k, GOLD, 4);
        case "dress":
            c.beginPath();
            c.ellipse(0, SH, 56, 36, 0, 0, Math.PI);
            paint(k, look.skin, 5);
            c.beginPath();
            c.rect(-128, -60, 256, 22);
            return paint(k, accent, 4);
        case "spacesuit":
            c.beginPath();
            c.ellipse(0, SH, 96, 26, 0, 0, Math.PI * 2);
            paint(k, shade(color, -0.2), 6);
            c.beginPath();
            c.roundRect(-56, SH + 60, 112, 76, 10);
            paint(k, "#d6dbe0", 5);
            for (const [i, colour] of ["#e84a4a", "#3a8fd8", accent].entries()) {
                circle(k, -28 + i * 28, SH + 98, 10);
                paint(k, colour, 3);
            }
            return;
        case "fur":
            ellipse(k, 0, -90, 72, 100);
            paint(k, shade(color, 0.45), 0);
            c.beginPath();
            c.rect(-128, -44, 256, 22);
            paint(k, accent, 4);
            circle(k, 0, -33, 14);
            return paint(k, GOLD, 4);
        case "stick":
            return;
        default:
            return lapels(k, dark);
    }
}

function strap(k: Ink, look: FigureLook): void {
    const c = k.ctx;
    c.beginPath();
    c.moveTo(-110, SH + 6);
    c.lineTo(110, -10);
    c.lineTo(110, 24);
    c.lineTo(-110, SH + 40);
    c.closePath();
    paint(k, shade(look.accent, -0.1), 5);
    for (let i = 1; i < 6; i++) {
        const t = i / 6;
        circle(k, -110 + 220 * t, SH + 23 + (214 + 0) * t * 0.98, 6);
        paint(k, GOLD, 3);
    }
}

function stethoscope(k: Ink): void {
    const c = k.ctx;
    c.beginPath();
    c.moveTo(-50, SH);
    c.bezierCurveTo(-60, SH + 100, 50, SH + 100, 40, SH);
    detail(k, "#3a3f47", 8);
    c.beginPath();
    c.moveTo(-5, SH + 74);
    c.lineTo(-10, SH + 140);
    detail(k, "#3a3f47", 8);
    circle(k, -10, SH + 150, 16);
    paint(k, "#b9c4cc", 5);
}

/** White letters with a dark edge across the chest; always reads left to right, even when mirrored. */
function shirtText(k: Ink, text: string, mirrored: boolean): void {
    if (k.halo > 0) return;
    const c = k.ctx;
    const size = text.length > 8 ? 26 : 34;
    c.save();
    if (mirrored) c.scale(-1, 1);
    c.font = `700 ${size}px "Inter", sans-serif`;
    c.textAlign = "center";
    c.textBaseline = "middle";
    c.lineJoin = "round";
    c.strokeStyle = OUTLINE;
    c.lineWidth = 6;
    c.strokeText(text, 0, -120);
    c.fillStyle = "#ffffff";
    c.fillText(text, 0, -120);
    c.restore();
}

/** The torso in its garment colour with the outfit's details, strap, stethoscope and chest text. */
export function drawTorso(k: Ink, look: FigureLook, mirrored: boolean): void {
    const c = k.ctx;
    const stick = look.outfit === "stick";
    torsoPath(k, stick);
    paint(k, torsoColour(look));
    if (k.halo > 0) return;
    c.save();
    torsoPath(k, stick);
    c.clip();
    details(k, look);
    if (look.strap) strap(k, look);
    c.restore();
    if (look.stethoscope) stethoscope(k);
    if (look.shirtText) shirtText(k, look.shirtText, mirrored);
    torsoPath(k, stick);
    paint(k, undefined);
}

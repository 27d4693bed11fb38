// Hair and headwear: the parts that lie behind the head (drawn before it) and the hats in front of it.
// Every routine draws around the head centre (0, −370), radius 100.
import {
    circle,
    detail,
    ellipse,
    hairColour,
    hatColour,
    paint,
    poly,
    shade,
    type FigureLook,
    type Ink,
} from "./figureTypes";

const HY = -370;
const GOLD = "#e2b53a";

/** Hats worn over hair: the hair shows beneath them. */
const OVER_HAIR = new Set(["crown", "laurel", "tricorn", "wizard", "tophat", "beret", "feathers"]);

/** Headwear that covers the ears of a human face. */
export const HIDES_EARS = new Set([
    "knight",
    "headscarf",
    "nemes",
    "spacehelmet",
    "furhat",
    "viking",
    "roman",
    "firehelmet",
]);

/** A cap over the top of the head from side to side at height `edge` above the centre. */
function dome(k: Ink, colour: string, edge: number, lift = 12, w = 104): void {
    const c = k.ctx;
    c.beginPath();
    c.moveTo(-w, HY - edge);
    c.bezierCurveTo(-w, HY - 150 - lift, w, HY - 150 - lift, w, HY - edge);
    c.closePath();
    paint(k, colour);
}

function brim(k: Ink, colour: string, y: number, half: number, h = 14): void {
    ellipse(k, 0, y, half, h);
    paint(k, colour);
}

function band(k: Ink, colour: string, y: number, half: number, h: number): void {
    k.ctx.beginPath();
    k.ctx.roundRect(-half, y - h / 2, half * 2, h, h / 3);
    paint(k, colour, 5);
}

function shortHair(k: Ink, hair: string): void {
    const c = k.ctx;
    c.beginPath();
    c.moveTo(-102, HY - 10);
    c.bezierCurveTo(-118, HY - 150, 118, HY - 150, 102, HY - 10);
    c.quadraticCurveTo(86, HY - 60, 50, HY - 66);
    c.quadraticCurveTo(10, HY - 52, -20, HY - 72);
    c.quadraticCurveTo(-70, HY - 62, -102, HY - 10);
    c.closePath();
    paint(k, hair);
}

function curls(k: Ink, hair: string, r: number, ring: number): void {
    for (let i = 0; i <= 8; i++) {
        const a = Math.PI + (i / 8) * Math.PI;
        circle(k, Math.cos(a) * ring, HY - 20 + Math.sin(a) * ring, r);
        paint(k, hair);
    }
}

/** Hair and headwear behind the head; dog faces get floppy ears under any headwear named "ears". */
export function drawHatBehind(k: Ink, look: FigureLook): void {
    const c = k.ctx;
    const hair = hairColour(look);
    switch (look.hat) {
        case "hair-bun":
            circle(k, 0, HY - 112, 44);
            return paint(k, hair);
        case "hair-wild": {
            c.beginPath();
            for (let i = 0; i <= 14; i++) {
                const a = Math.PI * 0.85 + (i / 14) * Math.PI * 1.3;
                const r = i % 2 ? 168 : 122;
                c.lineTo(Math.cos(a) * r, HY - 10 + Math.sin(a) * r);
            }
            c.closePath();
            return paint(k, hair);
        }
        case "hair-long":
            c.beginPath();
            c.moveTo(-108, HY - 40);
            c.bezierCurveTo(-130, HY + 60, -124, HY + 150, -96, HY + 170);
            c.lineTo(96, HY + 170);
            c.bezierCurveTo(124, HY + 150, 130, HY + 60, 108, HY - 40);
            c.closePath();
            return paint(k, hair);
        case "hair-curly":
            return curls(k, hair, 46, 104);
        case "headscarf":
            c.beginPath();
            c.moveTo(-112, HY - 20);
            c.quadraticCurveTo(-130, HY + 130, -70, HY + 170);
            c.lineTo(70, HY + 170);
            c.quadraticCurveTo(130, HY + 130, 112, HY - 20);
            c.closePath();
            return paint(k, shade(hatColour(look, "#7a4a8a"), -0.15));
        case "nemes": {
            const col = hatColour(look, "#2f5aa8");
            poly(k, [
                [-106, HY - 40],
                [-150, HY + 150],
                [150, HY + 150],
                [106, HY - 40],
            ]);
            paint(k, GOLD);
            if (k.halo > 0) return;
            for (let i = 0; i < 6; i++) {
                c.beginPath();
                c.moveTo(-112 - i * 6, HY + i * 28);
                c.lineTo(112 + i * 6, HY + i * 28);
                detail(k, col, 10);
            }
            return;
        }
        case "furhat":
            for (const side of [-1, 1]) {
                ellipse(k, side * 100, HY + 40, 34, 78, side * 0.12);
                paint(k, hatColour(look, "#7a5a3a"));
            }
            return;
        case "ears":
            if (look.face !== "dog") return;
            for (const side of [-1, 1]) {
                ellipse(k, side * 96, HY + 10, 34, 78, -side * 0.32);
                paint(k, hatColour(look, shade(look.skin, -0.35)));
            }
            return;
    }
}

/** The hat in front of the head (after the face). */
export function drawHat(k: Ink, look: FigureLook): void {
    const c = k.ctx;
    const hair = hairColour(look);
    const hat = look.hat;
    if (OVER_HAIR.has(hat)) shortHair(k, hair);
    switch (hat) {
        case "hair-short":
        case "hair-long":
        case "hair-bun":
            return shortHair(k, hair);
        case "hair-wild":
            shortHair(k, hair);
            return;
        case "hair-curly":
            return curls(k, hair, 30, 92);
        case "bald":
            for (const side of [-1, 1]) {
                ellipse(k, side * 96, HY - 6, 14, 30);
                paint(k, hair, 5);
            }
            ellipse(k, -30, HY - 72, 18, 8, -0.4);
            return paint(k, "rgba(255,255,255,0.45)", 0);
        case "helmet":
            dome(k, hatColour(look, "#5d7a3a"), 20, 20, 114);
            return brim(k, shade(hatColour(look, "#5d7a3a"), -0.2), HY - 20, 124, 12);
        case "hardhat": {
            const col = hatColour(look, "#f2b705");
            dome(k, col, 30, 16, 106);
            band(k, col, HY - 30, 128, 20);
            c.beginPath();
            c.moveTo(0, HY - 150);
            c.lineTo(0, HY - 36);
            return detail(k, shade(col, -0.2), 10);
        }
        case "fedora": {
            const col = hatColour(look, "#5a4632");
            brim(k, col, HY - 60, 150, 18);
            poly(k, [
                [-84, HY - 62],
                [-74, HY - 166],
                [0, HY - 150],
                [74, HY - 166],
                [84, HY - 62],
            ]);
            paint(k, col);
            return band(k, shade(col, -0.45), HY - 78, 84, 20);
        }
        case "safari": {
            const col = hatColour(look, "#d8c39a");
            brim(k, col, HY - 56, 160, 22);
            dome(k, col, 56, 6, 90);
            return band(k, shade(col, -0.35), HY - 70, 90, 16);
        }
        case "pilot": {
            const col = hatColour(look, "#24324f");
            dome(k, col, 40, 6, 108);
            c.beginPath();
            c.ellipse(30, HY - 40, 92, 20, 0, 0, Math.PI);
            paint(k, OUTLINE_DARK);
            circle(k, 0, HY - 92, 16);
            return paint(k, GOLD, 5);
        }
        case "chef": {
            const col = hatColour(look, "#ffffff");
            c.beginPath();
            c.moveTo(-80, HY - 60);
            c.lineTo(-86, HY - 150);
            c.bezierCurveTo(-160, HY - 190, -90, HY - 290, -30, HY - 250);
            c.bezierCurveTo(-10, HY - 320, 70, HY - 300, 60, HY - 250);
            c.bezierCurveTo(150, HY - 270, 150, HY - 170, 86, HY - 150);
            c.lineTo(80, HY - 60);
            c.closePath();
            paint(k, col);
            return band(k, col, HY - 70, 86, 26);
        }
        case "straw": {
            const col = hatColour(look, "#e3c16f");
            brim(k, col, HY - 60, 170, 24);
            c.beginPath();
            c.roundRect(-80, HY - 150, 160, 92, 24);
            paint(k, col);
            return band(k, "#c0392b", HY - 76, 80, 18);
        }
        case "police": {
            const col = hatColour(look, "#1f2a44");
            c.beginPath();
            c.moveTo(-100, HY - 56);
            c.lineTo(-130, HY - 130);
            c.quadraticCurveTo(0, HY - 190, 130, HY - 130);
            c.lineTo(100, HY - 56);
            c.closePath();
            paint(k, col);
            band(k, OUTLINE_DARK, HY - 56, 100, 20);
            c.beginPath();
            c.ellipse(20, HY - 46, 84, 16, 0, 0, Math.PI);
            paint(k, OUTLINE_DARK);
            circle(k, 0, HY - 110, 16);
            return paint(k, GOLD, 5);
        }
        case "cap": {
            const col = hatColour(look, "#2a7a4a");
            c.beginPath();
            c.moveTo(60, HY - 56);
            c.quadraticCurveTo(190, HY - 70, 180, HY - 44);
            c.lineTo(60, HY - 40);
            c.closePath();
            paint(k, shade(col, -0.2));
            dome(k, col, 50, 0, 102);
            circle(k, 0, HY - 154, 9);
            return paint(k, col, 5);
        }
        case "antenna": {
            c.beginPath();
            c.moveTo(0, HY - 100);
            c.lineTo(0, HY - 170);
            paint(k, undefined, 8);
            circle(k, 0, HY - 180, 16);
            return paint(k, look.accent || hatColour(look));
        }
        case "ears": {
            if (look.face === "dog") return;
            for (const side of [-1, 1]) {
                poly(k, [
                    [side * 40, HY - 88],
                    [side * 70, HY - 170],
                    [side * 96, HY - 56],
                ]);
                paint(k, hatColour(look, shade(look.skin, -0.25)));
            }
            return;
        }
        case "crown": {
            const col = hatColour(look, GOLD);
            poly(k, [
                [-74, HY - 70],
                [-84, HY - 170],
                [-42, HY - 124],
                [0, HY - 184],
                [42, HY - 124],
                [84, HY - 170],
                [74, HY - 70],
            ]);
            paint(k, col);
            for (const [x, colour] of [
                [-40, "#c0392b"],
                [0, "#2a6fd8"],
                [40, "#2a9d8f"],
            ] as const) {
                circle(k, x, HY - 92, 10);
                paint(k, colour, 4);
            }
            return;
        }
        case "laurel": {
            const col = hatColour(look, "#5a8a3a");
            for (let i = 0; i < 7; i++)
                for (const side of [-1, 1]) {
                    const a = Math.PI / 2 + side * (0.5 + i * 0.32);
                    ellipse(k, Math.cos(a) * 104, HY - 10 - Math.sin(a) * 96, 22, 11, a + side * 0.6);
                    paint(k, col, 4);
                }
            return;
        }
        case "knight": {
            const col = hatColour(look, "#aab2bb");
            c.beginPath();
            c.moveTo(-118, HY + 110);
            c.lineTo(-118, HY - 40);
            c.bezierCurveTo(-118, HY - 170, 118, HY - 170, 118, HY - 40);
            c.lineTo(118, HY + 110);
            c.lineTo(80, HY + 110);
            c.lineTo(80, HY - 70);
            c.lineTo(-80, HY - 70);
            c.lineTo(-80, HY + 110);
            c.closePath();
            paint(k, col);
            c.beginPath();
            c.moveTo(0, HY - 150);
            c.quadraticCurveTo(40, HY - 260, 110, HY - 230);
            c.quadraticCurveTo(60, HY - 200, 20, HY - 146);
            c.closePath();
            return paint(k, look.accent || "#c0392b");
        }
        case "roman": {
            const col = hatColour(look, "#c9a34a");
            c.beginPath();
            c.moveTo(-40, HY - 150);
            c.bezierCurveTo(-40, HY - 250, 150, HY - 230, 120, HY - 130);
            c.closePath();
            paint(k, "#c0392b");
            dome(k, col, 40, 10, 110);
            for (const side of [-1, 1]) {
                poly(k, [
                    [side * 110, HY - 40],
                    [side * 86, HY + 60],
                    [side * 110, HY + 60],
                ]);
                paint(k, col);
            }
            return;
        }
        case "viking": {
            const col = hatColour(look, "#8a8f96");
            for (const side of [-1, 1]) {
                c.beginPath();
                c.moveTo(side * 90, HY - 70);
                c.quadraticCurveTo(side * 190, HY - 90, side * 170, HY - 200);
                c.quadraticCurveTo(side * 150, HY - 120, side * 80, HY - 110);
                c.closePath();
                paint(k, "#f2ead8");
            }
            dome(k, col, 40, 10, 110);
            return band(k, shade(col, -0.25), HY - 44, 112, 22);
        }
        case "tricorn": {
            const col = hatColour(look, "#26262b");
            poly(k, [
                [-170, HY - 70],
                [-80, HY - 170],
                [0, HY - 140],
                [80, HY - 170],
                [170, HY - 70],
                [0, HY - 50],
            ]);
            paint(k, col);
            c.beginPath();
            c.moveTo(-150, HY - 76);
            c.lineTo(0, HY - 58);
            c.lineTo(150, HY - 76);
            return detail(k, GOLD, 6);
        }
        case "wizard": {
            const col = hatColour(look, "#3a3f8a");
            brim(k, col, HY - 70, 150, 20);
            poly(k, [
                [-88, HY - 74],
                [40, HY - 330],
                [88, HY - 74],
            ]);
            paint(k, col);
            circle(k, 10, HY - 160, 12);
            return paint(k, GOLD, 4);
        }
        case "tophat": {
            const col = hatColour(look, "#26262b");
            brim(k, col, HY - 70, 130, 16);
            c.beginPath();
            c.roundRect(-76, HY - 250, 152, 180, 8);
            paint(k, col);
            return band(k, shade(col, 0.35), HY - 96, 76, 22);
        }
        case "beret": {
            const col = hatColour(look, "#c0392b");
            ellipse(k, -10, HY - 90, 124, 42, -0.12);
            paint(k, col);
            c.beginPath();
            c.moveTo(-10, HY - 132);
            c.lineTo(-4, HY - 150);
            return paint(k, undefined, 8);
        }
        case "nemes": {
            const col = hatColour(look, "#2f5aa8");
            dome(k, GOLD, 40, 4, 110);
            if (k.halo === 0)
                for (let i = 0; i < 4; i++) {
                    c.beginPath();
                    c.moveTo(-100, HY - 60 - i * 22);
                    c.lineTo(100, HY - 60 - i * 22);
                    detail(k, col, 9);
                }
            return band(k, GOLD, HY - 44, 112, 20);
        }
        case "firehelmet": {
            const col = hatColour(look, "#c0392b");
            ellipse(k, -20, HY - 40, 170, 24, 0.05);
            paint(k, col);
            dome(k, col, 40, 30, 104);
            c.beginPath();
            c.roundRect(-30, HY - 150, 60, 70, 10);
            return paint(k, GOLD);
        }
        case "spacehelmet":
            circle(k, 0, HY + 10, 150);
            paint(k, k.halo > 0 ? undefined : "rgba(200,230,255,0.25)", 8);
            if (k.halo > 0) return;
            c.beginPath();
            c.arc(0, HY + 10, 124, Math.PI * 1.1, Math.PI * 1.4);
            return detail(k, "rgba(255,255,255,0.8)", 12);
        case "headscarf": {
            const col = hatColour(look, "#7a4a8a");
            c.beginPath();
            c.moveTo(-112, HY + 70);
            c.bezierCurveTo(-136, HY - 170, 136, HY - 170, 112, HY + 70);
            c.bezierCurveTo(104, HY - 90, -104, HY - 90, -112, HY + 70);
            c.closePath();
            return paint(k, col);
        }
        case "feathers": {
            const col = hatColour(look, "#c0392b");
            for (const [x, a, colour] of [
                [-30, -0.3, col],
                [0, 0, look.accent || "#f2b705"],
                [30, 0.3, col],
            ] as const) {
                ellipse(k, x + Math.sin(a) * 70, HY - 140, 18, 64, a);
                paint(k, colour);
            }
            return band(k, shade(col, -0.3), HY - 66, 104, 22);
        }
        case "turban": {
            const col = hatColour(look, "#f4f4f2");
            for (let i = 0; i < 3; i++) {
                ellipse(k, 0, HY - 70 - i * 34, 116 - i * 14, 42, (i % 2 ? 1 : -1) * 0.1);
                paint(k, col);
            }
            circle(k, 0, HY - 86, 14);
            return paint(k, look.accent || "#c0392b", 5);
        }
        case "furhat": {
            const col = hatColour(look, "#7a5a3a");
            dome(k, col, 50, 20, 110);
            return band(k, shade(col, 0.25), HY - 52, 120, 34);
        }
    }
}

const OUTLINE_DARK = "#26262b";

// The hand and the tools that draw on the board, drawn procedurally: a sprite canvas whose tool tip
// is a known point, with four soft shadow silhouettes for increasing lift. Also the user's own hand
// picture (its white paper keyed out) and the mirrored sprites of glass boards.
import { blurredCopy } from "../blur";
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import type { ToolKind } from "./surfaces";
import type { Rgba } from "./strokes/types";

export interface Sprite {
    canvas: AnyCanvas;
    tipX: number;
    tipY: number;
    size: number;
    /** Silhouettes at half scale, blurred more for a higher lift. */
    shadows: AnyCanvas[];
}

export interface Skin {
    base: string;
    highlight: string;
    shadow: string;
    line: string;
    nail: string;
}

export const SKINS: Readonly<Record<string, Skin>> = {
    light: { base: "#f3cdb0", highlight: "#fbe3cf", shadow: "#d9a383", line: "#b97d5c", nail: "#f7dccd" },
    medium: { base: "#c98d63", highlight: "#dcaa84", shadow: "#a96f48", line: "#8a5636", nail: "#e3bba0" },
    dark: { base: "#7b4a2e", highlight: "#9a6444", shadow: "#5e3520", line: "#43230f", nail: "#b98b72" },
};

/** Sleeve colours (light, dark); "none" shows the bare arm. */
export const SLEEVES: Readonly<Record<string, readonly [string, string] | null>> = {
    blue: ["#2f5e9e", "#244a7e"],
    white: ["#eef1f4", "#cfd6de"],
    grey: ["#5b6168", "#454a50"],
    none: null,
};

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function barrel(ctx: Ctx, x0: number, x1: number, r: number, light: string, dark: string): void {
    const g = ctx.createLinearGradient(0, -r, 0, r);
    g.addColorStop(0, light);
    g.addColorStop(0.45, light);
    g.addColorStop(1, dark);
    ctx.fillStyle = g;
    ctx.fillRect(x0, -r, x1 - x0, 2 * r);
}

function cone(ctx: Ctx, x0: number, r0: number, x1: number, r1: number, colour: string): void {
    ctx.fillStyle = colour;
    ctx.beginPath();
    ctx.moveTo(x0, -r0);
    ctx.lineTo(x1, -r1);
    ctx.lineTo(x1, r1);
    ctx.lineTo(x0, r0);
    ctx.closePath();
    ctx.fill();
}

/** A tool drawn along +x from its tip at the origin, in sprite units. */
export function drawTool(ctx: Ctx, tool: ToolKind, colour: string): void {
    switch (tool) {
        case "marker":
            cone(ctx, 0, 3, 14, 9, "#222");
            cone(ctx, 14, 9, 34, 16, colour);
            barrel(ctx, 34, 48, 20, "#b9bec4", "#7d8389");
            barrel(ctx, 48, 348, 22, "#ffffff", "#c9ced4");
            barrel(ctx, 348, 428, 24, colour, "#000000");
            break;
        case "pencil":
            cone(ctx, 0, 1.5, 10, 5, "#3a3a3a");
            cone(ctx, 10, 5, 40, 15, "#ecc89a");
            barrel(ctx, 40, 290, 15, "#ffd34d", "#c98f00");
            barrel(ctx, 290, 312, 16, "#c4c7cb", "#85898e");
            barrel(ctx, 312, 340, 15, "#e98d9b", "#c7707e");
            break;
        case "chalk":
            barrel(ctx, 0, 150, 14, "#f6f4ec", "#d6d3c8");
            break;
        case "brush":
            cone(ctx, 0, 2, 50, 13, colour);
            barrel(ctx, 50, 95, 14, "#c0c4c8", "#8c9196");
            cone(ctx, 95, 14, 380, 9, "#8a5a3a");
            barrel(ctx, 300, 380, 8, "#8a5a3a", "#5c3a24");
            break;
        case "eraser":
            ctx.fillStyle = colour;
            ctx.fillRect(0, -60, 40, 120);
            ctx.fillStyle = "#c69c6d";
            ctx.fillRect(40, -60, 80, 120);
            break;
        case "techpen":
            cone(ctx, 0, 2, 30, 4, "#a7adb3");
            cone(ctx, 30, 4, 50, 14, "#6b7078");
            barrel(ctx, 50, 230, 15, "#4a4e55", "#0e1013");
            barrel(ctx, 120, 128, 15.5, "#cfd3d8", "#9aa0a6");
            barrel(ctx, 230, 300, 16, colour, "#000000");
            break;
    }
}

function arm(ctx: Ctx, skin: Skin, sleeve: readonly [string, string] | null): void {
    // Forearm along +x from the wrist at the origin, off the canvas.
    if (sleeve) {
        barrel(ctx, 60, 2400, 120, sleeve[0], sleeve[1]);
        barrel(ctx, 60, 110, 128, sleeve[1], sleeve[1]);
    }
    barrel(ctx, -40, sleeve ? 80 : 2400, 90, skin.base, skin.shadow);
}

function hand(ctx: Ctx, skin: Skin): void {
    // A fist around the tool, seen from the back: palm, curled fingers, thumb and nails.
    ctx.fillStyle = skin.base;
    ctx.strokeStyle = skin.line;
    ctx.lineWidth = 5;
    ctx.beginPath();
    ctx.ellipse(40, 40, 120, 95, 0.2, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
    for (let k = 0; k < 4; k++) {
        ctx.fillStyle = k % 2 ? skin.base : skin.highlight;
        ctx.beginPath();
        ctx.ellipse(-70 + k * 12, -30 + k * 48, 58, 32, 0.3, 0, Math.PI * 2);
        ctx.fill();
        ctx.stroke();
        ctx.fillStyle = skin.nail;
        ctx.beginPath();
        ctx.ellipse(-112 + k * 12, -36 + k * 48, 14, 10, 0.3, 0, Math.PI * 2);
        ctx.fill();
    }
    ctx.fillStyle = skin.shadow;
    ctx.beginPath();
    ctx.ellipse(-40, -80, 90, 36, -0.5, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
    ctx.fillStyle = skin.nail;
    ctx.beginPath();
    ctx.ellipse(-112, -112, 16, 11, -0.5, 0, Math.PI * 2);
    ctx.fill();
}

/** Four silhouettes of a sprite at half scale, blurred by (8 + 14 s) × size × 0.5 for s = 0, 1/3, 2/3, 1. */
function shadowsOf(canvas: AnyCanvas, size: number): AnyCanvas[] {
    const w = canvas.width;
    const h = canvas.height;
    const dark = makeCanvas(w, h);
    const ctx = context2d(dark);
    ctx.drawImage(canvas, 0, 0);
    ctx.globalCompositeOperation = "source-in";
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, w, h);
    const hw = Math.max(1, Math.round(w / 2));
    const hh = Math.max(1, Math.round(h / 2));
    return [0, 1 / 3, 2 / 3, 1].map((s) =>
        blurredCopy(dark, hw, hh, Math.max(1, (8 + 14 * s) * size * 0.5), (c) => c.scale(0.5, 0.5)),
    );
}

export interface HandOptions {
    skin: string;
    sleeve: string;
    tool: ToolKind | "none";
    colour: string;
    size: number;
}

/** A hand holding the tool (or nothing, for the grabbing hand), the arm coming from the lower right. */
export function handSprite(o: HandOptions): Sprite {
    const side = (o.tool === "eraser" ? 2300 : 2100) * o.size;
    const canvas = makeCanvas(Math.max(1, Math.round(side)), Math.max(1, Math.round(side)));
    const ctx = context2d(canvas);
    const tipX = 0.1 * canvas.width;
    const tipY = 0.3 * canvas.height;
    const skin = SKINS[o.skin] ?? SKINS.light!;
    const sleeve = o.sleeve in SLEEVES ? SLEEVES[o.sleeve]! : SLEEVES.blue!;
    ctx.translate(tipX, tipY);
    ctx.scale(o.size, o.size);
    const eraser = o.tool === "eraser";
    const gripAt = eraser ? 200 : o.tool === "chalk" ? 110 : 250;
    // The tool's barrel rises from the tip, leaning 0.34 rad to the right of upright.
    const toolAngle = eraser ? 1.7 - Math.PI : -Math.PI / 2 + 0.34;
    const grip = [Math.cos(toolAngle) * gripAt, Math.sin(toolAngle) * gripAt] as const;
    ctx.save();
    ctx.translate(grip[0] + 70, grip[1] + 90);
    ctx.rotate(0.62);
    arm(ctx, skin, sleeve);
    ctx.restore();
    if (o.tool !== "none") {
        ctx.save();
        ctx.rotate(toolAngle);
        if (eraser) ctx.scale(1.7, 1.7);
        drawTool(ctx, o.tool, o.colour);
        ctx.restore();
    }
    ctx.save();
    ctx.translate(grip[0], grip[1]);
    hand(ctx, skin);
    ctx.restore();
    return { canvas, tipX, tipY, size: o.size, shadows: shadowsOf(canvas, o.size) };
}

/** The tool alone, its tip at the lower left, turned up to the right. */
export function toolSprite(o: { tool: ToolKind; colour: string; size: number }): Sprite {
    const k = 1.5 * o.size;
    const canvas = makeCanvas(Math.max(1, Math.round(620 * k)), Math.max(1, Math.round(520 * k)));
    const ctx = context2d(canvas);
    const tipX = 0.08 * canvas.width;
    const tipY = 0.9 * canvas.height;
    ctx.translate(tipX, tipY);
    ctx.scale(k, k);
    ctx.rotate(-0.72);
    drawTool(ctx, o.tool, o.colour);
    return { canvas, tipX, tipY, size: o.size, shadows: shadowsOf(canvas, o.size) };
}

/**
 * Keys a hand photo off white paper, in place: only when its border is opaque and more than 60 %
 * white (sampled every 1/60 of each edge). Answers whether it was keyed.
 */
export function keyOwnHand(px: Rgba): boolean {
    const { width: w, height: h, data } = px;
    let samples = 0;
    let white = 0;
    let opaque = true;
    const look = (x: number, y: number) => {
        const i = (Math.min(h - 1, y) * w + Math.min(w - 1, x)) * 4;
        samples++;
        if (data[i + 3]! < 250) opaque = false;
        if (Math.min(data[i]!, data[i + 1]!, data[i + 2]!) > 220) white++;
    };
    for (let k = 0; k < 60; k++) {
        const x = Math.floor((k * w) / 60);
        const y = Math.floor((k * h) / 60);
        look(x, 0);
        look(x, h - 1);
        look(0, y);
        look(w - 1, y);
    }
    if (!opaque || white / samples <= 0.6) return false;
    for (let i = 0; i < w * h; i++) {
        const sum = data[i * 4]! + data[i * 4 + 1]! + data[i * 4 + 2]!;
        const keep = Math.min(1, Math.max(0, (765 - sum - 18) / 42));
        data[i * 4 + 3] = data[i * 4 + 3]! * keep;
    }
    return true;
}

/** The user's own hand picture as a sprite: its longer side 1500 × size × the user's size, tip at the given fractions. */
export function ownHandSprite(
    picture: CanvasImageSource & { width: number; height: number },
    tip: readonly [number, number],
    size: number,
    userSize: number,
): Sprite {
    const scale = (1500 * size * Math.min(3, Math.max(0.3, userSize))) / Math.max(picture.width, picture.height, 1);
    const w = Math.max(1, Math.round(picture.width * scale));
    const h = Math.max(1, Math.round(picture.height * scale));
    const canvas = makeCanvas(w, h);
    const ctx = context2d(canvas);
    ctx.drawImage(picture, 0, 0, w, h);
    const img = ctx.getImageData(0, 0, w, h);
    if (keyOwnHand(img)) ctx.putImageData(img, 0, 0);
    return { canvas, tipX: tip[0] * w, tipY: tip[1] * h, size, shadows: shadowsOf(canvas, size) };
}

function flipped(src: AnyCanvas): AnyCanvas {
    const out = makeCanvas(src.width, src.height);
    const ctx = context2d(out);
    ctx.translate(src.width, 0);
    ctx.scale(-1, 1);
    ctx.drawImage(src, 0, 0);
    return out;
}

/** The sprite and its shadows flipped horizontally. */
export function mirrorSprite(s: Sprite): Sprite {
    return {
        canvas: flipped(s.canvas),
        tipX: s.canvas.width - s.tipX,
        tipY: s.tipY,
        size: s.size,
        shadows: s.shadows.map(flipped),
    };
}

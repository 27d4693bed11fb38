// The boards drawn on: each surface's colours, pen and tool, its 1024 px texture tile and its light
// overlay; and pen ink, the look of strokes painted when an analysis gives no ink picture.
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import type { PenFamily, Stroke } from "./strokes/types";
import { hash } from "./strokes/tools";

export type ToolKind = "marker" | "pencil" | "chalk" | "brush" | "eraser" | "techpen";

interface Specks {
    rgb: readonly [number, number, number];
    alpha: number;
    count: number;
}

export interface Surface {
    id: string;
    pen: PenFamily;
    tool: ToolKind;
    base: string;
    ink: string;
    accent: string;
    dark: boolean;
    /** Items glow and the hand is mirrored. */
    glow: boolean;
    light: "whiteboard" | "vignette" | "glass";
    specks: Specks;
    pattern: (ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D) => void;
}

const TILE = 1024;
type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function lines(ctx: Ctx, colour: string, every: number, from: number, width: number, vertical = false): void {
    ctx.fillStyle = colour;
    for (let v = from; v < TILE; v += every) {
        if (vertical) ctx.fillRect(v, 0, width, TILE);
        else ctx.fillRect(0, v, TILE, width);
    }
}

function fibres(colour: string, count = 220) {
    return (ctx: Ctx) => {
        ctx.strokeStyle = colour;
        ctx.lineWidth = 1;
        for (let k = 0; k < count; k++) {
            const x = hash(k * 1.31 + 5) * TILE;
            const y = hash(k * 2.17 + 9) * TILE;
            const a = hash(k * 0.77 + 3) * Math.PI;
            const len = 10 + hash(k * 3.3) * 40;
            ctx.beginPath();
            ctx.moveTo(x, y);
            ctx.quadraticCurveTo(
                x + Math.cos(a) * len * 0.5 + 4,
                y + Math.sin(a) * len * 0.5,
                x + Math.cos(a) * len,
                y + Math.sin(a) * len,
            );
            ctx.stroke();
        }
    };
}

function blots(count: number, colour: (k: number) => string, size: [number, number]) {
    return (ctx: Ctx) => {
        for (let k = 0; k < count; k++) {
            const x = hash(k * 4.1 + 11) * TILE;
            const y = hash(k * 5.3 + 13) * TILE;
            const r = size[0] + hash(k * 6.7 + 17) * (size[1] - size[0]);
            const g = ctx.createRadialGradient(x, y, 0, x, y, r);
            g.addColorStop(0, colour(k));
            g.addColorStop(1, "rgba(0,0,0,0)");
            ctx.fillStyle = g;
            ctx.fillRect(x - r, y - r, 2 * r, 2 * r);
        }
    };
}

function grid(rgb: string, minor: number, major: number, minorEvery = 32, majorEvery = 128) {
    return (ctx: Ctx) => {
        lines(ctx, `rgba(${rgb},${minor})`, minorEvery, 0, 1);
        lines(ctx, `rgba(${rgb},${minor})`, minorEvery, 0, 1, true);
        lines(ctx, `rgba(${rgb},${major})`, majorEvery, 0, 2);
        lines(ctx, `rgba(${rgb},${major})`, majorEvery, 0, 2, true);
    };
}

const surface = (s: Omit<Surface, "glow"> & { glow?: boolean }): Surface => ({ glow: false, ...s });

export const SURFACES: readonly Surface[] = [
    surface({
        id: "whiteboard",
        pen: "marker",
        tool: "marker",
        base: "#fbfbfa",
        ink: "#1d2330",
        accent: "#c62828",
        dark: false,
        light: "whiteboard",
        specks: { rgb: [60, 70, 80], alpha: 0.035, count: 2600 },
        pattern: (ctx) => {
            // Faint smears left by wiping.
            for (let k = 0; k < 7; k++) {
                ctx.strokeStyle = `rgba(120,130,140,${0.01 + hash(k * 9.1) * 0.01})`;
                ctx.lineWidth = 40 + hash(k * 2.3) * 60;
                ctx.lineCap = "round";
                const x = hash(k * 3.7 + 1) * TILE;
                const y = hash(k * 4.9 + 2) * TILE;
                ctx.beginPath();
                ctx.moveTo(x, y);
                ctx.bezierCurveTo(x + 120, y - 60, x + 220, y + 60, x + 340, y);
                ctx.stroke();
            }
        },
    }),
    surface({
        id: "paper",
        pen: "pencil",
        tool: "pencil",
        base: "#f5efe2",
        ink: "#34302c",
        accent: "#b23a2e",
        dark: false,
        light: "vignette",
        specks: { rgb: [120, 95, 60], alpha: 0.06, count: 9000 },
        pattern: fibres("rgba(140,110,70,.05)"),
    }),
    surface({
        id: "notebook",
        pen: "pencil",
        tool: "pencil",
        base: "#fbfaf5",
        ink: "#2f3a56",
        accent: "#1e63c4",
        dark: false,
        light: "vignette",
        specks: { rgb: [120, 110, 90], alpha: 0.04, count: 5000 },
        pattern: (ctx) => lines(ctx, "rgba(90,140,200,.28)", 64, 32, 2),
    }),
    surface({
        id: "kraft",
        pen: "marker",
        tool: "marker",
        base: "#c8a679",
        ink: "#1e1a16",
        accent: "#a3241c",
        dark: false,
        light: "vignette",
        specks: { rgb: [70, 45, 20], alpha: 0.12, count: 14000 },
        pattern: fibres("rgba(90,60,30,.12)", 400),
    }),
    surface({
        id: "chalk",
        pen: "chalk",
        tool: "chalk",
        base: "#26322b",
        ink: "#f1efe6",
        accent: "#f4a7a0",
        dark: true,
        light: "vignette",
        specks: { rgb: [255, 255, 255], alpha: 0.05, count: 9000 },
        pattern: blots(16, (k) => `rgba(255,255,255,${0.02 + hash(k) * 0.03})`, [60, 180]),
    }),
    surface({
        id: "glass",
        pen: "neon",
        tool: "marker",
        base: "#0a0e13",
        ink: "#eafcff",
        accent: "#ff5fa2",
        dark: true,
        glow: true,
        light: "glass",
        specks: { rgb: [120, 170, 255], alpha: 0.02, count: 800 },
        pattern: () => {},
    }),
    surface({
        id: "blueprint",
        pen: "neon",
        tool: "techpen",
        base: "#163f73",
        ink: "#dcefff",
        accent: "#ffd54f",
        dark: true,
        light: "vignette",
        specks: { rgb: [255, 255, 255], alpha: 0.03, count: 3000 },
        pattern: grid("255,255,255", 0.07, 0.13),
    }),
    surface({
        id: "legal",
        pen: "marker",
        tool: "techpen",
        base: "#fbf1a9",
        ink: "#1f2a5a",
        accent: "#c62828",
        dark: false,
        light: "vignette",
        specks: { rgb: [140, 120, 40], alpha: 0.05, count: 6000 },
        pattern: (ctx) => {
            lines(ctx, "rgba(70,120,190,.32)", 64, 32, 2);
            ctx.fillStyle = "rgba(200,60,60,.35)";
            ctx.fillRect(88, 0, 2, TILE);
            ctx.fillRect(96, 0, 2, TILE);
        },
    }),
    surface({
        id: "graph",
        pen: "pencil",
        tool: "pencil",
        base: "#f4f8f1",
        ink: "#2e3a33",
        accent: "#d0471c",
        dark: false,
        light: "vignette",
        specks: { rgb: [90, 120, 90], alpha: 0.04, count: 5000 },
        pattern: grid("70,140,90", 0.16, 0.3),
    }),
    surface({
        id: "dots",
        pen: "marker",
        tool: "marker",
        base: "#fbfaf6",
        ink: "#1d2330",
        accent: "#0f8b8d",
        dark: false,
        light: "vignette",
        specks: { rgb: [110, 100, 90], alpha: 0.035, count: 4000 },
        pattern: (ctx) => {
            ctx.fillStyle = "rgba(90,90,100,.28)";
            for (let y = 16; y < TILE; y += 32)
                for (let x = 16; x < TILE; x += 32) {
                    ctx.beginPath();
                    ctx.arc(x, y, 1.5, 0, Math.PI * 2);
                    ctx.fill();
                }
        },
    }),
    surface({
        id: "parchment",
        pen: "pencil",
        tool: "pencil",
        base: "#ecdcb4",
        ink: "#4a2f1a",
        accent: "#8e1f1a",
        dark: false,
        light: "vignette",
        specks: { rgb: [110, 70, 30], alpha: 0.09, count: 12000 },
        pattern: (ctx) => {
            blots(10, (k) => `rgba(120,80,30,${0.05 + hash(k + 0.5) * 0.05})`, [40, 140])(ctx);
            fibres("rgba(110,75,35,.07)")(ctx);
        },
    }),
];

/** The surface of an id; the whiteboard for any id not in the table. */
export function surfaceOf(id: string | undefined): Surface {
    return SURFACES.find((s) => s.id === id) ?? SURFACES[0]!;
}

const tiles = new Map<string, AnyCanvas>();

/** The surface's 1024 px texture tile: base colour, specks, then its pattern (made once per surface). */
export function surfaceTile(s: Surface): AnyCanvas {
    let tile = tiles.get(s.id);
    if (tile) return tile;
    tile = makeCanvas(TILE, TILE);
    const ctx = context2d(tile);
    ctx.fillStyle = s.base;
    ctx.fillRect(0, 0, TILE, TILE);
    const [r, g, b] = s.specks.rgb;
    for (let k = 0; k < s.specks.count; k++) {
        const x = hash(k * 0.618 + 1.1) * TILE;
        const y = hash(k * 1.414 + 2.3) * TILE;
        const size = 1 + hash(k * 2.718 + 3.7) * 2.2;
        ctx.fillStyle = `rgba(${r},${g},${b},${(hash(k * 3.141 + 4.9) * s.specks.alpha).toFixed(4)})`;
        ctx.fillRect(x, y, size, size);
    }
    s.pattern(ctx);
    tiles.set(s.id, tile);
    return tile;
}

/** The light over a frame: a vignette on every surface, a sheen on the whiteboard, a glow on glass. */
export function surfaceLight(s: Surface, w: number, h: number): AnyCanvas {
    const out = makeCanvas(w, h);
    const ctx = context2d(out);
    if (s.light === "glass") {
        const g = ctx.createRadialGradient(0.5 * w, 0.45 * h, 0, 0.5 * w, 0.45 * h, Math.max(w, h) * 0.6);
        g.addColorStop(0, "rgba(40,90,140,.22)");
        g.addColorStop(1, "rgba(40,90,140,0)");
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, w, h);
        for (let k = 0; k < 6; k++) {
            ctx.fillStyle = `rgba(160,200,255,${(0.015 + hash(k * 7.7) * 0.02).toFixed(4)})`;
            ctx.beginPath();
            ctx.ellipse(
                hash(k * 1.9) * w,
                hash(k * 2.9) * h,
                (0.1 + hash(k * 3.9) * 0.2) * w,
                (0.05 + hash(k * 4.9) * 0.1) * h,
                hash(k) * Math.PI,
                0,
                Math.PI * 2,
            );
            ctx.fill();
        }
    } else if (s.light === "whiteboard") {
        const g = ctx.createLinearGradient(0, 0, w, h);
        g.addColorStop(0, "rgba(255,255,255,0)");
        g.addColorStop(0.35, "rgba(255,255,255,.16)");
        g.addColorStop(0.45, "rgba(255,255,255,0)");
        ctx.fillStyle = g;
        ctx.fillRect(0, 0, w, h);
    }
    const v = ctx.createRadialGradient(w / 2, h / 2, 0.35 * Math.min(w, h), w / 2, h / 2, Math.hypot(w, h) / 2);
    v.addColorStop(0, "rgba(0,0,0,0)");
    v.addColorStop(1, s.light === "glass" ? "rgba(0,0,0,.55)" : "rgba(40,30,20,.16)");
    ctx.fillStyle = v;
    ctx.fillRect(0, 0, w, h);
    return out;
}

export interface PenInk {
    colour: string;
    width: number;
    alpha: number;
    grain: number;
}

export const PEN_INKS: Readonly<Record<PenFamily, PenInk>> = {
    marker: { colour: "#1d2330", width: 1, alpha: 1, grain: 0 },
    pencil: { colour: "#34302c", width: 0.85, alpha: 0.88, grain: 0.4 },
    chalk: { colour: "#f1efe6", width: 1, alpha: 0.88, grain: 0.6 },
    neon: { colour: "#eafcff", width: 0.9, alpha: 1, grain: 0 },
};

/** The half width a stroke is painted with: its own, else its mean point radius kept within [0.9, 2.2]. */
export function inkRadius(s: Stroke): number {
    if (s.r !== undefined) return s.r;
    const mean = s.p.reduce((a, q) => a + q[2], 0) / Math.max(1, s.p.length);
    return Math.min(2.2, Math.max(0.9, mean));
}

/** Strokes painted in the pen's ink on a transparent canvas, with the pen's grain. */
export function paintInk(strokes: readonly Stroke[], w: number, h: number, pen: PenFamily): AnyCanvas {
    const ink = PEN_INKS[pen];
    const out = makeCanvas(w, h);
    const ctx = context2d(out);
    ctx.strokeStyle = ink.colour;
    ctx.fillStyle = ink.colour;
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    for (const s of strokes) {
        ctx.globalAlpha = ink.alpha * (s.kind === "hatch" ? 0.5 : 1);
        ctx.lineWidth = Math.max(1, 2 * inkRadius(s) * ink.width);
        ctx.beginPath();
        s.p.forEach(([x, y], k) => (k ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
        if (s.p.length === 1) ctx.lineTo(s.p[0]![0] + 0.01, s.p[0]![1]);
        ctx.stroke();
    }
    ctx.globalAlpha = 1;
    if (ink.grain > 0 && w > 0 && h > 0) {
        const img = ctx.getImageData(0, 0, w, h);
        const d = img.data;
        for (let i = 0; i < w * h; i++) {
            if (!d[i * 4 + 3]) continue;
            const n = hash(i * 0.7311 + 3);
            d[i * 4 + 3] = d[i * 4 + 3]! * (1 - ink.grain * n * n);
        }
        ctx.putImageData(img, 0, 0);
    }
    return out;
}

// The atmosphere loops drawn over pictures: rain, snow, fog, smoke, embers, dust, light rays, a sun flare, birds,
// falling leaves and sparkles, each on a transparent frame. A loop is seamless: every motion is periodic in the
// loop's phase with a whole number of cycles, so the frame at the loop's length is the frame at 0. Particles are
// made once per kind from a generator seeded by the kind's name.

import { atmosKind } from "../../tables/atmospheres";
import type { Ctx2D } from "../canvas";
import { mulberry32 } from "../math/random";

const TAU = Math.PI * 2;
const frac = (v: number) => v - Math.floor(v);
type Rand = () => number;
const between = (r: Rand, a: number, b: number) => a + (b - a) * r();
/** A whole number of cycles in [a, b]. */
const whole = (r: Rand, a: number, b: number) => a + Math.min(b - a, Math.floor(r() * (b - a + 1)));

/** The seed of a kind's particles: 20903 + 7919 × the name's length + 131 × its first letter's code. */
export const atmosSeed = (kind: string): number => 20903 + 7919 * kind.length + 131 * kind.charCodeAt(0);

/** A frame's size and phase: width, height, unit (1 at 1080 px on the shorter side), loop phase in [0, 1). */
interface Frame {
    w: number;
    h: number;
    u: number;
    p: number;
}

interface Painter<T> {
    make(r: Rand): T;
    paint(ctx: Ctx2D, f: Frame, parts: T): void;
}

const painter = <T>(make: (r: Rand) => T, paint: (ctx: Ctx2D, f: Frame, parts: T) => void): Painter<T> => ({
    make,
    paint,
});

/** A vertical band from `from` (fraction of the height) that fades out toward `to`. */
function band(ctx: Ctx2D, f: Frame, from: number, to: number, colour: string, clear: string): void {
    const g = ctx.createLinearGradient(0, from * f.h, 0, to * f.h);
    g.addColorStop(0, colour);
    g.addColorStop(1, clear);
    ctx.fillStyle = g;
    ctx.fillRect(0, Math.min(from, to) * f.h, f.w, Math.abs(to - from) * f.h);
}

/** A soft round blob of colour `rgb` at alpha a, fading to nothing at radius r. */
function blob(ctx: Ctx2D, x: number, y: number, r: number, rgb: string, a: number, core = 0): void {
    const g = ctx.createRadialGradient(x, y, 0, x, y, Math.max(r, 1e-6));
    g.addColorStop(0, `rgba(${rgb}, ${a})`);
    if (core > 0) g.addColorStop(core, `rgba(${rgb}, ${a * 0.6})`);
    g.addColorStop(1, `rgba(${rgb}, 0)`);
    ctx.fillStyle = g;
    ctx.beginPath();
    ctx.arc(x, y, Math.max(r, 0), 0, TAU);
    ctx.fill();
}

// ---- rain -------------------------------------------------------------------------------------------------------

const RAIN_LAYERS = [
    { n: 240, len: [16, 28], width: 1.1, alpha: [0.2, 0.32], falls: 2 },
    { n: 150, len: [34, 56], width: 1.6, alpha: [0.32, 0.48], falls: 3 },
    { n: 55, len: [72, 115], width: 2.6, alpha: [0.38, 0.58], falls: 4 },
] as const;
const SLANT = Math.tan((12 * Math.PI) / 180);

const rain = painter(
    (r) =>
        RAIN_LAYERS.map((l) => ({
            ...l,
            drops: Array.from({ length: l.n }, () => ({
                x: r(),
                y: r(),
                len: between(r, l.len[0], l.len[1]),
                a: between(r, l.alpha[0], l.alpha[1]),
            })),
        })),
    (ctx, f, layers) => {
        ctx.fillStyle = "rgba(38, 50, 64, 0.12)";
        ctx.fillRect(0, 0, f.w, f.h);
        const m = 115 * f.u;
        const travel = f.h + 2 * m;
        ctx.lineCap = "round";
        for (const l of layers) {
            ctx.lineWidth = l.width * f.u;
            for (const d of l.drops) {
                const k = frac(d.y + l.falls * f.p);
                const y = -m + k * travel;
                const x = d.x * (f.w + travel * SLANT) - travel * SLANT + k * travel * SLANT;
                const len = d.len * f.u;
                ctx.strokeStyle = `rgba(214, 226, 238, ${d.a})`;
                ctx.beginPath();
                ctx.moveTo(x, y);
                ctx.lineTo(x - len * SLANT, y - len);
                ctx.stroke();
            }
        }
    },
);

// ---- snow -------------------------------------------------------------------------------------------------------

const SNOW_LAYERS = [
    { n: 210, r: [1.4, 2.4], alpha: [0.55, 0.8], falls: 1, soft: false },
    { n: 110, r: [2.5, 3.9], alpha: [0.7, 0.92], falls: 2, soft: false },
    { n: 34, r: [5, 8.5], alpha: [0.55, 0.8], falls: 2, soft: true },
] as const;

const snow = painter(
    (r) =>
        SNOW_LAYERS.flatMap((l) =>
            Array.from({ length: l.n }, () => ({
                x: r(),
                y: r(),
                r: between(r, l.r[0], l.r[1]),
                a: between(r, l.alpha[0], l.alpha[1]),
                falls: l.falls,
                soft: l.soft,
                drift: r() < 0.5 ? 1 : 0,
                sway: between(r, 12, 40),
                swayCycles: whole(r, 1, 3),
                phase: r() * TAU,
            })),
        ),
    (ctx, f, flakes) => {
        const mx = 60 * f.u;
        const my = 12 * f.u;
        for (const s of flakes) {
            const y = -my + frac(s.y + s.falls * f.p) * (f.h + 2 * my);
            const x =
                -mx +
                frac(s.x + s.drift * f.p) * (f.w + 2 * mx) +
                s.sway * f.u * Math.sin(TAU * s.swayCycles * f.p + s.phase);
            const radius = s.r * f.u;
            if (s.soft) blob(ctx, x, y, radius, "255, 255, 255", s.a, 0.35);
            else {
                ctx.fillStyle = `rgba(255, 255, 255, ${s.a})`;
                ctx.beginPath();
                ctx.arc(x, y, radius, 0, TAU);
                ctx.fill();
            }
        }
    },
);

// ---- fog --------------------------------------------------------------------------------------------------------

const fog = painter(
    (r) =>
        Array.from({ length: 30 }, () => {
            const low = r() < 0.75;
            return {
                x: r(),
                y: low ? between(r, 0.55, 1.02) : between(r, 0.2, 0.6),
                a: low ? between(r, 0.13, 0.21) : between(r, 0.06, 0.1),
                rx: between(r, 320, 620),
                ry: between(r, 80, 170),
                swing: between(r, 50, 130),
                swingCycles: whole(r, 1, 2),
                breathCycles: whole(r, 1, 3),
                phase: r() * TAU,
                breath: r() * TAU,
            };
        }),
    (ctx, f, puffs) => {
        band(ctx, f, 1, 0.6, "rgba(222, 228, 234, 0.38)", "rgba(222, 228, 234, 0)");
        for (const e of puffs) {
            const b = Math.sin(TAU * e.breathCycles * f.p + e.breath);
            const x = e.x * f.w + e.swing * f.u * Math.sin(TAU * e.swingCycles * f.p + e.phase);
            ctx.save();
            ctx.translate(x, e.y * f.h);
            ctx.scale(e.rx * f.u * (1 + 0.08 * b), e.ry * f.u * (1 + 0.05 * b));
            blob(ctx, 0, 0, 1, "230, 234, 238", e.a * (0.85 + 0.15 * b));
            ctx.restore();
        }
    },
);

// ---- smoke ------------------------------------------------------------------------------------------------------

const SMOKE_COLUMNS = [0.22, 0.5, 0.78];

const smoke = painter(
    (r) =>
        Array.from({ length: 42 }, (_, i) => ({
            column: SMOKE_COLUMNS[i % 3]! + between(r, -0.05, 0.05),
            life: r(),
            drift: between(r, -140, 140),
            sway: between(r, 20, 60),
            swayCycles: whole(r, 1, 3),
            phase: r() * TAU,
        })),
    (ctx, f, puffs) => {
        band(ctx, f, 1, 0.55, "rgba(70, 68, 66, 0.16)", "rgba(70, 68, 66, 0)");
        for (const s of puffs) {
            const c = frac(s.life + f.p);
            const a = 0.2 * Math.pow(Math.sin(Math.PI * c), 1.3);
            const grey = Math.round(62 + (132 - 62) * c);
            const x = s.column * f.w + (s.drift * c + s.sway * Math.sin(TAU * s.swayCycles * f.p + s.phase)) * f.u;
            const y = 1.08 * f.h - c * 1.25 * f.h;
            // A puff's alpha falls in one straight line from a at its centre to nothing at its rim: two stops of a
            // gradient draw it, and a fill of two stops costs far less than one of more.
            blob(ctx, x, y, (70 + 300 * c) * f.u, `${grey}, ${grey}, ${grey}`, a);
        }
    },
);

// ---- embers -----------------------------------------------------------------------------------------------------

const embers = painter(
    (r) =>
        Array.from({ length: 86 }, () => ({
            x: r(),
            life: r(),
            falls: whole(r, 1, 2),
            size: between(r, 1.2, 3.2),
            sway: between(r, 10, 45),
            swayCycles: whole(r, 1, 3),
            flicker: whole(r, 4, 7),
            phase: r() * TAU,
            flickerPhase: r() * TAU,
        })),
    (ctx, f, sparks) => {
        band(ctx, f, 1, 0.5, "rgba(255, 110, 30, 0.14)", "rgba(255, 110, 30, 0)");
        for (const s of sparks) {
            const k = frac(s.life + s.falls * f.p);
            const y = 1.06 * f.h - k * 1.12 * f.h;
            const x = s.x * f.w + s.sway * f.u * Math.sin(TAU * s.swayCycles * f.p + s.phase);
            const a = (1 - 0.6 * k) * (0.6 + 0.4 * Math.sin(TAU * s.flicker * f.p + s.flickerPhase));
            const size = s.size * f.u;
            blob(ctx, x, y, 6 * size, "255, 140, 40", 0.35 * a);
            ctx.fillStyle = `rgba(255, 226, 160, ${a})`;
            ctx.beginPath();
            ctx.arc(x, y, size, 0, TAU);
            ctx.fill();
        }
    },
);

// ---- dust -------------------------------------------------------------------------------------------------------

const dust = painter(
    (r) =>
        Array.from({ length: 145 }, (_, i) => {
            const bokeh = i < 10;
            return {
                x: r(),
                y: 0.5 + (r() + r() + r() - 1.5) * 0.4,
                size: bokeh ? between(r, 14, 34) : between(r, 1, 3),
                a: bokeh ? between(r, 0.08, 0.16) : between(r, 0.35, 0.75),
                bokeh,
                ax: between(r, 20, 70),
                ay: between(r, 10, 40),
                cycles: whole(r, 1, 2),
                twinkle: whole(r, 2, 6),
                phase: r() * TAU,
                twinklePhase: r() * TAU,
            };
        }),
    (ctx, f, specks) => {
        for (const s of specks) {
            const angle = TAU * s.cycles * f.p + s.phase;
            const x = s.x * f.w + s.ax * f.u * Math.cos(angle);
            const y = s.y * f.h + s.ay * f.u * Math.sin(angle);
            const a = s.a * (0.45 + 0.55 * (0.5 + 0.5 * Math.sin(TAU * s.twinkle * f.p + s.twinklePhase)));
            blob(ctx, x, y, s.size * f.u * (s.bokeh ? 1 : 2.2), "255, 236, 200", a, s.bokeh ? 0.7 : 0.3);
        }
    },
);

// ---- light rays -------------------------------------------------------------------------------------------------

const rays = painter(
    (r) =>
        Array.from({ length: 7 }, () => ({
            angle: between(r, 22, 68),
            width: between(r, 1.6, 5.5),
            a: between(r, 0.07, 0.14),
            cycles: whole(r, 1, 2),
            phase: r() * TAU,
        })),
    (ctx, f, list) => {
        const ox = -0.08 * f.w;
        const oy = -0.14 * f.h;
        const reach = 1.6 * Math.hypot(f.w, f.h);
        blob(ctx, ox, oy, 0.55 * Math.max(f.w, f.h), "255, 236, 190", 0.35, 0.3);
        for (const ray of list) {
            const breath = Math.sin(TAU * ray.cycles * f.p + ray.phase);
            const mid = ((ray.angle + 1.5 * breath) * Math.PI) / 180;
            const half = ((ray.width / 2) * Math.PI) / 180;
            const g = ctx.createLinearGradient(ox, oy, ox + reach * Math.cos(mid), oy + reach * Math.sin(mid));
            g.addColorStop(0, `rgba(255, 240, 205, ${ray.a * (0.75 + 0.25 * breath)})`);
            g.addColorStop(0.7, "rgba(255, 240, 205, 0.02)");
            g.addColorStop(1, "rgba(255, 240, 205, 0)");
            ctx.fillStyle = g;
            ctx.beginPath();
            ctx.moveTo(ox, oy);
            ctx.lineTo(ox + reach * Math.cos(mid - half), oy + reach * Math.sin(mid - half));
            ctx.lineTo(ox + reach * Math.cos(mid + half), oy + reach * Math.sin(mid + half));
            ctx.closePath();
            ctx.fill();
        }
    },
);

// ---- sun flare --------------------------------------------------------------------------------------------------

const GHOSTS = [
    { at: 0.38, size: 0.035, rgb: "120, 255, 160" },
    { at: 0.62, size: 0.075, rgb: "255, 170, 90" },
    { at: 0.86, size: 0.025, rgb: "190, 130, 255" },
    { at: 1.22, size: 0.11, rgb: "120, 170, 255" },
    { at: 1.45, size: 0.045, rgb: "255, 235, 120" },
];

const flare = painter(
    (r) => GHOSTS.map((g) => ({ ...g, a: between(r, 0.12, 0.2), cycles: whole(r, 1, 3), phase: r() * TAU })),
    (ctx, f, ghosts) => {
        const m = Math.min(f.w, f.h);
        const sx = 0.17 * f.w + 0.012 * f.w * Math.cos(TAU * f.p);
        const sy = 0.15 * f.h + 0.012 * f.h * Math.sin(TAU * f.p);
        const pulse = 0.85 + 0.15 * Math.sin(TAU * 2 * f.p);
        blob(ctx, sx, sy, 0.45 * m, "255, 236, 200", 0.5 * pulse, 0.15);
        blob(ctx, sx, sy, 0.06 * m, "255, 252, 240", 0.95);
        // the flattened horizontal streak through the sun
        ctx.save();
        ctx.translate(sx, sy);
        ctx.scale(1, 0.03);
        blob(ctx, 0, 0, 0.6 * f.w, "255, 240, 220", 0.45 * pulse);
        ctx.restore();
        const cx = f.w / 2;
        const cy = f.h / 2;
        for (const g of ghosts) {
            const x = sx + g.at * (cx - sx);
            const y = sy + g.at * (cy - sy);
            const a = g.a * (0.8 + 0.2 * Math.sin(TAU * g.cycles * f.p + g.phase));
            blob(ctx, x, y, g.size * m, g.rgb, a, 0.75);
        }
    },
);

// ---- birds ------------------------------------------------------------------------------------------------------

const birds = painter(
    (r) =>
        Array.from({ length: 8 }, (_, i) => {
            const rank = Math.ceil(i / 2);
            const side = i % 2 === 1 ? 1 : -1;
            return {
                dx: -rank * 46,
                dy: rank === 0 ? 0 : side * rank * 26,
                span: between(r, 18, 26),
                // flaps per second, made whole per loop when drawn
                rate: between(r, 2.4, 3.4),
                phase: r() * TAU,
                bob: between(r, 2, 6),
            };
        }),
    (ctx, f, flock) => {
        // across during the first 80 % of the loop, then out of sight to the right until it starts again
        const q = f.p / 0.8;
        const lx = (-0.12 + 1.42 * q) * f.w;
        const ly = 0.17 * f.h;
        ctx.strokeStyle = "rgba(22, 24, 30, 0.88)";
        ctx.fillStyle = "rgba(22, 24, 30, 0.88)";
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.lineWidth = 2.4 * f.u;
        const loopS = atmosKind("birds")!.loopMs / 1000;
        for (const b of flock) {
            const flap = Math.sin(TAU * Math.round(b.rate * loopS) * f.p + b.phase);
            const x = lx + b.dx * f.u;
            const y = ly + (b.dy + b.bob * Math.sin(TAU * 2 * f.p + b.phase)) * f.u;
            const s = b.span * f.u;
            const tip = -flap * 0.45 * s;
            ctx.beginPath();
            ctx.moveTo(x - s, y + tip);
            ctx.quadraticCurveTo(x - 0.45 * s, y - 0.25 * s - 0.3 * tip, x, y);
            ctx.quadraticCurveTo(x + 0.45 * s, y - 0.25 * s - 0.3 * tip, x + s, y + tip);
            ctx.stroke();
            ctx.beginPath();
            ctx.ellipse(x, y + 0.05 * s, 0.22 * s, 0.09 * s, 0, 0, TAU);
            ctx.fill();
        }
    },
);

// ---- leaves -----------------------------------------------------------------------------------------------------

const LEAF_COLOURS = ["#c2571a", "#d9822b", "#a23b1c", "#e0a530", "#8a4b1f", "#b8661f"];

const leaves = painter(
    (r) =>
        Array.from({ length: 22 }, () => ({
            x: r(),
            y: r(),
            size: between(r, 15, 27),
            colour: LEAF_COLOURS[Math.floor(r() * LEAF_COLOURS.length)]!,
            drift: r() < 0.6 ? 1 : 0,
            sway: between(r, 20, 60),
            swayCycles: whole(r, 1, 3),
            spin: [-2, -1, 1, 2][Math.floor(r() * 4)]!,
            flips: whole(r, 1, 3),
            angle: r() * TAU,
            phase: r() * TAU,
        })),
    (ctx, f, list) => {
        const m = 40 * f.u;
        const mx = 100 * f.u;
        for (const l of list) {
            const y = -m + frac(l.y + f.p) * (f.h + 2 * m);
            const x =
                -mx +
                frac(l.x + l.drift * f.p) * (f.w + 2 * mx) +
                l.sway * f.u * Math.sin(TAU * l.swayCycles * f.p + l.phase);
            const s = l.size * f.u;
            ctx.save();
            ctx.translate(x, y);
            ctx.rotate(l.angle + TAU * l.spin * f.p);
            ctx.scale(Math.cos(TAU * l.flips * f.p + l.phase) || 0.0001, 1);
            ctx.fillStyle = l.colour;
            ctx.beginPath();
            ctx.moveTo(0, -s / 2);
            ctx.quadraticCurveTo(0.45 * s, 0, 0, s / 2);
            ctx.quadraticCurveTo(-0.45 * s, 0, 0, -s / 2);
            ctx.fill();
            ctx.strokeStyle = "rgba(60, 30, 10, 0.45)";
            ctx.lineWidth = 0.9 * f.u;
            ctx.beginPath();
            ctx.moveTo(0, -s / 2);
            ctx.lineTo(0, s / 2 + 0.15 * s);
            ctx.stroke();
            ctx.restore();
        }
    },
);

// ---- sparkles ---------------------------------------------------------------------------------------------------

const sparkles = painter(
    (r) =>
        Array.from({ length: 46 }, () => ({
            x: between(r, 0.04, 0.96),
            y: between(r, 0.04, 0.96),
            size: between(r, 12, 32),
            rgb: r() < 0.75 ? "255, 214, 110" : "255, 255, 255",
            cycles: whole(r, 1, 3),
            phase: r() * TAU,
        })),
    (ctx, f, glints) => {
        for (const g of glints) {
            const k = Math.max(0, Math.sin(TAU * g.cycles * f.p + g.phase));
            const s = g.size * f.u * k;
            const x = g.x * f.w;
            const y = g.y * f.h;
            blob(ctx, x, y, 0.6 * s, g.rgb, 0.35 * k);
            ctx.fillStyle = `rgba(${g.rgb}, ${0.9 * k})`;
            ctx.beginPath();
            for (let i = 0; i < 8; i++) {
                const a = (i * Math.PI) / 4;
                const rad = i % 2 === 0 ? s : 0.16 * s;
                const px = x + rad * Math.cos(a - Math.PI / 2);
                const py = y + rad * Math.sin(a - Math.PI / 2);
                if (i === 0) ctx.moveTo(px, py);
                else ctx.lineTo(px, py);
            }
            ctx.closePath();
            ctx.fill();
        }
    },
);

/** The painting of each kind of atmosphere. */
export const ATMOS_PAINTERS: Record<string, Painter<unknown>> = {
    rain,
    snow,
    fog,
    smoke,
    embers,
    dust,
    rays,
    flare,
    birds,
    leaves,
    sparkles,
} as Record<string, Painter<unknown>>;

const made = new Map<string, unknown>();

/** A kind's particles, made once from its seed. */
function particles(kind: string, p: Painter<unknown>): unknown {
    if (!made.has(kind)) made.set(kind, p.make(mulberry32(atmosSeed(kind))));
    return made.get(kind);
}

/** Draws a kind's loop at t ms on a cleared w × h frame; an unknown kind leaves it clear. */
export function drawAtmosphere(ctx: Ctx2D, kind: string, w: number, h: number, tMs: number): void {
    ctx.clearRect(0, 0, w, h);
    const paint = ATMOS_PAINTERS[kind];
    const loop = atmosKind(kind)?.loopMs;
    if (!paint || !loop) return;
    const t = ((tMs % loop) + loop) % loop;
    ctx.save();
    paint.paint(ctx, { w, h, u: Math.min(w, h) / 1080, p: t / loop }, particles(kind, paint));
    ctx.restore();
}

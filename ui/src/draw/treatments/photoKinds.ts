// The treatments that present the picture as an object: prints dropping onto a desk, polaroids,
// clippings, a film strip, an old television, a projector, a magnifier, an evidence board, a
// gallery frame, a torn reveal, an instant print, a security camera, a phone, a viewfinder, a
// browser, a darkroom tray, a postcard, a wanted poster and a contact sheet. The artwork is drawn
// from shapes; random-looking details come from generators with fixed seeds.
import { type AnyCanvas, type Ctx2D, context2d, makeCanvas } from "../canvas";
import { easeInOutCubic as inOut, easeOutBack as back, easeOutCubic as out } from "../math/easing";
import { mulberry32 } from "../math/random";
import { stillLayer } from "../backdrops";
import { clamp01, coverPicture, darkEdges, fitWrapped, ramp, softShadow } from "../hooks/stage";
import type { Picture, TreatmentState } from "./loadTreatment";
import type { Stage } from "./stageOf";

// Seeds of the kinds' random details; where a detail changes with time, the seed is XORed with the
// frame's tick at the detail's rate.
export const SPECK_SEED = 0x51ec;
export const OLD_TV_SEED = 0x07d7;
export const PROJECTOR_SEED = 0x9e0c;
export const CCTV_SEED = 0xcc7f;

const seeded = (seed: number, tick = 0) => mulberry32((seed ^ tick) >>> 0);

type Paint = (ctx: Ctx2D, w: number, h: number) => void;

/** The size of a print: 0.74 w wide on tall frames, else 0.62 h × 1.5; 3:2. */
function printSize(st: Stage): { pw: number; ph: number } {
    const pw = st.tall ? 0.74 * st.w : 0.62 * st.h * 1.5;
    return { pw, ph: pw / 1.5 };
}

/** The whole frame's slow push-in over the clip. */
export function zoomAll(st: Stage, amount: number): void {
    const z = 1 + amount * inOut(clamp01(st.T / st.total));
    st.ctx.translate(st.w / 2, st.h / 2);
    st.ctx.scale(z, z);
    st.ctx.translate(-st.w / 2, -st.h / 2);
}

// ---- backdrops -----------------------------------------------------------------------------------------

function specks(
    ctx: Ctx2D,
    w: number,
    h: number,
    count: number,
    colour: (r: () => number) => string,
    seed: number,
    size = 2,
): void {
    const rand = seeded(seed);
    for (let k = 0; k < count; k++) {
        ctx.fillStyle = colour(rand);
        const s = size * (0.5 + rand());
        ctx.fillRect(rand() * w, rand() * h, s, s);
    }
}

function warmVignette(ctx: Ctx2D, w: number, h: number, alpha: number): void {
    const g = ctx.createRadialGradient(w / 2, h / 2, 0.3 * Math.min(w, h), w / 2, h / 2, Math.hypot(w, h) / 2);
    g.addColorStop(0, "rgba(20,10,0,0)");
    g.addColorStop(1, `rgba(20,10,0,${alpha})`);
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
}

/** A backdrop that does not change between frames, painted once per frame size. */
const still =
    (name: string, paint: (ctx: Ctx2D, w: number, h: number, u: number) => void) =>
    (st: Stage): void =>
        st.ctx.drawImage(
            stillLayer(`${name} ${st.w}x${st.h}`, st.w, st.h, (ctx) => paint(ctx, st.w, st.h, st.u)),
            0,
            0,
        );

const woodDesk = still("wood desk", woodDeskLayer);
const paper = still("paper", paperLayer);
const cork = still("cork", corkLayer);

function woodDeskLayer(ctx: Ctx2D, w: number, h: number, u: number): void {
    ctx.fillStyle = "#2a1d14";
    ctx.fillRect(0, 0, w, h);
    const plank = 180 * u;
    const rand = seeded(SPECK_SEED);
    for (let y = 0, k = 0; y < h; y += plank, k++) {
        ctx.fillStyle = k % 2 ? "rgba(255,220,180,0.04)" : "rgba(0,0,0,0.08)";
        ctx.fillRect(0, y, w, plank);
        ctx.fillStyle = "rgba(0,0,0,0.35)";
        ctx.fillRect(0, y, w, 2 * u);
        ctx.strokeStyle = "rgba(255,210,160,0.05)";
        ctx.lineWidth = 1.5 * u;
        for (let g = 0; g < 6; g++) {
            const gy = y + rand() * plank;
            ctx.beginPath();
            ctx.moveTo(0, gy);
            ctx.bezierCurveTo(w / 3, gy + (rand() - 0.5) * 20 * u, (2 * w) / 3, gy + (rand() - 0.5) * 20 * u, w, gy);
            ctx.stroke();
        }
    }
    warmVignette(ctx, w, h, 0.6);
}

function paperLayer(ctx: Ctx2D, w: number, h: number, u: number): void {
    ctx.fillStyle = "#e6dcc6";
    ctx.fillRect(0, 0, w, h);
    specks(ctx, w, h, 3000, (r) => `rgba(90,70,40,${0.12 * r()})`, SPECK_SEED, 2 * u);
    const rand = seeded(SPECK_SEED + 1);
    ctx.strokeStyle = "rgba(120,100,70,0.08)";
    ctx.lineWidth = u;
    for (let k = 0; k < 300; k++) {
        const x = rand() * w;
        const y = rand() * h;
        const a = rand() * Math.PI;
        ctx.beginPath();
        ctx.moveTo(x, y);
        ctx.lineTo(x + Math.cos(a) * 14 * u, y + Math.sin(a) * 14 * u);
        ctx.stroke();
    }
    warmVignette(ctx, w, h, 0.45);
}

function corkLayer(ctx: Ctx2D, w: number, h: number, u: number): void {
    ctx.fillStyle = "#a9794b";
    ctx.fillRect(0, 0, w, h);
    specks(
        ctx,
        w,
        h,
        26000,
        (r) => (r() < 0.5 ? `rgba(60,35,15,${0.35 * r()})` : `rgba(230,190,140,${0.3 * r()})`),
        SPECK_SEED,
        2.2 * u,
    );
    warmVignette(ctx, w, h, 0.5);
}

function darkWall(st: Stage, colour: string): void {
    st.ctx.fillStyle = colour;
    st.ctx.fillRect(0, 0, st.w, st.h);
}

// ---- items ---------------------------------------------------------------------------------------------

// An item's artwork does not change while it drops, so it is painted once per clip into a kept
// canvas, and once landed together with its shadow: a frame then turns one copy instead of filling,
// clipping and drawing the picture again and blurring a shadow under the turn. The copies are
// painted at 1.5 times the item's size, so the drop's enlargement and the push-in stay sharp.
const ITEM_SCALE = 1.5;
/** The step, in degrees, of a landed item's slow turn: on a 1080p frame its corners are a third of a pixel or less from where a smooth turn puts them. */
const TURN_STEP = 0.05;
const keptItems = new WeakMap<TreatmentState, Map<string, { version: string; canvas: AnyCanvas }>>();

/** The clip's kept copy under `key` (w × h, painted `scale` times larger), painted anew when its version changes. */
function keptItem(
    st: Stage,
    key: string,
    w: number,
    h: number,
    paint: (ctx: Ctx2D) => void,
    { scale = ITEM_SCALE, version = "" } = {},
): AnyCanvas {
    let items = keptItems.get(st.s);
    if (!items) keptItems.set(st.s, (items = new Map()));
    const sized = `${key} ${w}x${h}`;
    const kept = items.get(sized);
    if (kept?.version === version) return kept.canvas;
    // A new version is painted over the old one's canvas, of the same size.
    const canvas = kept?.canvas ?? makeCanvas(Math.max(1, Math.ceil(w * scale)), Math.max(1, Math.ceil(h * scale)));
    const ctx = context2d(canvas);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    if (kept) ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.scale(scale, scale);
    paint(ctx);
    items.set(sized, { version, canvas });
    return canvas;
}

/**
 * Draws an item landing from `start` over 0.65 s, centred at (x, y) and turned by its angle: it
 * comes in large and turned further, its shadow far below, and keeps turning slowly after landing.
 * `name` tells the clip's items apart.
 */
function dropItem(
    st: Stage,
    name: string,
    start: number,
    x: number,
    y: number,
    iw: number,
    ih: number,
    angle: number,
    spin: number,
    paint: Paint,
): boolean {
    const { ctx, T, u } = st;
    if (T < start) return false;
    const p = ramp(T, start, 0.65);
    const e = out(p);
    const m = 1 - e;
    const rest = st.total > start + 0.65 ? ramp(T, start + 0.65, st.total - start - 0.65) : 0;
    const deg = angle + spin * m + 0.3 * rest;
    ctx.save();
    ctx.globalAlpha = Math.min(1, 3 * p) * (0.55 + 0.45 * e);
    ctx.translate(x, y);
    const blur = 30 * u;
    if (m > 0) {
        ctx.rotate((deg * Math.PI) / 180);
        const s = 1 + 0.28 * m;
        ctx.scale(s, s);
        softShadow(ctx, -iw / 2 + (10 + 60 * m) * u, -ih / 2 + (16 + 90 * m) * u, iw, ih, blur, 0.55);
        ctx.drawImage(
            keptItem(st, name, iw, ih, (c) => paint(c, iw, ih)),
            -iw / 2,
            -ih / 2,
            iw,
            ih,
        );
    } else {
        // Landed: the shadow lies at its resting offset under the item, both in one copy.
        const pad = Math.ceil(1.5 * blur) + 2;
        const lw = iw + 10 * u + 2 * pad;
        const lh = ih + 16 * u + 2 * pad;
        const landed = keptItem(st, `${name} landed`, lw, lh, (c) => {
            c.translate(pad, pad);
            softShadow(c, 10 * u, 16 * u, iw, ih, blur, 0.55);
            paint(c, iw, ih);
        });
        // Turning a picture as it is drawn costs the engine several times as much as scaling it, so the
        // slow turn goes in steps too small to see, each step's turned copy made once and then only
        // moved and scaled. The copy's box holds the item at any angle of its slow turn.
        const turn = angle + Math.round((0.3 * rest) / TURN_STEP) * TURN_STEP;
        const sin = Math.sin(((Math.abs(angle) + 0.31) * Math.PI) / 180);
        const across = Math.max(pad + iw / 2, lw - pad - iw / 2);
        const down = Math.max(pad + ih / 2, lh - pad - ih / 2);
        const bx = Math.ceil(across + down * sin) + 2;
        const by = Math.ceil(down + across * sin) + 2;
        const turned = keptItem(
            st,
            `${name} turned`,
            2 * bx,
            2 * by,
            (c) => {
                c.translate(bx, by);
                c.rotate((turn * Math.PI) / 180);
                c.drawImage(
                    landed,
                    -iw / 2 - pad,
                    -ih / 2 - pad,
                    landed.width / ITEM_SCALE,
                    landed.height / ITEM_SCALE,
                );
            },
            { scale: 1, version: turn.toFixed(4) },
        );
        ctx.drawImage(turned, -bx, -by);
    }
    ctx.restore();
    return p >= 1;
}

/** A picture in a white-bordered print. */
const framedPicture =
    (picture: Picture, border: number, colour = "#fbfaf6", bottom = border): Paint =>
    (ctx, w, h) => {
        ctx.fillStyle = colour;
        ctx.fillRect(0, 0, w, h);
        ctx.save();
        ctx.beginPath();
        ctx.rect(border, border, w - 2 * border, h - border - bottom);
        ctx.clip();
        coverPicture(ctx, picture, w - 2 * border, h - border - bottom, 1, 0, 0, border, border);
        ctx.restore();
        ctx.strokeStyle = "rgba(0,0,0,0.12)";
        ctx.lineWidth = 1;
        ctx.strokeRect(0.5, 0.5, w - 1, h - 1);
        const sheen = ctx.createLinearGradient(0, 0, w, h);
        sheen.addColorStop(0, "rgba(255,255,255,0.10)");
        sheen.addColorStop(0.5, "rgba(255,255,255,0)");
        ctx.fillStyle = sheen;
        ctx.fillRect(0, 0, w, h);
    };

/** A ragged edge path around a rectangle. */
function raggedRect(ctx: Ctx2D, w: number, h: number, depth: number, seed: number): void {
    const rand = seeded(seed);
    const step = Math.max(4, depth * 1.5);
    ctx.beginPath();
    ctx.moveTo(0, rand() * depth);
    for (let x = step; x < w; x += step) ctx.lineTo(x, rand() * depth);
    for (let y = step; y < h; y += step) ctx.lineTo(w - rand() * depth, y);
    for (let x = w - step; x > 0; x -= step) ctx.lineTo(x, h - rand() * depth);
    for (let y = h - step; y > 0; y -= step) ctx.lineTo(rand() * depth, y);
    ctx.closePath();
}

function handText(st: Stage, ctx: Ctx2D, text: string, x: number, y: number, size: number, turn: number): void {
    if (!text) return;
    ctx.save();
    ctx.translate(x, y);
    ctx.rotate(turn);
    ctx.font = st.f.hand(size);
    ctx.fillStyle = "#23304d";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(text, 0, 0);
    ctx.restore();
}

// ---- drop kinds ----------------------------------------------------------------------------------------

function print(st: Stage): void {
    woodDesk(st);
    st.ctx.save();
    zoomAll(st, 0.03);
    const { pw, ph } = printSize(st);
    dropItem(st, "print", 0.15, st.w / 2, st.h / 2, pw, ph, -3, -7, framedPicture(st.s.pictures[0]!, 26 * st.u));
    st.ctx.restore();
}

function polaroid(st: Stage): void {
    paper(st);
    st.ctx.save();
    zoomAll(st, 0.03);
    const b = 30 * st.u;
    const side = st.tall ? 0.7 * st.w : 0.5 * st.h;
    const pw = side + 2 * b;
    const ph = side + b + 4.2 * b;
    dropItem(st, "polaroid", 0.15, st.w / 2, st.h / 2, pw, ph, 2, 7, (ctx, w, h) => {
        framedPicture(st.s.pictures[0]!, b, "#f6f3ea", 4.2 * b)(ctx, w, h);
        const g = ctx.createLinearGradient(b, b, b, b + 20 * st.u);
        g.addColorStop(0, "rgba(0,0,0,0.25)");
        g.addColorStop(1, "rgba(0,0,0,0)");
        ctx.fillStyle = g;
        ctx.fillRect(b, b, w - 2 * b, 20 * st.u);
        handText(st, ctx, st.i.text ?? "", w / 2, h - 2.1 * b, 64 * st.u, -0.02);
    });
    st.ctx.restore();
}

function torn(st: Stage): void {
    woodDesk(st);
    st.ctx.save();
    zoomAll(st, 0.03);
    const { pw, ph } = printSize(st);
    dropItem(st, "torn", 0.15, st.w / 2, st.h / 2, pw, ph, -2, -7, (ctx, w, h) => {
        ctx.save();
        raggedRect(ctx, w, h, 12 * st.u, SPECK_SEED);
        ctx.fillStyle = "#f3eee2";
        ctx.fill();
        ctx.clip();
        const b = 30 * st.u;
        coverPicture(ctx, st.s.pictures[0]!, w - 2 * b, h - 2 * b, 1, 0, 0, b, b);
        ctx.restore();
    });
    st.ctx.restore();
}

function clipping(st: Stage): void {
    woodDesk(st);
    const { ctx, u, f } = st;
    ctx.save();
    zoomAll(st, 0.03);
    const cw = st.tall ? 0.8 * st.w : 0.5 * st.w;
    const ch = st.tall ? 0.55 * st.h : 0.84 * st.h;
    dropItem(st, "clipping", 0.15, st.w / 2, st.h / 2, cw, ch, 1.5, 7, (c, w, h) => {
        c.save();
        raggedRect(c, w, h, 8 * u, SPECK_SEED + 7);
        c.fillStyle = "#ece4d2";
        c.fill();
        c.clip();
        const grain = stillLayer(`newsprint ${Math.round(w)}x${Math.round(h)}`, Math.round(w), Math.round(h), (g) =>
            specks(g, w, h, 4000, (r) => `rgba(60,50,30,${0.15 * r()})`, SPECK_SEED + 3, 1.5 * u),
        );
        c.drawImage(grain, 0, 0);
        const pad = 40 * u;
        c.fillStyle = "#1a1a1a";
        c.textAlign = "left";
        c.textBaseline = "top";
        let y = pad;
        if (st.i.text) {
            const head = fitWrapped(c, f.caps(st.i.text), f.serif, 64 * u, w - 2 * pad, 2);
            c.font = f.serif(head.size);
            for (const line of head.lines) {
                c.fillText(line, pad, y);
                y += head.size * 1.1;
            }
        } else {
            c.fillStyle = "#8a8478";
            c.fillRect(pad, y, w - 2 * pad, 50 * u);
            y += 64 * u;
        }
        c.fillStyle = "#1a1a1a";
        c.fillRect(pad, y + 8 * u, w - 2 * pad, 3 * u);
        y += 24 * u;
        const picH = (h - y - pad) * 0.62;
        coverPicture(c, st.s.copies.news ?? st.s.pictures[0]!, w - 2 * pad, picH, 1, 0, 0, pad, y);
        y += picH + 16 * u;
        const colW = (w - 2 * pad - 2 * 16 * u) / 3;
        c.fillStyle = "rgba(40,40,40,0.45)";
        for (let k = 0; k < 3; k++)
            for (let ly = y; ly < h - pad; ly += 14 * u)
                c.fillRect(pad + k * (colW + 16 * u), ly, colW * (ly % 3 < 1 ? 0.7 : 1), 6 * u);
        c.restore();
    });
    ctx.restore();
}

function scrapbook(st: Stage): void {
    paper(st);
    const { ctx, w, h, u } = st;
    ctx.save();
    zoomAll(st, 0.05);
    const spots = st.tall
        ? [
              [0.42, 0.27, -6],
              [0.6, 0.5, 5],
              [0.4, 0.72, -3],
          ]
        : [
              [0.28, 0.36, -7],
              [0.66, 0.34, 5],
              [0.47, 0.66, -2],
          ];
    const pics = st.s.pictures.slice(0, 3);
    const { pw, ph } = printSize(st);
    const scale = st.tall ? 0.62 : 0.72;
    // The treated picture (the first) lands last.
    const order = [...pics.slice(1), pics[0]!];
    const used = spots.slice(0, order.length);
    order.forEach((picture, k) => {
        const [sx, sy, a] = used[k]!;
        const iw = pw * scale;
        const ih = ph * scale;
        const landed = dropItem(
            st,
            `scrapbook ${k}`,
            0.1 + 0.45 * k,
            sx! * w,
            sy! * h,
            iw,
            ih,
            a!,
            -8,
            framedPicture(picture, 18 * u),
        );
        if (landed) {
            ctx.save();
            ctx.translate(sx! * w, sy! * h);
            ctx.rotate((a! * Math.PI) / 180);
            ctx.fillStyle = "rgba(236,226,190,.78)";
            for (const [cx, cy, r] of [
                [-iw / 2, -ih / 2, -0.7],
                [iw / 2, -ih / 2, 0.7],
            ] as const) {
                ctx.save();
                ctx.translate(cx, cy);
                ctx.rotate(r);
                ctx.fillRect(-50 * u, -14 * u, 100 * u, 28 * u);
                ctx.restore();
            }
            ctx.restore();
        }
    });
    ctx.restore();
}

function postcard(st: Stage): void {
    woodDesk(st);
    const { ctx, u } = st;
    ctx.save();
    zoomAll(st, 0.03);
    const cw = st.tall ? 0.86 * st.w : 0.62 * st.w;
    const ch = cw / 1.5;
    dropItem(st, "postcard", 0.15, st.w / 2, st.h / 2, cw, ch, -4, -7, (c, w, h) => {
        c.fillStyle = "#efe6d0";
        c.fillRect(0, 0, w, h);
        const pad = 30 * u;
        coverPicture(c, st.s.pictures[0]!, w * 0.5 - pad, h - 2 * pad, 1, 0, 0, pad, pad);
        c.fillStyle = "rgba(80,60,40,0.5)";
        c.fillRect(w / 2 + 10 * u, pad, 2 * u, h - 2 * pad);
        // The stamp, its perforated edge, the postmark and the cancellation waves.
        const sw = 0.16 * w;
        const sx = w - pad - sw;
        c.fillStyle = "#fbf7ee";
        c.fillRect(sx, pad, sw, sw * 1.2);
        c.fillStyle = "#efe6d0";
        for (let k = 0; k <= 10; k++) {
            for (const [x, y] of [
                [sx + (k / 10) * sw, pad],
                [sx + (k / 10) * sw, pad + sw * 1.2],
                [sx, pad + (k / 10) * sw * 1.2],
                [sx + sw, pad + (k / 10) * sw * 1.2],
            ]) {
                c.beginPath();
                c.arc(x!, y!, 4 * u, 0, Math.PI * 2);
                c.fill();
            }
        }
        coverPicture(
            c,
            st.s.copies.duo ?? st.s.pictures[0]!,
            sw - 16 * u,
            sw * 1.2 - 16 * u,
            1,
            0,
            0,
            sx + 8 * u,
            pad + 8 * u,
        );
        c.strokeStyle = "rgba(30,30,60,0.55)";
        c.lineWidth = 3 * u;
        c.beginPath();
        c.arc(sx - 10 * u, pad + sw * 0.7, sw * 0.45, 0, Math.PI * 2);
        c.stroke();
        for (let k = 0; k < 4; k++) {
            c.beginPath();
            for (let x = 0; x <= sw * 1.6; x += 6 * u) {
                const y = pad + sw * 0.35 + k * 14 * u + Math.sin(x / (14 * u)) * 5 * u;
                if (x === 0) c.moveTo(sx - sw * 0.9 + x, y);
                else c.lineTo(sx - sw * 0.9 + x, y);
            }
            c.stroke();
        }
        handText(st, c, st.i.text ?? "", w * 0.75, h * 0.66, 62 * u, -0.03);
    });
    ctx.restore();
}

function gallery(st: Stage): void {
    const { ctx, w, h, u, T, f } = st;
    darkWall(st, "#1b1714");
    const { pw, ph } = printSize(st);
    const x = (w - pw) / 2;
    const y = (h - ph) / 2 - 30 * u;
    const gold = ["#6b4f1d", "#a57c2c", "#e0c060", "#b88d33", "#f2d98a", "#8a6424", "#c9a244"];
    const band = 9 * u;
    gold.forEach((colour, k) => {
        const o = (gold.length - k) * band;
        ctx.fillStyle = colour;
        ctx.fillRect(x - o - 40 * u, y - o - 40 * u, pw + 2 * (o + 40 * u), ph + 2 * (o + 40 * u));
    });
    ctx.fillStyle = "#f1ece0";
    ctx.fillRect(x - 40 * u, y - 40 * u, pw + 80 * u, ph + 80 * u);
    coverPicture(ctx, st.s.pictures[0]!, pw, ph, 1, 0, 0, x, y);
    const plateY = y + ph + 40 * u + gold.length * band + 30 * u;
    if (st.i.text) {
        ctx.font = f.serif(34 * u);
        const tw = ctx.measureText(st.i.text).width + 60 * u;
        ctx.fillStyle = "#b89445";
        ctx.fillRect(w / 2 - tw / 2, plateY, tw, 60 * u);
        ctx.fillStyle = "#2b1e0a";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.fillText(st.i.text, w / 2, plateY + 30 * u);
    }
    // Dark until the spotlight clicks on.
    const light = T < 0.3 ? 0 : 0.75 + 0.25 * ramp(T, 0.3, 0.3);
    const g = ctx.createRadialGradient(w / 2, h * 0.45, 0.1 * h, w / 2, h * 0.45, 0.8 * Math.max(w, h));
    g.addColorStop(0, `rgba(0,0,0,${1 - light})`);
    g.addColorStop(0.5, `rgba(0,0,0,${1 - 0.55 * light})`);
    g.addColorStop(1, "rgba(0,0,0,0.92)");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
}

function wanted(st: Stage): void {
    const { ctx, w, h, u, T, f } = st;
    darkWall(st, "#3a2a1c");
    ctx.fillStyle = "rgba(0,0,0,0.3)";
    for (let x = 0; x < w; x += 160 * u) ctx.fillRect(x, 0, 3 * u, h);
    const pw = st.tall ? 0.78 * w : 0.42 * w;
    const ph = pw * 1.35;
    const swing = 0.12 * Math.exp(-4 * T) * Math.cos(9 * T) * (1 - ramp(T, 0, 0.9));
    ctx.save();
    ctx.translate(w / 2, h / 2 - ph / 2);
    ctx.rotate(swing);
    softShadow(ctx, -pw / 2, 16 * u, pw, ph, 30 * u, 0.6);
    ctx.fillStyle = "#e8d7ae";
    ctx.fillRect(-pw / 2, 0, pw, ph);
    ctx.strokeStyle = "#4a3418";
    ctx.lineWidth = 4 * u;
    ctx.strokeRect(-pw / 2 + 18 * u, 18 * u, pw - 36 * u, ph - 36 * u);
    ctx.lineWidth = 1.5 * u;
    ctx.strokeRect(-pw / 2 + 28 * u, 28 * u, pw - 56 * u, ph - 56 * u);
    ctx.fillStyle = "#3a2610";
    ctx.textAlign = "center";
    ctx.textBaseline = "top";
    let y = 50 * u;
    const title = fitWrapped(
        ctx,
        f.caps(st.i.text || "WANTED"),
        f.serif,
        120 * u * (pw / (0.42 * 1920 * u)),
        pw - 100 * u,
        2,
    );
    ctx.font = f.serif(title.size);
    for (const line of title.lines) {
        ctx.fillText(line, 0, y);
        y += title.size * 1.05;
    }
    for (const dx of [-1, 1]) {
        ctx.fillRect(dx > 0 ? 30 * u : -pw / 2 + 60 * u, y + 8 * u, pw / 2 - 90 * u, 3 * u);
        ctx.save();
        ctx.translate(dx * 15 * u, y + 9.5 * u);
        ctx.rotate(Math.PI / 4);
        ctx.fillRect(-6 * u, -6 * u, 12 * u, 12 * u);
        ctx.restore();
    }
    y += 30 * u;
    const picH = ph - y - 140 * u;
    coverPicture(ctx, st.s.copies.sepia ?? st.s.pictures[0]!, pw - 120 * u, picH, 1, 0, 0, -pw / 2 + 60 * u, y);
    ctx.fillStyle = "rgba(58,38,16,0.5)";
    for (let k = 0; k < 3; k++) ctx.fillRect(-pw / 2 + 80 * u, y + picH + 30 * u + k * 26 * u, pw - 160 * u, 10 * u);
    ctx.fillStyle = "#777";
    ctx.beginPath();
    ctx.arc(0, 10 * u, 8 * u, 0, Math.PI * 2);
    ctx.fill();
    ctx.restore();
}

// ---- full kinds ----------------------------------------------------------------------------------------

function filmStrip(st: Stage): void {
    const { ctx, w, h, u, T } = st;
    darkWall(st, "#121015");
    specks(ctx, w, h, 600, (r) => `rgba(255,255,255,${0.06 * r()})`, SPECK_SEED);
    const long = st.tall ? h : w;
    const across = st.tall ? w : h;
    const { pw } = printSize(st);
    const fw = Math.min(pw, across * 0.6 * 1.5);
    const fh = fw / 1.5;
    const gap = 60 * u;
    const pics = st.s.pictures;
    const n = Math.max(5, pics.length);
    const at = Math.floor(n / 2);
    const slide = out(ramp(T, 0, 1.25));
    const zoom = 1 + 0.32 * inOut(ramp(T, 1.4, Math.max(0.3, st.total - 1.4)));
    ctx.save();
    ctx.translate(w / 2, h / 2);
    if (st.tall) ctx.rotate(Math.PI / 2);
    ctx.scale(zoom, zoom);
    const offset = (1 - slide) * long;
    const stripH = fh + 120 * u;
    ctx.fillStyle = "#1d1712";
    ctx.fillRect(-long * 2, -stripH / 2, long * 4, stripH);
    for (let k = -at - 2; k <= n - at + 2; k++) {
        const x = k * (fw + gap) - fw / 2 + offset;
        const picture = pics[(((k + at) % pics.length) + pics.length) % pics.length]!;
        const shown = k === 0 ? pics[0]! : picture;
        coverPicture(ctx, shown, fw, fh, 1, 0, 0, x, -fh / 2);
        ctx.fillStyle = "rgba(255,160,60,0.12)";
        ctx.fillRect(x, -fh / 2, fw, fh);
        ctx.fillStyle = "#f08a24";
        ctx.font = `700 ${22 * u}px "Courier Prime", monospace`;
        ctx.textBaseline = "top";
        ctx.textAlign = "left";
        ctx.fillText(`${12 + k + at}A`, x, fh / 2 + 34 * u);
        ctx.fillStyle = "#f2eadb";
        for (let s = 0; s < 8; s++) {
            const hx = x - gap / 2 + s * ((fw + gap) / 8);
            ctx.fillRect(hx, -stripH / 2 + 16 * u, 18 * u, 24 * u);
            ctx.fillRect(hx, stripH / 2 - 40 * u, 18 * u, 24 * u);
        }
    }
    ctx.restore();
}

function oldTv(st: Stage): void {
    const { ctx, w, h, u, T } = st;
    darkWall(st, "#0d0b09");
    const sw = st.tall ? 0.8 * w : 0.55 * w;
    const sh = sw * 0.75;
    const z = 1 + 0.06 * clamp01(T / st.total);
    ctx.save();
    ctx.translate(w / 2, h / 2);
    ctx.scale(z, z);
    const bw = sw * 1.38;
    const bh = sh * 1.25;
    ctx.fillStyle = "#5a3a22";
    ctx.beginPath();
    ctx.roundRect(-bw / 2, -bh / 2, bw, bh, 30 * u);
    ctx.fill();
    ctx.fillStyle = "rgba(255,220,170,0.06)";
    for (let k = 0; k < 12; k++) ctx.fillRect(-bw / 2, -bh / 2 + (k * bh) / 12, bw, 2 * u);
    const sx = -bw / 2 + 40 * u;
    const sy = -sh / 2;
    ctx.fillStyle = "#000";
    ctx.beginPath();
    ctx.roundRect(sx, sy, sw, sh, 40 * u);
    ctx.fill();
    // Knobs and the vent.
    const kx = sx + sw + (bw / 2 - sw / 2 - 40 * u) * 0.5 + 20 * u;
    for (const ky of [-sh / 4, sh / 12]) {
        ctx.fillStyle = "#2b2118";
        ctx.beginPath();
        ctx.arc(kx, ky, 34 * u, 0, Math.PI * 2);
        ctx.fill();
        ctx.fillStyle = "#c9b48c";
        ctx.fillRect(kx - 3 * u, ky - 30 * u, 6 * u, 26 * u);
    }
    ctx.fillStyle = "#2b2118";
    for (let k = 0; k < 5; k++) ctx.fillRect(kx - 30 * u, sh / 3 + k * 14 * u, 60 * u, 6 * u);
    ctx.save();
    ctx.beginPath();
    ctx.roundRect(sx, sy, sw, sh, 40 * u);
    ctx.clip();
    const on = ramp(T, 0.3, 0.45);
    if (on > 0) {
        const rand = seeded(OLD_TV_SEED, Math.floor(T * 30));
        const open = out(on);
        ctx.save();
        ctx.beginPath();
        ctx.rect(sx, -sh * open * 0.5 - 2 * u, sw, sh * open + 4 * u);
        ctx.clip();
        ctx.globalAlpha = 0.85 + 0.15 * rand();
        coverPicture(ctx, st.s.pictures[0]!, sw, sh, 1, 0, 0, sx, sy);
        ctx.globalAlpha = 1;
        ctx.fillStyle = "rgba(0,0,0,0.25)";
        for (let y = sy; y < sy + sh; y += 4 * u) ctx.fillRect(sx, y, sw, 1.5 * u);
        const band = sy + ((T * 0.35) % 1) * sh;
        const g = ctx.createLinearGradient(0, band - 40 * u, 0, band + 40 * u);
        g.addColorStop(0, "rgba(255,255,255,0)");
        g.addColorStop(0.5, "rgba(255,255,255,0.10)");
        g.addColorStop(1, "rgba(255,255,255,0)");
        ctx.fillStyle = g;
        ctx.fillRect(sx, band - 40 * u, sw, 80 * u);
        ctx.restore();
        ctx.fillStyle = `rgba(255,255,255,${0.9 * (1 - ramp(T, 0.3, 0.6))})`;
        ctx.fillRect(sx, sy, sw, sh);
    }
    const rim = ctx.createRadialGradient(sx + sw / 2, 0, 0.3 * sw, sx + sw / 2, 0, 0.75 * sw);
    rim.addColorStop(0, "rgba(0,0,0,0)");
    rim.addColorStop(1, "rgba(0,0,0,0.7)");
    ctx.fillStyle = rim;
    ctx.fillRect(sx, sy, sw, sh);
    ctx.fillStyle = "rgba(255,255,255,0.07)";
    ctx.beginPath();
    ctx.ellipse(sx + sw * 0.3, sy + sh * 0.25, sw * 0.25, sh * 0.12, -0.4, 0, Math.PI * 2);
    ctx.fill();
    ctx.restore();
    ctx.restore();
    darkEdges(ctx, w, h, 0.6);
}

function projector(st: Stage): void {
    const { ctx, w, h, u, T } = st;
    darkWall(st, "#15120f");
    const rand = seeded(PROJECTOR_SEED, Math.floor(T * 24));
    const pw = st.tall ? 0.86 * w : 0.66 * w;
    const ph = pw / 1.5;
    const x = (w - pw) / 2 + (rand() * 2 - 1) * 1.5 * u;
    const y = (h - ph) / 2 - 60 * u + (rand() * 2 - 1) * 1.5 * u;
    const shown = ramp(T, 0.22, 0.12) * (T < 0.5 ? 0.6 : 1) * (0.88 + 0.12 * rand());
    const beam = ctx.createLinearGradient(w / 2, h, w / 2, y);
    beam.addColorStop(0, `rgba(255,240,200,${0.16 * shown})`);
    beam.addColorStop(1, "rgba(255,240,200,0)");
    ctx.fillStyle = beam;
    ctx.beginPath();
    ctx.moveTo(w / 2 - 30 * u, h);
    ctx.lineTo(x, y + ph);
    ctx.lineTo(x + pw, y + ph);
    ctx.lineTo(w / 2 + 30 * u, h);
    ctx.fill();
    if (shown > 0) {
        ctx.save();
        ctx.globalAlpha = shown;
        coverPicture(ctx, st.s.pictures[0]!, pw, ph, 1, 0, 0, x, y);
        ctx.fillStyle = "rgba(255,180,90,0.12)";
        ctx.fillRect(x, y, pw, ph);
        ctx.fillStyle = "rgba(0,0,0,0.5)";
        for (let k = 0; k < 8; k++)
            ctx.fillRect(x + rand() * pw, y + rand() * ph, 3 * u * rand() + u, 3 * u * rand() + u);
        ctx.restore();
    }
    const motes = seeded(PROJECTOR_SEED + 1);
    ctx.fillStyle = `rgba(255,240,210,${0.5 * shown})`;
    for (let k = 0; k < 60; k++) {
        const mx = w / 2 + (motes() - 0.5) * pw * 0.8;
        const my = y + ph + ((motes() * (h - y - ph) + T * 20 * u * (0.5 + motes())) % (h - y - ph));
        ctx.fillRect(mx, my, 2 * u, 2 * u);
    }
    darkEdges(ctx, w, h, 0.6);
}

function magnifier(st: Stage): void {
    woodDesk(st);
    const { ctx, w, h, u, T } = st;
    const pw = st.tall ? 0.9 * w : 0.8 * w;
    const ph = st.tall ? 0.7 * h : 0.86 * h;
    const px = (w - pw) / 2;
    const py = (h - ph) / 2;
    const drawPrint = () => {
        ctx.fillStyle = "#fbfaf6";
        ctx.fillRect(px - 20 * u, py - 20 * u, pw + 40 * u, ph + 40 * u);
        coverPicture(ctx, st.s.pictures[0]!, pw, ph, 1, 0, 0, px, py);
    };
    drawPrint();
    const r = 0.2 * Math.min(w, h);
    const inn = out(ramp(T, 0.3, 1.4));
    const wander = T < 1.7 ? 1 : 1 - ramp(T, Math.max(1.7, st.total - 0.8), 0.8);
    const cx = w * 1.3 - (w * 1.3 - w * 0.55) * inn + Math.sin(T * 0.9) * 0.08 * w * wander * inn;
    const cy = h * 0.5 + Math.cos(T * 0.7) * 0.08 * h * wander * inn;
    ctx.save();
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, Math.PI * 2);
    ctx.clip();
    ctx.translate(cx, cy);
    ctx.scale(2.1, 2.1);
    ctx.translate(-cx, -cy);
    drawPrint();
    ctx.restore();
    ctx.strokeStyle = "#b8bcc2";
    ctx.lineWidth = 14 * u;
    ctx.beginPath();
    ctx.arc(cx, cy, r, 0, Math.PI * 2);
    ctx.stroke();
    ctx.strokeStyle = "#3b2a1c";
    ctx.lineWidth = 34 * u;
    ctx.lineCap = "round";
    ctx.beginPath();
    ctx.moveTo(cx + r * 0.75, cy + r * 0.75);
    ctx.lineTo(cx + r * 1.5, cy + r * 1.5);
    ctx.stroke();
}

function evidence(st: Stage): void {
    const { ctx, w, h, u, T, f } = st;
    const { pw, ph } = printSize(st);
    const s = st.tall ? 0.6 : 0.55;
    const items = st.tall
        ? [
              [0.35, 0.25, -4],
              [0.65, 0.5, 3],
              [0.4, 0.76, -2],
          ]
        : [
              [0.25, 0.4, -4],
              [0.55, 0.35, 3],
              [0.78, 0.62, -2],
          ];
    const pics = [st.s.pictures[0]!, st.s.pictures[1] ?? st.s.pictures[0]!];
    const start = (k: number) => 0.2 + 0.5 * k;
    const pin = (c: Ctx2D, k: number, pop: number) => {
        const [sx, sy, a] = items[k]!;
        const iw = k < 2 ? pw * s : pw * s * 0.8;
        const ih = k < 2 ? ph * s : ph * s * 0.8;
        c.save();
        c.translate(sx! * w, sy! * h);
        c.rotate((a! * Math.PI) / 180);
        c.scale(pop, pop);
        softShadow(c, -iw / 2, -ih / 2 + 10 * u, iw, ih, 20 * u, 0.5);
        c.fillStyle = k < 2 ? "#fbfaf6" : "#fdfbf4";
        c.fillRect(-iw / 2, -ih / 2, iw, ih);
        if (k < 2) coverPicture(c, pics[k]!, iw - 24 * u, ih - 24 * u, 1, 0, 0, -iw / 2 + 12 * u, -ih / 2 + 12 * u);
        else {
            c.strokeStyle = "rgba(80,120,200,0.35)";
            c.lineWidth = u;
            for (let y = -ih / 2 + 50 * u; y < ih / 2; y += 26 * u) {
                c.beginPath();
                c.moveTo(-iw / 2, y);
                c.lineTo(iw / 2, y);
                c.stroke();
            }
            c.strokeStyle = "rgba(220,40,40,0.6)";
            c.beginPath();
            c.moveTo(-iw / 2 + 40 * u, -ih / 2);
            c.lineTo(-iw / 2 + 40 * u, ih / 2);
            c.stroke();
            if (st.i.text) {
                const fit = fitWrapped(c, st.i.text, f.mono, 30 * u, iw - 70 * u, 3);
                c.font = f.mono(fit.size);
                c.fillStyle = "#1c1a17";
                c.textBaseline = "alphabetic";
                fit.lines.forEach((line, n) => c.fillText(line, -iw / 2 + 50 * u, -ih / 2 + 72 * u + n * 26 * u));
            }
        }
        c.fillStyle = "#c0262d";
        c.beginPath();
        c.arc(0, -ih / 2 + 14 * u, 11 * u, 0, Math.PI * 2);
        c.fill();
        c.restore();
        return [sx! * w, sy! * h - (ih / 2) * pop] as [number, number];
    };
    // Pinned items stay still: the cork with those pinned so far is painted once, and only an item
    // still popping in is drawn on it.
    const settled = items.filter((_, k) => T >= start(k) + 0.35).length;
    const board = keptItem(
        st,
        "evidence board",
        w,
        h,
        (c) => {
            cork({ ...st, ctx: c });
            for (let k = 0; k < settled; k++) pin(c, k, 1);
        },
        { scale: 1, version: String(settled) },
    );
    ctx.drawImage(board, 0, 0);
    const pins: [number, number][] = [];
    items.forEach((_, k) => {
        if (T < start(k)) return;
        if (k < settled) {
            const ih = k < 2 ? ph * s : ph * s * 0.8;
            pins.push([items[k]![0]! * w, items[k]![1]! * h - ih / 2]);
        } else pins.push(pin(ctx, k, back(ramp(T, start(k), 0.35))));
    });
    const string = inOut(ramp(T, 1.8, 0.9));
    if (string > 0 && pins.length > 1) {
        ctx.strokeStyle = "#c0262d";
        ctx.lineWidth = 3 * u;
        ctx.beginPath();
        ctx.moveTo(pins[0]![0], pins[0]![1]);
        const segs = pins.length - 1;
        for (let k = 1; k < pins.length; k++) {
            const q = clamp01(string * segs - (k - 1));
            if (q <= 0) break;
            const [ax, ay] = pins[k - 1]!;
            const [bx, by] = pins[k]!;
            ctx.lineTo(ax + (bx - ax) * q, ay + (by - ay) * q);
        }
        ctx.stroke();
    }
}

function tornReveal(st: Stage): void {
    const { ctx, w, h, T } = st;
    const pics = st.s.pictures;
    const next = pics[pics.length - 1]!;
    const previous = pics.length > 1 ? pics[0]! : undefined;
    const settle = inOut(ramp(T, 1, 0.9 + 0.4));
    coverPicture(ctx, next, w, h, 1.12 - 0.12 * settle);
    if (!previous) return;
    const apart = inOut(ramp(T, 1, 0.9));
    if (apart >= 1) return;
    const rand = seeded(SPECK_SEED + 11);
    const edge: [number, number][] = [];
    for (let x = 0; x <= w; x += w / 40) edge.push([x, h / 2 + (rand() - 0.5) * 0.06 * h]);
    for (const side of [-1, 1]) {
        ctx.save();
        ctx.translate(w / 2, h / 2);
        ctx.rotate(side * 0.12 * apart);
        ctx.translate(-w / 2, side * apart * h * 0.7 - h / 2);
        ctx.beginPath();
        ctx.moveTo(0, side < 0 ? 0 : h);
        for (const [x, y] of edge) ctx.lineTo(x, y);
        ctx.lineTo(w, side < 0 ? 0 : h);
        ctx.closePath();
        ctx.save();
        ctx.clip();
        coverPicture(ctx, previous, w, h);
        ctx.restore();
        ctx.strokeStyle = "rgba(245,240,228,0.95)";
        ctx.lineWidth = 6 * st.u;
        ctx.beginPath();
        edge.forEach(([x, y], k) => (k === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
        ctx.stroke();
        ctx.restore();
    }
}

function instant(st: Stage): void {
    woodDesk(st);
    const { ctx, w, h, u, T } = st;
    const b = 26 * u;
    const side = st.tall ? 0.7 * w : 0.55 * h;
    const iw = side + 2 * b;
    const ih = side + 5 * b;
    const slide = out(ramp(T, 0.05, 0.6));
    const x = w / 2 - iw / 2 + (1 - slide) * w;
    const y = h / 2 - ih / 2;
    softShadow(ctx, x, y + 16 * u, iw, ih, 30 * u, 0.55);
    ctx.fillStyle = "#f4f1e8";
    ctx.fillRect(x, y, iw, ih);
    coverPicture(ctx, st.s.pictures[0]!, side, side, 1, 0, 0, x + b, y + b);
    const develop = inOut(ramp(T, 0.7, Math.max(0.5, st.total - 0.9)));
    ctx.fillStyle = `rgba(52,62,56,${1 - develop})`;
    ctx.fillRect(x + b, y + b, side, side);
}

function cctv(st: Stage): void {
    const { ctx, w, h, u, T, f } = st;
    const tick = Math.floor(T * 12.5);
    const rand = seeded(CCTV_SEED, tick);
    const jolt = rand() < 0.08 ? (rand() - 0.5) * 30 * u : 0;
    coverPicture(ctx, st.s.copies.cctv ?? st.s.pictures[0]!, w, h, 1.06, (rand() - 0.5) * 6 * u, jolt);
    ctx.fillStyle = "rgba(0,0,0,0.22)";
    for (let y = 0; y < h; y += 4 * u) ctx.fillRect(0, y, w, 1.5 * u);
    for (let k = 0; k < 900; k++) {
        ctx.fillStyle = rand() < 0.5 ? "rgba(255,255,255,0.10)" : "rgba(0,0,0,0.15)";
        ctx.fillRect(rand() * w, rand() * h, 2 * u, 2 * u);
    }
    const band = ((T * 0.25) % 1) * h;
    ctx.fillStyle = "rgba(255,255,255,0.06)";
    ctx.fillRect(0, band, w, 60 * u);
    darkEdges(ctx, w, h, 0.55);
    const size = 34 * u;
    const m = 50 * u;
    ctx.font = f.mono(size);
    ctx.fillStyle = "#ffffff";
    ctx.textBaseline = "top";
    ctx.textAlign = "left";
    ctx.fillText("REC", m + 36 * u, m);
    if (Math.floor(T * 2) % 2 === 0) {
        ctx.fillStyle = "#e0281e";
        ctx.beginPath();
        ctx.arc(m + 12 * u, m + size / 2, 11 * u, 0, Math.PI * 2);
        ctx.fill();
    }
    ctx.fillStyle = "#ffffff";
    ctx.textAlign = "right";
    ctx.fillText("CAM 03", w - m, m);
    const secs = Math.floor(T);
    const two = (n: number) => String(n).padStart(2, "0");
    ctx.textBaseline = "bottom";
    ctx.fillText(`${two(Math.floor(secs / 3600))}:${two(Math.floor(secs / 60) % 60)}:${two(secs % 60)}`, w - m, h - m);
    if (st.i.text) {
        ctx.textAlign = "left";
        ctx.fillText(f.caps(st.i.text), m, h - m);
    }
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 3 * u;
    const c = 60 * u;
    const e = 24 * u;
    for (const [x, y, dx, dy] of [
        [e, e, 1, 1],
        [w - e, e, -1, 1],
        [e, h - e, 1, -1],
        [w - e, h - e, -1, -1],
    ] as const) {
        ctx.beginPath();
        ctx.moveTo(x, y + dy * c);
        ctx.lineTo(x, y);
        ctx.lineTo(x + dx * c, y);
        ctx.stroke();
    }
}

function phone(st: Stage): void {
    const { ctx, w, h, u, T, f } = st;
    const g = ctx.createLinearGradient(0, 0, w, h);
    g.addColorStop(0, "#1d1b2e");
    g.addColorStop(1, "#0b0a12");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
    const ph = 0.9 * h;
    const pw = Math.min(ph * 0.5, 0.9 * w);
    const rise = out(ramp(T, 0.1, 0.75));
    const x = (w - pw) / 2;
    const y = (h - ph) / 2 + (1 - rise) * h;
    ctx.fillStyle = "#111";
    ctx.beginPath();
    ctx.roundRect(x, y, pw, ph, 50 * u);
    ctx.fill();
    const sx = x + 14 * u;
    const sy = y + 14 * u;
    const sw = pw - 28 * u;
    const sh = ph - 28 * u;
    ctx.fillStyle = "#ffffff";
    ctx.beginPath();
    ctx.roundRect(sx, sy, sw, sh, 38 * u);
    ctx.fill();
    ctx.fillStyle = "#111";
    ctx.font = f.body(600)(18 * u);
    ctx.textBaseline = "top";
    ctx.textAlign = "left";
    ctx.fillText("9:41", sx + 30 * u, sy + 14 * u);
    ctx.fillRect(sx + sw - 70 * u, sy + 18 * u, 40 * u, 14 * u);
    ctx.fillStyle = "#c9c3ff";
    ctx.beginPath();
    ctx.arc(sx + 50 * u, sy + 80 * u, 24 * u, 0, Math.PI * 2);
    ctx.fill();
    ctx.fillStyle = "#d6d6d6";
    ctx.fillRect(sx + 86 * u, sy + 66 * u, 160 * u, 12 * u);
    ctx.fillRect(sx + 86 * u, sy + 86 * u, 100 * u, 10 * u);
    const picY = sy + 120 * u;
    coverPicture(ctx, st.s.pictures[0]!, sw, sw, 1, 0, 0, sx, picY);
    let ty = picY + sw + 20 * u;
    ctx.strokeStyle = "#222";
    ctx.lineWidth = 3 * u;
    for (let k = 0; k < 3; k++) {
        ctx.beginPath();
        ctx.arc(sx + 40 * u + k * 60 * u, ty + 16 * u, 14 * u, 0, Math.PI * 2);
        ctx.stroke();
    }
    ty += 50 * u;
    if (st.i.text) {
        const fit = fitWrapped(ctx, st.i.text, f.body(600), 26 * u, sw - 40 * u, 3);
        ctx.font = f.body(600)(fit.size);
        ctx.fillStyle = "#111";
        fit.lines.forEach((line, k) => ctx.fillText(line, sx + 20 * u, ty + k * fit.size * 1.3));
    } else {
        ctx.fillStyle = "#dcdcdc";
        for (let k = 0; k < 3; k++)
            ctx.fillRect(sx + 20 * u, ty + k * 24 * u, (sw - 40 * u) * (k === 2 ? 0.6 : 1), 12 * u);
    }
}

function viewfinder(st: Stage): void {
    const { ctx, w, h, u, T } = st;
    const c = st.s.copies;
    const level = T < 0.55 ? 1 : T < 0.85 ? 1 + Math.floor(ramp(T, 0.55, 0.3) * 4) : 5;
    const pulse = T >= 0.55 && T < 0.85 && Math.floor(T * 20) % 2 === 1 ? Math.max(1, level - 1) : level;
    coverPicture(ctx, (pulse <= 4 && c[`focus${pulse}`]) || st.s.pictures[0]!, w, h, 1.03);
    ctx.strokeStyle = "rgba(255,255,255,0.35)";
    ctx.lineWidth = 1.5 * u;
    for (const k of [1, 2]) {
        ctx.beginPath();
        ctx.moveTo((k * w) / 3, 0);
        ctx.lineTo((k * w) / 3, h);
        ctx.moveTo(0, (k * h) / 3);
        ctx.lineTo(w, (k * h) / 3);
        ctx.stroke();
    }
    ctx.strokeStyle = "#ffffff";
    ctx.lineWidth = 4 * u;
    const e = 40 * u;
    const l = 70 * u;
    for (const [x, y, dx, dy] of [
        [e, e, 1, 1],
        [w - e, e, -1, 1],
        [e, h - e, 1, -1],
        [w - e, h - e, -1, -1],
    ] as const) {
        ctx.beginPath();
        ctx.moveTo(x, y + dy * l);
        ctx.lineTo(x, y);
        ctx.lineTo(x + dx * l, y);
        ctx.stroke();
    }
    const close = back(ramp(T, 0.2, 0.55));
    const fs = (0.34 - 0.16 * close) * Math.min(w, h);
    ctx.strokeStyle = T >= 0.85 ? "#58e07a" : "#ffffff";
    ctx.lineWidth = 3 * u;
    const fl = 0.25 * fs;
    for (const [dx, dy] of [
        [-1, -1],
        [1, -1],
        [-1, 1],
        [1, 1],
    ] as const) {
        const x = w / 2 + (dx * fs) / 2;
        const y = h / 2 + (dy * fs) / 2;
        ctx.beginPath();
        ctx.moveTo(x, y - dy * fl);
        ctx.lineTo(x, y);
        ctx.lineTo(x - dx * fl, y);
        ctx.stroke();
    }
    const size = 30 * u;
    ctx.font = `700 ${size}px "Courier Prime", monospace`;
    ctx.textBaseline = "top";
    ctx.textAlign = "left";
    ctx.fillStyle = "#ffffff";
    ctx.fillText("REC", e + 40 * u, e + 20 * u);
    if (Math.floor(T * 2) % 2 === 0) {
        ctx.fillStyle = "#e0281e";
        ctx.beginPath();
        ctx.arc(e + 20 * u, e + 20 * u + size / 2, 10 * u, 0, Math.PI * 2);
        ctx.fill();
    }
    const frames = Math.floor(T * 25);
    const two = (n: number) => String(n).padStart(2, "0");
    ctx.fillStyle = "#ffffff";
    ctx.textAlign = "right";
    ctx.fillText(
        `00:${two(Math.floor(frames / 1500) % 60)}:${two(Math.floor(frames / 25) % 60)}:${two(frames % 25)}`,
        w - e - 20 * u,
        e + 20 * u,
    );
    ctx.strokeRect(w - e - 90 * u, h - e - 50 * u, 60 * u, 28 * u);
    ctx.fillRect(w - e - 30 * u, h - e - 42 * u, 6 * u, 12 * u);
    ctx.fillRect(w - e - 84 * u, h - e - 44 * u, 40 * u, 16 * u);
}

function browser(st: Stage): void {
    const { ctx, w, h, u, T, f } = st;
    const g = ctx.createLinearGradient(0, 0, w, h);
    g.addColorStop(0, "#3b4fd8");
    g.addColorStop(1, "#7b3fc4");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, w, h);
    const pop = back(ramp(T, 0.1, 0.45));
    const bw = st.tall ? 0.9 * w : 0.72 * w;
    const bh = st.tall ? 0.62 * h : 0.84 * h;
    ctx.save();
    ctx.translate(w / 2, h / 2);
    ctx.scale(pop, pop);
    ctx.translate(-bw / 2, -bh / 2);
    softShadow(ctx, 0, 0, bw, bh, 40 * u, 0.4);
    ctx.fillStyle = "#ffffff";
    ctx.beginPath();
    ctx.roundRect(0, 0, bw, bh, 18 * u);
    ctx.fill();
    ctx.fillStyle = "#e9e9ee";
    ctx.fillRect(0, 18 * u, bw, 60 * u);
    ctx.beginPath();
    ctx.roundRect(0, 0, bw, 40 * u, 18 * u);
    ctx.fill();
    ["#ff5f57", "#febc2e", "#28c840"].forEach((colour, k) => {
        ctx.fillStyle = colour;
        ctx.beginPath();
        ctx.arc(30 * u + k * 28 * u, 30 * u, 9 * u, 0, Math.PI * 2);
        ctx.fill();
    });
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(130 * u, 12 * u, 200 * u, 36 * u);
    ctx.fillStyle = "#f4f4f7";
    ctx.beginPath();
    ctx.roundRect(30 * u, 86 * u, bw - 60 * u, 40 * u, 20 * u);
    ctx.fill();
    ctx.strokeStyle = "#777";
    ctx.lineWidth = 2 * u;
    ctx.strokeRect(50 * u, 102 * u, 12 * u, 10 * u);
    ctx.beginPath();
    ctx.arc(56 * u, 102 * u, 5 * u, Math.PI, 0);
    ctx.stroke();
    let y = 160 * u;
    const pad = 50 * u;
    if (st.i.text) {
        const fit = fitWrapped(ctx, st.i.text, f.body(800), 52 * u, bw - 2 * pad, 2);
        ctx.font = f.body(800)(fit.size);
        ctx.fillStyle = "#111";
        ctx.textBaseline = "top";
        ctx.textAlign = "left";
        for (const line of fit.lines) {
            ctx.fillText(line, pad, y);
            y += fit.size * 1.15;
        }
    } else {
        ctx.fillStyle = "#cfcfd6";
        ctx.fillRect(pad, y, bw * 0.6, 40 * u);
        y += 56 * u;
    }
    y += 16 * u;
    const picH = Math.max(10, bh - y - 120 * u);
    coverPicture(ctx, st.s.pictures[0]!, bw - 2 * pad, picH, 1, 0, 0, pad, y);
    ctx.fillStyle = "#dcdce2";
    for (let k = 0; k < 3; k++)
        ctx.fillRect(pad, y + picH + 24 * u + k * 26 * u, (bw - 2 * pad) * (k === 2 ? 0.5 : 1), 12 * u);
    ctx.restore();
}

function darkroom(st: Stage): void {
    const { ctx, w, h, u, T } = st;
    darkWall(st, "#1a0504");
    const tw = st.tall ? 0.9 * w : 0.7 * w;
    const th = st.tall ? 0.6 * h : 0.8 * h;
    const x = (w - tw) / 2;
    const y = (h - th) / 2;
    ctx.fillStyle = "#2c2c2c";
    ctx.beginPath();
    ctx.roundRect(x, y, tw, th, 30 * u);
    ctx.fill();
    ctx.fillStyle = "#3a2a20";
    ctx.fillRect(x + 30 * u, y + 30 * u, tw - 60 * u, th - 60 * u);
    const pw = tw - 140 * u;
    const ph = th - 140 * u;
    ctx.fillStyle = "#f4efe6";
    ctx.fillRect(x + 70 * u, y + 70 * u, pw, ph);
    const develop = out(ramp(T, 0.25, Math.max(0.5, st.total - 0.6)));
    ctx.save();
    ctx.globalAlpha = develop;
    coverPicture(
        ctx,
        st.s.copies.sepia ?? st.s.pictures[0]!,
        pw - 40 * u,
        ph - 40 * u,
        1,
        0,
        0,
        x + 90 * u,
        y + 90 * u,
    );
    ctx.restore();
    ctx.strokeStyle = "rgba(255,255,255,0.12)";
    ctx.lineWidth = 2 * u;
    for (let k = 0; k < 4; k++) {
        const r = ((T * 60 * u + k * 90 * u) % (tw * 0.4)) + 10 * u;
        ctx.beginPath();
        ctx.ellipse(w / 2 + tw * 0.2, h / 2 - th * 0.1, r, r * 0.6, 0, 0, Math.PI * 2);
        ctx.stroke();
    }
    ctx.save();
    ctx.globalCompositeOperation = "multiply";
    ctx.fillStyle = "rgba(255,70,60,1)";
    ctx.fillRect(0, 0, w, h);
    ctx.restore();
    darkEdges(ctx, w, h, 0.6);
}

function contactSheet(st: Stage): void {
    paper(st);
    const { ctx, w, h, u, T } = st;
    const cols = st.tall ? 2 : 3;
    const rows = st.tall ? 3 : 2;
    const cw = (st.tall ? 0.86 : 0.78) * w;
    const fw = cw / cols - 30 * u;
    const fh = fw / 1.5;
    const sheetH = rows * (fh + 60 * u);
    const x0 = (w - cw) / 2;
    const y0 = (h - sheetH) / 2;
    const pics = st.s.pictures;
    const treated = st.tall ? 2 : 1;
    const zoom = inOut(ramp(T, 1.6, Math.max(0.4, st.total - 1.6)));
    const tx = x0 + (treated % cols) * (fw + 30 * u) + fw / 2;
    const ty = y0 + Math.floor(treated / cols) * (fh + 60 * u) + fh / 2;
    const z = 1 + zoom * (Math.min(w / fw, h / fh) * 0.8 - 1);
    ctx.save();
    ctx.translate(w / 2, h / 2);
    ctx.scale(z, z);
    ctx.translate(-(w / 2 + (tx - w / 2) * zoom), -(h / 2 + (ty - h / 2) * zoom));
    ctx.fillStyle = "#151515";
    ctx.fillRect(x0 - 20 * u, y0 - 20 * u, cw + 40 * u, sheetH + 20 * u);
    for (let k = 0; k < cols * rows; k++) {
        const x = x0 + (k % cols) * (fw + 30 * u);
        const y = y0 + Math.floor(k / cols) * (fh + 60 * u);
        const picture = k === treated ? pics[0]! : pics[(k + 1) % pics.length]!;
        coverPicture(ctx, picture, fw, fh, 1, 0, 0, x, y);
        ctx.fillStyle = "#f08a24";
        ctx.font = `700 ${18 * u}px "Courier Prime", monospace`;
        ctx.textBaseline = "top";
        ctx.textAlign = "left";
        ctx.fillText(`${12 + k}`, x, y + fh + 10 * u);
        ctx.fillText("A \u25b8", x + fw - 50 * u, y + fh + 10 * u);
    }
    const circle = inOut(ramp(T, 0.5, 0.9));
    if (circle > 0) {
        ctx.strokeStyle = "rgba(222,40,32,.92)";
        ctx.lineWidth = 8 * u;
        ctx.lineCap = "round";
        ctx.beginPath();
        ctx.ellipse(tx, ty, fw * 0.62, fh * 0.66, -0.1, -Math.PI / 2, -Math.PI / 2 + circle * Math.PI * 2.1);
        ctx.stroke();
    }
    ctx.restore();
}

export const PHOTO_KINDS: Record<string, (st: Stage) => void> = {
    print,
    polaroid,
    torn,
    clipping,
    scrapbook,
    "film-strip": filmStrip,
    "old-tv": oldTv,
    projector,
    magnifier,
    evidence,
    gallery,
    "torn-reveal": tornReveal,
    instant,
    cctv,
    phone,
    viewfinder,
    browser,
    darkroom,
    postcard,
    wanted,
    "contact-sheet": contactSheet,
};

// The marks drawn over a map in frame pixels: pins, labels, the title pill, vehicles, arrow heads.
import { type Ctx2D, roundedRect } from "../canvas";
import { easeOutBack, easeOutCubic, progress } from "../math/easing";
import { mix, withAlpha } from "../math/colour";
import { fitText } from "../text/fit";
import type { MapTheme } from "./mapThemes";
import type { Vehicle } from "./mapKinds";

/** The drop of a pin onto (x, y) at `at` ms, with its pulsing ring once it has landed. */
export function drawPin(ctx: Ctx2D, theme: MapTheme, x: number, y: number, u: number, t: number, at: number): void {
    const q = progress(t, at, 420);
    if (q <= 0) return;
    const { accent, ink } = theme.palette;
    const drop = (1 - easeOutBack(q)) * 80 * u;
    ctx.save();
    ctx.globalAlpha = Math.min(1, q * 3);
    const landed = at + 420 + 380;
    if (t >= landed) {
        const since = t - landed;
        const round = Math.floor(since / 1500);
        const p = (since - round * 1500) / 1100;
        if (p <= 1) {
            ctx.beginPath();
            ctx.arc(x, y, (14 + 60 * easeOutCubic(p)) * u, 0, 2 * Math.PI);
            ctx.strokeStyle = withAlpha(accent, (1 - p) * (round === 0 ? 1 : 0.6));
            ctx.lineWidth = 3 * u;
            ctx.stroke();
        }
    }
    ctx.beginPath();
    ctx.ellipse(x, y, 14 * u, 5 * u, 0, 0, 2 * Math.PI);
    ctx.fillStyle = withAlpha("#000000", 0.3 * Math.min(1, q * 2));
    ctx.fill();
    const headY = y - 46 * u - drop;
    ctx.beginPath();
    ctx.moveTo(x, y - drop);
    ctx.lineTo(x - 13 * u, headY + 10 * u);
    ctx.lineTo(x + 13 * u, headY + 10 * u);
    ctx.closePath();
    ctx.fillStyle = accent;
    ctx.fill();
    ctx.beginPath();
    ctx.arc(x, headY, 22 * u, 0, 2 * Math.PI);
    ctx.fill();
    ctx.strokeStyle = ink;
    ctx.lineWidth = 3 * u;
    ctx.stroke();
    ctx.beginPath();
    ctx.arc(x, headY, 7 * u, 0, 2 * Math.PI);
    ctx.fillStyle = ink;
    ctx.fill();
    ctx.restore();
}

/** A label pill whose bottom middle is at (x, y), fading and growing in from `at` ms. */
export function drawLabel(
    ctx: Ctx2D,
    theme: MapTheme,
    text: string,
    x: number,
    y: number,
    frame: { w: number; h: number; u: number },
    t: number,
    at: number,
    pointer: boolean,
): void {
    const q = progress(t, at, 350);
    if (q <= 0 || !text) return;
    const { u, w, h } = frame;
    const { bg, ink, accent } = theme.palette;
    ctx.save();
    const size = fitText(ctx, text, 600, (theme.labelFace.startsWith("Inter") ? 34 : 40) * u, 0.6 * w, theme.labelFace);
    const width = ctx.measureText(text).width + 44 * u;
    const height = 1.7 * size;
    const pointerH = pointer ? 12 * u : 0;
    const margin = 16 * u;
    const left = Math.min(w - margin - width, Math.max(margin, x - width / 2));
    const top = Math.min(h - margin - height, Math.max(margin, y - height - pointerH));
    const scale = 0.82 + 0.18 * easeOutBack(q);
    ctx.globalAlpha = easeOutCubic(q);
    ctx.translate(x, top + height);
    ctx.scale(scale, scale);
    ctx.translate(-x, -(top + height));
    roundedRect(ctx, left, top, width, height, height / 2);
    if (pointer) {
        const px = Math.min(left + width - height / 2, Math.max(left + height / 2, x));
        ctx.moveTo(px - 10 * u, top + height - 1);
        ctx.lineTo(px, top + height + pointerH);
        ctx.lineTo(px + 10 * u, top + height - 1);
    }
    ctx.fillStyle = withAlpha(bg, 0.94);
    ctx.fill();
    ctx.strokeStyle = accent;
    ctx.lineWidth = 2.5 * u;
    ctx.stroke();
    ctx.fillStyle = ink;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(text, left + width / 2, top + height / 2 + 0.04 * size);
    ctx.restore();
}

/** The map's title in a pill at the top of the frame box, with an accent underline growing under it. */
export function drawMapTitle(
    ctx: Ctx2D,
    theme: MapTheme,
    title: string,
    box: { x: number; y: number; width: number; u: number },
    t: number,
): void {
    const q = easeOutCubic(progress(t, 150, 500));
    if (q <= 0 || !title) return;
    const { u } = box;
    const { bg, ink, accent } = theme.palette;
    ctx.save();
    const size = fitText(ctx, title, 700, 58 * u, box.width - 68 * u, theme.titleFace);
    const width = ctx.measureText(title).width + 68 * u;
    const height = 1.6 * size;
    const cx = box.x + box.width / 2;
    ctx.globalAlpha = q;
    roundedRect(ctx, cx - width / 2, box.y, width, height, height / 2);
    ctx.fillStyle = withAlpha(bg, 0.9);
    ctx.fill();
    ctx.fillStyle = ink;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(title, cx, box.y + height / 2 + 0.04 * size);
    const line = easeOutCubic(progress(t, 350, 500)) * (width - height);
    if (line > 0) {
        ctx.fillStyle = accent;
        ctx.fillRect(cx - line / 2, box.y + height - 6 * u, line, 4 * u);
    }
    ctx.restore();
}

/** A triangle pointing along `angle` with its tip at (x, y). */
export function drawHead(ctx: Ctx2D, x: number, y: number, angle: number, length: number, width: number): void {
    ctx.save();
    ctx.translate(x, y);
    ctx.rotate(angle);
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.lineTo(-length, -width / 2);
    ctx.lineTo(-length, width / 2);
    ctx.closePath();
    ctx.fill();
    ctx.restore();
}

// Symmetric outlines (about the x axis, facing +x) of the vehicles, in units of their length.
const OUTLINES: Record<Vehicle, readonly [number, number][]> = {
    plane: [
        [0.5, 0],
        [0.38, 0.05],
        [0.1, 0.06],
        [-0.12, 0.48],
        [-0.22, 0.48],
        [-0.1, 0.06],
        [-0.36, 0.05],
        [-0.46, 0.2],
        [-0.52, 0.2],
        [-0.48, 0],
    ],
    ship: [
        [0.5, 0],
        [0.34, 0.16],
        [-0.46, 0.16],
        [-0.5, 0],
    ],
    car: [
        [0.5, 0],
        [0.46, 0.22],
        [-0.46, 0.22],
        [-0.5, 0],
    ],
    train: [
        [0.5, 0],
        [0.44, 0.2],
        [-0.5, 0.2],
        [-0.5, 0],
    ],
};

const LENGTHS: Record<Vehicle, number> = { plane: 100, ship: 92, car: 76, train: 100 };

/**
 * A ship's wake in the ship's own frame (facing +x, `length` long): two curling lines of foam opening from the
 * stern to 0.4 of a length to each side, fading out 1.4 lengths behind it.
 */
function drawWake(ctx: Ctx2D, length: number, u: number): void {
    const stern = -0.45 * length;
    const tail = -1.85 * length;
    const foam = ctx.createLinearGradient(stern, 0, tail, 0);
    foam.addColorStop(0, withAlpha("#ffffff", 0.7));
    foam.addColorStop(1, withAlpha("#ffffff", 0));
    ctx.strokeStyle = foam;
    ctx.lineCap = "round";
    ctx.lineWidth = 3 * u;
    for (const side of [1, -1]) {
        ctx.beginPath();
        ctx.moveTo(stern, side * 0.1 * length);
        ctx.quadraticCurveTo(-0.95 * length, side * 0.16 * length, tail, side * 0.4 * length);
        ctx.stroke();
    }
    // The churned water right behind the stern.
    ctx.lineWidth = 6 * u;
    ctx.beginPath();
    ctx.moveTo(stern, 0);
    ctx.lineTo(-1.1 * length, 0);
    ctx.stroke();
}

/** A vehicle of the given kind centred at (x, y), facing along `angle`; a ship trails its wake. */
export function drawVehicle(
    ctx: Ctx2D,
    theme: MapTheme,
    vehicle: Vehicle,
    x: number,
    y: number,
    angle: number,
    u: number,
    grow: number,
    alpha: number,
): void {
    if (alpha <= 0) return;
    const length = LENGTHS[vehicle] * u * grow;
    const outline = OUTLINES[vehicle];
    const shape = (dx: number) => {
        ctx.beginPath();
        outline.forEach(([a, b], i) => (i === 0 ? ctx.moveTo : ctx.lineTo).call(ctx, dx + a * length, b * length));
        for (let i = outline.length - 1; i >= 0; i--) {
            const [a, b] = outline[i]!;
            ctx.lineTo(dx + a * length, -b * length);
        }
        ctx.closePath();
    };
    ctx.save();
    ctx.globalAlpha = alpha;
    ctx.translate(x, y);
    ctx.rotate(angle);
    if (vehicle === "ship") drawWake(ctx, length, u);
    ctx.shadowColor = withAlpha("#000000", 0.35);
    ctx.shadowBlur = 10 * u * grow;
    ctx.shadowOffsetY = 8 * u * grow;
    const cars = vehicle === "train" ? [0, -0.9, -1.8] : [0];
    ctx.fillStyle = theme.palette.ink;
    ctx.strokeStyle = theme.palette.accent;
    ctx.lineWidth = 3 * u;
    for (const car of cars) {
        shape(car * length);
        ctx.fill();
        ctx.stroke();
    }
    if (vehicle === "car") {
        ctx.fillStyle = mix(theme.palette.ink, "#000000", 0.5);
        for (const [a, b] of [
            [0.28, 0.24],
            [-0.28, 0.24],
            [0.28, -0.24],
            [-0.28, -0.24],
        ] as const)
            ctx.fillRect(a * length - 0.08 * length, b * length - 0.03 * length, 0.16 * length, 0.06 * length);
    }
    ctx.restore();
}

// Kept pictures of figure parts for crowds. A torso, or a head (neck, ears, face and hat), does not
// change while its figure walks or waves, so a crowd paints each part once per look, face and size
// into a small canvas and stamps it under the figure's own transform. The face values are rounded to
// steps too small to see (a pupil moves by a fraction of a pixel), and a part is always painted from
// the key's values, so the picture never depends on which frame painted it first.
import { context2d, makeCanvas, type AnyCanvas, type Ctx2D } from "../canvas";
import type { FigureLook, FigureState } from "./figureTypes";

export type FaceValues = Required<Pick<FigureState, "jaw" | "wide" | "stress" | "blink" | "look" | "mood">> &
    Pick<FigureState, "shape">;

/** Paints a part in figure units, hips at (0, 0). */
type Painter = (ctx: Ctx2D) => void;

interface Box {
    x: number;
    y: number;
    w: number;
    h: number;
}

interface Sprite {
    canvas: AnyCanvas;
    box: Box;
    /** Canvas pixels per figure unit. */
    scale: number;
}

const KEPT = 600;
const sprites = new Map<string, Sprite>();
const boxes = new Map<string, Box>();
const lookKeys = new WeakMap<FigureLook, string>();

// The area a head can cover, in figure units: found once per look from a painted probe.
const PROBE = { x: -400, y: -820, w: 800, h: 1060, scale: 0.25 };
const MARGIN = 40;

const NEUTRAL_FACE: FaceValues = { jaw: 0, wide: 0, stress: 0, blink: 0, look: 0, mood: "neutral" };

const step = (v: number, s: number) => Math.round(v / s) * s;

function lookKey(look: FigureLook): string {
    let key = lookKeys.get(look);
    if (!key) {
        key = JSON.stringify(look);
        lookKeys.set(look, key);
    }
    return key;
}

function prepare(ctx: Ctx2D): void {
    ctx.lineJoin = "round";
    ctx.lineCap = "round";
}

/**
 * The painted extent of a part of a look, in figure units, from a probe painting of it (a head
 * with a neutral face) and a margin for the other faces.
 */
function partBox(key: string, paint: Painter): Box {
    const kept = boxes.get(key);
    if (kept) return kept;
    const w = Math.ceil(PROBE.w * PROBE.scale);
    const h = Math.ceil(PROBE.h * PROBE.scale);
    const ctx = context2d(makeCanvas(w, h));
    prepare(ctx);
    ctx.scale(PROBE.scale, PROBE.scale);
    ctx.translate(-PROBE.x, -PROBE.y);
    paint(ctx);
    const alpha = ctx.getImageData(0, 0, w, h).data;
    let [x0, y0, x1, y1] = [w, h, -1, -1];
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++)
            if (alpha[(y * w + x) * 4 + 3]) {
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
    const box =
        x1 < 0
            ? { x: 0, y: 0, w: 0, h: 0 }
            : {
                  x: PROBE.x + x0 / PROBE.scale - MARGIN,
                  y: PROBE.y + y0 / PROBE.scale - MARGIN,
                  w: (x1 - x0 + 1) / PROBE.scale + 2 * MARGIN,
                  h: (y1 - y0 + 1) / PROBE.scale + 2 * MARGIN,
              };
    boxes.set(key, box);
    return box;
}

/** A part: its name, the values `paint` depends on besides the look and the name, and its probe. */
interface Part {
    name: string;
    values: string;
    /** Paints the part the same way whatever its values, to find its extent. */
    probe: Painter;
}

/**
 * Paints a part through a kept picture under the context's current transform (figure units).
 * Returns false, painting nothing, where no off-screen canvas exists.
 */
function stamp(ctx: Ctx2D, look: FigureLook, part: Part, paint: Painter): boolean {
    if (typeof OffscreenCanvas === "undefined") return false;
    const m = ctx.getTransform();
    const scale = step(Math.hypot(m.a, m.b), 0.005);
    if (scale <= 0) return true;
    const lk = `${part.name}|${lookKey(look)}`;
    const key = `${lk}|${part.values}|${scale}`;
    let sprite = sprites.get(key);
    if (sprite) {
        sprites.delete(key);
    } else {
        const box = partBox(lk, part.probe);
        const w = Math.max(1, Math.ceil(box.w * scale));
        const h = Math.max(1, Math.ceil(box.h * scale));
        const canvas = makeCanvas(w, h);
        const sctx = context2d(canvas);
        prepare(sctx);
        sctx.scale(scale, scale);
        sctx.translate(-box.x, -box.y);
        paint(sctx);
        sprite = { canvas, box, scale };
        while (sprites.size >= KEPT) sprites.delete(sprites.keys().next().value!);
    }
    sprites.set(key, sprite);
    const { canvas, box } = sprite;
    ctx.drawImage(canvas, box.x, box.y, canvas.width / sprite.scale, canvas.height / sprite.scale);
    return true;
}

/** Stamps a head; `paint` paints it from the face values it is given. */
export function stampHead(
    ctx: Ctx2D,
    look: FigureLook,
    face: FaceValues,
    paint: (ctx: Ctx2D, face: FaceValues) => void,
): boolean {
    const f: FaceValues = {
        jaw: step(face.jaw, 0.05),
        wide: step(face.wide, 0.05),
        stress: step(face.stress, 0.05),
        blink: step(face.blink, 0.1),
        look: step(face.look, 0.1),
        mood: face.mood,
        shape: face.shape,
    };
    const values = `${f.jaw}|${f.wide}|${f.stress}|${f.blink}|${f.look}|${f.mood}|${f.shape ?? ""}`;
    return stamp(ctx, look, { name: "head", values, probe: (c) => paint(c, NEUTRAL_FACE) }, (c) => paint(c, f));
}

/** Stamps a torso, mirrored or not (its printed text stays readable either way). */
export function stampTorso(ctx: Ctx2D, look: FigureLook, mirrored: boolean, paint: Painter): boolean {
    return stamp(ctx, look, { name: `torso|${mirrored}`, values: "", probe: paint }, paint);
}

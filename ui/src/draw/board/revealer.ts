// The reveal of one item: the pen's strokes painted into a line mask up to the current time, the
// colouring scribbles into their own mask, and the ink and colour layers shown through them. It
// moves forward frame by frame; going back rewinds from the latest checkpoint at or before the time.
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import type { Plan, Seg } from "./boardTypes";
import type { ColourState } from "./timing";
import { WashLayer } from "./washMask";

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

interface Checkpoint {
    seg: number;
    t: number;
    line: AnyCanvas;
    scribble?: AnyCanvas;
}

export interface RevealLayers {
    ink: AnyCanvas;
    colour?: AnyCanvas;
}

/**
 * Gives a canvas's pixels back at once (a canvas of no size holds none): the engines otherwise keep them until the
 * canvas is collected, which a preview making and dropping an item's canvases loop after loop runs well ahead of.
 * Only for canvases nothing else refers to.
 */
export function freeCanvas(canvas: AnyCanvas | undefined): void {
    if (!canvas) return;
    canvas.width = 0;
    canvas.height = 0;
}

function copyOf(src: AnyCanvas): AnyCanvas {
    const out = makeCanvas(src.width, src.height);
    context2d(out).drawImage(src, 0, 0);
    return out;
}

/** A layer at w × h: itself, or a copy scaled once to that size. */
function sized(layer: AnyCanvas, w: number, h: number): AnyCanvas {
    if (layer.width === w && layer.height === h) return layer;
    const out = makeCanvas(w, h);
    context2d(out).drawImage(layer, 0, 0, w, h);
    return out;
}

/** A pixel rectangle: x, y, width, height. */
type Box = [number, number, number, number];

/** The smallest box holding all the given ones that are not empty, or none. */
function unionOf(boxes: readonly Box[]): Box | undefined {
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (const [x, y, w, h] of boxes) {
        if (w <= 0 || h <= 0) continue;
        x0 = Math.min(x0, x);
        y0 = Math.min(y0, y);
        x1 = Math.max(x1, x + w);
        y1 = Math.max(y1, y + h);
    }
    return x1 > x0 ? [x0, y0, x1 - x0, y1 - y0] : undefined;
}

/**
 * Paints `layer` shown through `mask` onto `out` inside box (`out` may be the mask's own context: what
 * "source-in" does). The engine applies "source-in" and "destination-in" to the whole canvas, tens of
 * milliseconds at 1080p; "destination-out" touches only what is drawn, so the mask is turned into its
 * opposite on `inverse` and that is cut out of the layer.
 */
function showThrough(mask: AnyCanvas, layer: AnyCanvas, inverse: AnyCanvas, out: Ctx, box: Box): void {
    const [x, y, w, h] = box;
    const inv = context2d(inverse);
    inv.globalCompositeOperation = "source-over";
    inv.fillStyle = "#fff";
    inv.fillRect(x, y, w, h);
    inv.globalCompositeOperation = "destination-out";
    inv.drawImage(mask, x, y, w, h, x, y, w, h);
    inv.globalCompositeOperation = "source-over";
    out.clearRect(x, y, w, h);
    out.drawImage(layer, x, y, w, h, x, y, w, h);
    out.globalCompositeOperation = "destination-out";
    out.drawImage(inverse, x, y, w, h, x, y, w, h);
    out.globalCompositeOperation = "source-over";
}

/**
 * A mask and its layer shown through it. The shown picture is kept and mended only inside the box
 * where the mask changed since it was last made: the strokes of a frame touch a small part of the
 * item, and showing the layer through the whole mask costs several full-size canvas operations.
 */
class Shown {
    readonly canvas: AnyCanvas;
    private dirty: Box[] = [];
    private whole = true;
    /** Where the last mended picture holds an unfinished stroke. */
    private live?: Box;

    constructor(
        readonly mask: AnyCanvas,
        private readonly layer: AnyCanvas,
        w: number,
        h: number,
    ) {
        this.canvas = makeCanvas(w, h);
    }

    /** The mask changed inside box. */
    touch(box: Box): void {
        if (this.whole) return;
        this.dirty.push(box);
        if (this.dirty.length > 64) this.reset();
    }

    /** The mask changed everywhere. */
    reset(): void {
        this.whole = true;
        this.dirty = [];
    }

    /**
     * The layer through the mask with the unfinished stroke `live` (its box and painter) added, mended
     * on `work`, a w × h canvas of the caller's, and on `inverse`.
     */
    update(work: AnyCanvas, inverse: AnyCanvas, live?: { box: Box; paint: (ctx: Ctx) => void }): AnyCanvas {
        const { width: w, height: h } = this.canvas;
        const boxes: Box[] = this.whole ? [[0, 0, w, h]] : [...this.dirty];
        if (this.live) boxes.push(this.live);
        if (live) boxes.push(live.box);
        this.whole = false;
        this.dirty = [];
        this.live = live?.box;
        // One pass over the box holding every change: a canvas drawn from and then changed again is
        // copied whole by the engine, so each pass costs whole-canvas copies however small its box,
        // far more than the few pixels a union adds.
        const box = unionOf(boxes);
        if (!box) return this.canvas;
        const [x, y, bw, bh] = box;
        const wk = context2d(work);
        // The mask inside the box, with the unfinished stroke over it.
        wk.clearRect(x, y, bw, bh);
        wk.drawImage(this.mask, x, y, bw, bh, x, y, bw, bh);
        if (live) live.paint(wk);
        showThrough(work, this.layer, inverse, context2d(this.canvas), box);
        return this.canvas;
    }
}

/**
 * The canvas a frame of an item uses only while it is being composed (the inverse of a mask), shared
 * by every item of a board: one at the largest item's size, made at the first frame that needs it. It
 * is only filled and copied onto box by box, pixel for pixel, so a canvas larger than an item serves
 * it exactly as its own would. (Strokes are not painted on it: the engine may smooth the edges of a
 * path differently on a canvas of another size.)
 */
export class Scratch {
    private canvas?: AnyCanvas;

    constructor(
        private w = 1,
        private h = 1,
    ) {}

    /** Grows the canvas's size to hold a w × h item (before the first frame). */
    fit(w: number, h: number): void {
        this.w = Math.max(this.w, w);
        this.h = Math.max(this.h, h);
    }

    inverse(): AnyCanvas {
        return (this.canvas ??= makeCanvas(this.w, this.h));
    }
}

/**
 * What an item's reveal draws on while it runs: its output, the line mask, the ink shown through it
 * and the mask of a frame's unfinished stroke; where colouring is involved the scribble mask, the
 * colour mask and the colour shown through the scribbles. Made at the item's first frame, each colour
 * canvas when first needed.
 */
class Working {
    readonly out: AnyCanvas;
    readonly line: AnyCanvas;
    readonly live: AnyCanvas;
    readonly inkShown: Shown;
    scribble?: AnyCanvas;
    colourMask?: AnyCanvas;
    colourShown?: Shown;
    /** The wash mask at full size, mended from step to step. */
    wash?: WashLayer;
    /** What the colour mask holds: the colour through the union it was last made of, or nothing. */
    colourMaskOf?: string;
    /** How often the scribble mask has been painted on: part of what the colour mask was made of. */
    scribbles = 0;

    constructor(
        readonly w: number,
        readonly h: number,
        ink: AnyCanvas,
    ) {
        this.out = makeCanvas(w, h);
        this.line = makeCanvas(w, h);
        this.live = makeCanvas(w, h);
        this.inkShown = new Shown(this.line, ink, w, h);
    }

    scribbleCanvas(): AnyCanvas {
        return (this.scribble ??= makeCanvas(this.w, this.h));
    }

    /** Gives back the pixels of every canvas but `kept` (an output handed on). */
    free(kept?: AnyCanvas): void {
        const own = [this.line, this.live, this.inkShown.canvas, this.scribble, this.colourMask];
        own.push(this.colourShown?.canvas, this.wash?.canvas, this.wash?.half);
        if (this.out !== kept) own.push(this.out);
        own.forEach(freeCanvas);
    }
}

/**
 * The reveal of one item. Its layers are given, or made when first needed by `layers` when they can be made again at
 * will (lettering, icons, shapes, charts): those it lets go of whenever it rests.
 */
export class Revealer {
    private work?: Working;
    private ink?: AnyCanvas;
    private colour?: AnyCanvas;
    private remake?: () => RevealLayers;
    private readonly boxes: Box[];
    private seg = 0;
    private lastT = -Infinity;
    private scribbled = false;
    private rewound = false;
    private checkpoints: Checkpoint[] = [];

    constructor(
        private readonly plan: Plan,
        layers: RevealLayers | (() => RevealLayers),
        private readonly w: number,
        private readonly h: number,
        private readonly u: number,
        private readonly scratch = new Scratch(w, h),
    ) {
        scratch.fit(w, h);
        if (typeof layers === "function") this.remake = layers;
        else this.take(layers);
        this.boxes = plan.segs.map((seg) => this.boxOf(seg));
    }

    private take(layers: RevealLayers): void {
        this.ink = sized(layers.ink, this.w, this.h);
        this.colour = layers.colour && sized(layers.colour, this.w, this.h);
    }

    /** The working canvases, made at the first frame (with the layers, when they are made on demand). */
    private working(): Working {
        if (!this.ink && this.remake) this.take(this.remake());
        if (!this.ink) throw new Error("The item's reveal was let go of and cannot be drawn again.");
        return (this.work ??= new Working(this.w, this.h, this.ink));
    }

    /** The item at item time t in the given colour state, composed into its output. */
    at(t: number, cs: ColourState): AnyCanvas {
        const work = this.working();
        if (t < this.lastT) this.rewind(t);
        this.lastT = t;
        const segs = this.plan.segs;
        // Finished segments are painted whole, in order, so the masks depend on t alone, not on
        // the frames that led there; the unfinished one is painted from its start over the mask.
        while (this.seg < segs.length && t >= segs[this.seg]!.b) {
            const seg = segs[this.seg]!;
            if (seg.kind === "draw") {
                this.paint(context2d(this.maskOf(seg)), seg, 1);
                this.shownOf(seg)?.touch(this.boxes[this.seg]!);
            }
            this.seg++;
            this.maybeCheckpoint(seg.b);
        }
        const k = this.seg;
        const seg = segs[k];
        const live =
            seg && seg.kind === "draw" && t > seg.a
                ? {
                      colour: seg.layer === "colour",
                      box: this.boxes[k]!,
                      paint: (ctx: Ctx) => this.paint(ctx, seg, (t - seg.a) / (seg.b - seg.a)),
                  }
                : undefined;
        if (live?.colour) this.scribbled = true;
        this.compose(work, cs, live);
        return work.out;
    }

    private maskOf(seg: Seg): AnyCanvas {
        const work = this.working();
        if (seg.layer !== "colour") return work.line;
        this.scribbled = true;
        work.scribbles++;
        return work.scribbleCanvas();
    }

    /** The shown picture kept for a segment's mask (the colour's only once made). */
    private shownOf(seg: Seg): Shown | undefined {
        return seg.layer === "colour" ? this.work?.colourShown : this.work?.inkShown;
    }

    /** The pixels a draw segment's whole stroke can touch, its round ends and edge pixels included. */
    private boxOf(seg: Seg): Box {
        if (seg.kind !== "draw" || !seg.s) return [0, 0, 0, 0];
        const pad = seg.layer === "colour" ? 0 : 1.1 * this.u;
        const s = seg.s;
        let x0 = Infinity;
        let y0 = Infinity;
        let x1 = -Infinity;
        let y1 = -Infinity;
        let r = 0;
        for (const p of s.p) {
            x0 = Math.min(x0, p[0]);
            y0 = Math.min(y0, p[1]);
            x1 = Math.max(x1, p[0]);
            y1 = Math.max(y1, p[1]);
            r = Math.max(r, p[2]);
        }
        if (!Number.isFinite(x0)) return [0, 0, 0, 0];
        const reach = Math.max(1.5, ((s.r ?? r) + pad) * 2) / 2 + 3;
        const ax = Math.max(0, Math.floor(x0 - reach));
        const ay = Math.max(0, Math.floor(y0 - reach));
        const bx = Math.min(this.w, Math.ceil(x1 + reach));
        const by = Math.min(this.h, Math.ceil(y1 + reach));
        return [ax, ay, Math.max(0, bx - ax), Math.max(0, by - ay)];
    }

    /** Paints the stroke of a draw segment from its start up to share r1 of its length. */
    private paint(ctx: Ctx, seg: Seg, r1: number): void {
        const pad = seg.layer === "colour" ? 0 : 1.1 * this.u;
        const s = seg.s!;
        ctx.strokeStyle = "#fff";
        ctx.fillStyle = "#fff";
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        if (!seg.L) {
            const [x, y, r] = s.p[0]!;
            ctx.beginPath();
            ctx.arc(x, y, (s.r ?? r) + pad, 0, Math.PI * 2);
            ctx.fill();
            return;
        }
        const d0 = 0;
        const d1 = r1 * seg.L;
        let at = 0;
        let width = -1;
        for (let i = 1; i < s.p.length; i++) {
            const a = s.p[i - 1]!;
            const b = s.p[i]!;
            const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
            const lo = Math.max(d0, at);
            const hi = Math.min(d1, at + len);
            if (hi > lo || (len === 0 && at >= d0 && at <= d1)) {
                const k0 = len > 0 ? (lo - at) / len : 0;
                const k1 = len > 0 ? (hi - at) / len : 0;
                const r = s.r ?? Math.max(a[2], b[2]);
                const wd = Math.round(Math.max(1.5, (r + pad) * 2) * 2) / 2;
                if (wd !== width) {
                    if (width > 0) ctx.stroke();
                    ctx.lineWidth = wd;
                    width = wd;
                    ctx.beginPath();
                }
                ctx.moveTo(a[0] + (b[0] - a[0]) * k0, a[1] + (b[1] - a[1]) * k0);
                ctx.lineTo(a[0] + (b[0] - a[0]) * k1, a[1] + (b[1] - a[1]) * k1);
            }
            at += len;
            if (at >= d1) break;
        }
        if (width > 0) ctx.stroke();
    }

    private compose(
        work: Working,
        cs: ColourState,
        live?: { colour: boolean; box: Box; paint: (ctx: Ctx) => void },
    ): void {
        const out = context2d(work.out);
        out.clearRect(0, 0, this.w, this.h);
        const { colour } = this;
        const ink = this.ink!;
        const inverse = this.scratch.inverse();
        if (colour && (cs.wash > 0 || cs.residual > 0 || this.scribbled)) {
            if (cs.residual >= 1) out.drawImage(colour, 0, 0, this.w, this.h);
            else if (cs.wash === 0 && cs.residual === 0) {
                // The scribbles alone: the colour through them is kept and mended where they grew.
                work.colourShown ??= new Shown(work.scribbleCanvas(), colour, this.w, this.h);
                out.drawImage(work.colourShown.update(work.live, inverse, live?.colour ? live : undefined), 0, 0);
            } else out.drawImage(this.colourThroughMask(work, cs, inverse, live?.colour ? live : undefined), 0, 0);
        }
        if (cs.lineAlpha > 0) {
            const shown = work.inkShown.update(work.live, inverse, live && !live.colour ? live : undefined);
            if (cs.inkResidual > 0) {
                out.globalAlpha = cs.lineAlpha * cs.inkResidual;
                out.drawImage(ink, 0, 0, this.w, this.h);
            }
            out.globalAlpha = cs.lineAlpha;
            out.drawImage(shown, 0, 0);
            out.globalAlpha = 1;
        }
    }

    /**
     * The colour through the union of the scribbles, the wash mask of the current wash step and a white
     * fill at alpha residual. Kept while none of those change: a wash holds each of its steps for a few
     * frames, and making the union and showing the colour through it takes several whole-canvas passes.
     */
    private colourThroughMask(
        work: Working,
        cs: ColourState,
        inverse: AnyCanvas,
        live?: { paint: (ctx: Ctx) => void },
    ): AnyCanvas {
        const step = cs.wash > 0 ? Math.round(cs.wash * 48) : -1;
        const made = live ? undefined : `${work.scribbles} ${step} ${cs.residual}`;
        const mask = (work.colourMask ??= makeCanvas(this.w, this.h));
        if (made !== undefined && made === work.colourMaskOf) return mask;
        work.colourMaskOf = made;
        const m = context2d(mask);
        m.globalAlpha = 1;
        m.clearRect(0, 0, this.w, this.h);
        const wash = cs.wash > 0 ? (work.wash ??= new WashLayer(this.w, this.h, this.u)).at(cs.wash) : undefined;
        const under = work.scribble !== undefined || live !== undefined;
        if (wash && !under && cs.residual === 0) {
            // The wash alone: the colour through its kept mask, up to where the mask is empty.
            showThrough(wash.canvas, this.colour!, inverse, m, [0, 0, wash.clearFrom, this.h]);
            return mask;
        }
        if (work.scribble) m.drawImage(work.scribble, 0, 0);
        live?.paint(m);
        // Over scribbles the half-size mask is scaled as it is laid on; on nothing, the kept full-size
        // one has the same pixels.
        if (wash && under) m.drawImage(work.wash!.half, 0, 0, this.w, this.h);
        else if (wash) m.drawImage(wash.canvas, 0, 0);
        if (cs.residual > 0) {
            m.globalAlpha = cs.residual;
            m.fillStyle = "#fff";
            m.fillRect(0, 0, this.w, this.h);
            m.globalAlpha = 1;
        }
        showThrough(mask, this.colour!, inverse, m, [0, 0, this.w, this.h]);
        return mask;
    }

    private maybeCheckpoint(t: number): void {
        if (!this.rewound || !this.work) return;
        const every = Math.max(8, Math.ceil(this.plan.segs.length / 5));
        if (this.seg % every) return;
        if (this.checkpoints.some((c) => c.seg === this.seg)) return;
        this.checkpoints.push({
            seg: this.seg,
            t,
            line: copyOf(this.work.line),
            scribble: this.scribbled && this.work.scribble ? copyOf(this.work.scribble) : undefined,
        });
    }

    private rewind(t: number): void {
        const work = this.working();
        this.rewound = true;
        const line = context2d(work.line);
        line.clearRect(0, 0, this.w, this.h);
        if (work.scribble) context2d(work.scribble).clearRect(0, 0, this.w, this.h);
        work.scribbles++;
        this.scribbled = false;
        this.seg = 0;
        work.inkShown.reset();
        work.colourShown?.reset();
        let best: Checkpoint | undefined;
        for (const c of this.checkpoints) if (c.t <= t && (!best || c.seg > best.seg)) best = c;
        if (best) {
            line.drawImage(best.line, 0, 0);
            if (best.scribble) {
                context2d(work.scribbleCanvas()).drawImage(best.scribble, 0, 0);
                this.scribbled = true;
            }
            this.seg = best.seg;
        }
    }

    /** Bytes of pixels the working canvases, checkpoints and layers made on demand hold now (none before the first frame). */
    heldBytes(): number {
        const work = this.work;
        const canvases: (AnyCanvas | undefined)[] = this.checkpoints.flatMap((c) => [c.line, c.scribble]);
        // Layers made on demand are held while the reveal runs, as its working canvases are.
        if (this.remake) canvases.push(this.ink, this.colour !== this.ink ? this.colour : undefined);
        if (work)
            canvases.push(
                work.out,
                work.line,
                work.live,
                work.inkShown.canvas,
                work.scribble,
                work.colourMask,
                work.colourShown?.canvas,
                work.wash?.canvas,
                work.wash?.half,
            );
        return canvases.reduce((sum, c) => sum + (c ? c.width * c.height * 4 : 0), 0);
    }

    /**
     * The item at item time t as its final picture: the output is handed over (nothing draws on it again) and the
     * reveal rests.
     */
    finish(t: number, cs: ColourState): AnyCanvas {
        const out = this.at(t, cs);
        this.rest(out);
        return out;
    }

    /**
     * Lets go of the working canvases, the checkpoints and the layers made on demand, giving back their pixels (but
     * those of `kept`): a finished item is drawn from its final canvas, and an item out of view is not drawn. Asked
     * again, the reveal starts afresh; the masks depend on the time alone, so it shows what it would have shown.
     */
    rest(kept?: AnyCanvas): void {
        this.work?.free(kept);
        this.work = undefined;
        for (const c of this.checkpoints) {
            freeCanvas(c.line);
            freeCanvas(c.scribble);
        }
        this.checkpoints = [];
        this.seg = 0;
        this.lastT = -Infinity;
        this.scribbled = false;
        this.rewound = false;
        if (!this.remake) return;
        freeCanvas(this.ink);
        if (this.colour !== this.ink) freeCanvas(this.colour);
        this.ink = undefined;
        this.colour = undefined;
    }

    /** Whether the reveal holds working canvases (it has been drawn since it last rested). */
    get awake(): boolean {
        return this.work !== undefined;
    }

    /**
     * Lets go of the working canvases and the layers (a streamed clip never goes back, and a finished
     * item is drawn from its final canvas); the reveal cannot be drawn again after this.
     */
    release(): void {
        this.rest();
        this.remake = undefined;
        freeCanvas(this.ink);
        if (this.colour !== this.ink) freeCanvas(this.colour);
        this.ink = undefined;
        this.colour = undefined;
    }
}

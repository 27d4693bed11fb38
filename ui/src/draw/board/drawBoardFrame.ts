// One frame of a board: the camera's view of the surface, the items as far as they are drawn, the
// page being wiped, the light, and the hand with its shadow. A frame depends on the prepared board
// and the time only.
import { blurredCopy } from "../blur";
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import { boardIndex, countBelow, countUpTo } from "./boardIndex";
import type { PreparedBoard, PreparedItem, View } from "./boardTypes";
import { alongPath, eraserPath, handAt, type HandState } from "./hand";
import { gridColumns } from "./layout";
import { boardViewAt } from "./prepareBoard";
import { freeCanvas } from "./revealer";
import type { PenState } from "./penSound";
import { smoothNoise } from "./strokes/tools";
import { surfaceOf } from "./surfaces";
import { colourState, easeInOut } from "./timing";

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

const backOut = (x: number) => {
    const c = 1.70158;
    return 1 + (c + 1) * Math.pow(x - 1, 3) + c * Math.pow(x - 1, 2);
};

const surfaceOfBoard = (board: PreparedBoard) => surfaceOf(board.inputs.look.board);

/**
 * The items of each board whose reveal holds working canvases: those drawn in the last frame while they were
 * being drawn, whose reveal rests again once they are final or out of the frame.
 */
const revealing = new WeakMap<PreparedBoard, Set<PreparedItem>>();

function revealingOf(board: PreparedBoard): Set<PreparedItem> {
    let set = revealing.get(board);
    if (!set) revealing.set(board, (set = new Set()));
    return set;
}

/**
 * The item's picture at item time lt: its final canvas once done, else the revealer's output. An item holds one of
 * the two: the reveal rests once it hands its output over as the final canvas, and going back into the reveal lets
 * the final canvas go.
 */
function itemCanvas(board: PreparedBoard, it: PreparedItem, lt: number): AnyCanvas {
    if (!it.revealer) return it.colourLayer ?? it.ink!;
    if (lt < it.done) {
        if (it.final) {
            freeCanvas(it.final);
            it.final = undefined;
        }
        revealingOf(board).add(it);
        return it.revealer.at(lt, colourState(it, lt));
    }
    if (!it.final) {
        it.final = it.revealer.finish(it.done + 1, colourState(it, it.done + 1));
        revealingOf(board).delete(it);
        if (board.forwardOnly) {
            // A streamed clip never goes back: the finished item keeps only its final canvas.
            it.revealer.release();
            it.ink = undefined;
            it.colourLayer = undefined;
        }
    }
    return it.final;
}

/**
 * The most pixels the reveals under way may keep between frames, in frames' worth: room for a picture being
 * coloured while its note is written and a third thing begins. Reveals past it (many things drawn at once) rest
 * again as soon as they are drawn and start afresh at the next frame: slower, but the same pictures.
 */
const REVEALS_KEPT_FRAMES = 6;

/** Keeps the reveal of an item just drawn while the reveals kept so far leave room; answers the bytes it keeps. */
function keepReveal(board: PreparedBoard, it: PreparedItem, kept: number): number {
    if (!it.revealer?.awake) return 0;
    const bytes = it.revealer.heldBytes();
    if (kept === 0 || kept + bytes <= REVEALS_KEPT_FRAMES * board.inputs.w * board.inputs.h * 4) return bytes;
    it.revealer.rest();
    revealingOf(board).delete(it);
    return 0;
}

/** Rests the reveals of items the frame did not draw (on a page out of view, or not started). */
function restUnshown(board: PreparedBoard, shown: readonly PreparedItem[]): void {
    const set = revealingOf(board);
    if (set.size === 0) return;
    const drawn = new Set(shown);
    for (const it of set)
        if (!drawn.has(it)) {
            it.revealer?.rest();
            set.delete(it);
        }
}

/**
 * The glow of an item on a glowing surface: made once for a finished or arriving item, whose picture no longer
 * changes; blurred again each frame while its lines are being drawn, on the one canvas the item keeps for that
 * until it is finished.
 */
function glowOf(board: PreparedBoard, it: PreparedItem, src: AnyCanvas, still: boolean): AnyCanvas {
    const radius = Math.max(3, board.inputs.w / 160);
    if (!still) {
        if (it.glowing?.width !== src.width || it.glowing.height !== src.height) {
            freeCanvas(it.glowing);
            it.glowing = makeCanvas(src.width, src.height);
        }
        return blurredCopy(src, src.width, src.height, radius, undefined, true, it.glowing);
    }
    freeCanvas(it.glowing);
    it.glowing = undefined;
    if (!it.glow) it.glow = blurredCopy(src, src.width, src.height, radius);
    return it.glow;
}

function drawItem(ctx: Ctx, board: PreparedBoard, it: PreparedItem, t: number, mirrored: boolean): void {
    const lt = t - it.el.at;
    const src = itemCanvas(board, it, lt);
    const [x, y, w, h] = it.rect;
    const surface = surfaceOfBoard(board);
    ctx.save();
    const enter = it.el.enter;
    if (enter === "fade") ctx.globalAlpha = Math.min(1, lt / 0.6);
    else if (enter === "pop") {
        ctx.globalAlpha = Math.min(1, lt / 0.12);
        const s = backOut(Math.min(1, lt / 0.45));
        ctx.translate(x + w / 2, y + h / 2);
        ctx.scale(s, s);
        ctx.translate(-(x + w / 2), -(y + h / 2));
    } else if (enter === "move") {
        const off = 1 - easeInOut(Math.min(1, Math.max(0, lt / 0.9)));
        const view = boardViewAt(board, t);
        const k = view.w / board.inputs.w;
        ctx.translate((mirrored ? -0.42 : 0.42) * board.inputs.w * k * off, 0.38 * board.inputs.h * k * off);
    }
    if (it.under && !surface.dark) ctx.globalCompositeOperation = "multiply";
    if (surface.glow) {
        const a = ctx.globalAlpha;
        const op = ctx.globalCompositeOperation;
        ctx.globalCompositeOperation = "lighter";
        ctx.globalAlpha = a * 0.9;
        ctx.drawImage(glowOf(board, it, src, !!enter || lt >= it.done), x, y, w, h);
        ctx.globalAlpha = a;
        ctx.globalCompositeOperation = op;
    }
    ctx.drawImage(src, x, y, w, h);
    ctx.restore();
}

function drawHand(ctx: Ctx, board: PreparedBoard, hand: HandState, t: number): void {
    const sprite = board.sprites[hand.sprite];
    if (!sprite) return;
    const surface = surfaceOfBoard(board);
    const rot = (smoothNoise(t * 2.3) - 0.5) * 0.05;
    const scale = 1 + hand.lift * 0.04;
    const place = (dx: number, dy: number) => {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.translate(hand.x + dx, hand.y + dy);
        ctx.rotate(rot);
        ctx.scale(scale, scale);
        ctx.translate(-sprite.tipX, -sprite.tipY);
    };
    if (!surface.dark || surface.id === "chalk") {
        const shadow = sprite.shadows[Math.min(3, Math.max(0, Math.round(hand.lift * 3)))];
        if (shadow) {
            place((22 + hand.lift * 30) * sprite.size, (30 + hand.lift * 40) * sprite.size);
            ctx.globalAlpha = Math.max(0, 0.22 - hand.lift * 0.08);
            ctx.drawImage(shadow, 0, 0, sprite.canvas.width, sprite.canvas.height);
            ctx.globalAlpha = 1;
        }
    }
    place(0, 0);
    ctx.drawImage(sprite.canvas, 0, 0);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
}

const isMirrored = (board: PreparedBoard) => surfaceOfBoard(board).glow;

const handOf = (board: PreparedBoard, t: number) =>
    handAt({ board, viewAt: (at) => boardViewAt(board, at), mirrored: isMirrored(board) }, t);

// The surface under the items, its tile enlarged 1.4 times: sampling the tile costs the engine
// several milliseconds a frame at 1080p, so while the camera stands still the surface is painted
// once and copied. A camera on the move paints it directly, as it changes every frame. The board
// keeps one canvas for it, painted again where the camera next stands still: a canvas made anew
// at each stop would keep its pixels until the engine collects it, loop after loop.
const stillSurfaces = new WeakMap<PreparedBoard, { view: string; canvas: AnyCanvas; painted: boolean }>();

function paintSurface(ctx: Ctx, board: PreparedBoard, x: number, y: number, scale: number): void {
    const { w, h } = board.inputs;
    const view = `${x} ${y} ${scale}`;
    const kept = stillSurfaces.get(board);
    if (kept?.view !== view) {
        if (kept) Object.assign(kept, { view, painted: false });
        else stillSurfaces.set(board, { view, canvas: makeCanvas(w, h), painted: false });
        fillSurface(ctx, board, x, y, scale);
        return;
    }
    if (!kept.painted) {
        const still = context2d(kept.canvas);
        still.clearRect(0, 0, w, h);
        fillSurface(still, board, x, y, scale);
        kept.painted = true;
    }
    ctx.drawImage(kept.canvas, 0, 0);
}

function fillSurface(ctx: Ctx, board: PreparedBoard, x: number, y: number, scale: number): void {
    const pattern = ctx.createPattern(board.tile, "repeat");
    if (pattern) {
        pattern.setTransform(new DOMMatrix().translateSelf(-x, -y).scaleSelf(1.4 * scale));
        ctx.fillStyle = pattern;
    } else ctx.fillStyle = surfaceOfBoard(board).base;
    ctx.fillRect(0, 0, board.inputs.w, board.inputs.h);
}

/** Room around an item for a pop's overshoot: a tenth of its size, never more than a tenth of a page. */
const POP_ROOM = 0.1;

/** Whether an item's rect, with room for a pop's overshoot, meets the camera's view. */
function inView(it: PreparedItem, view: View, aspect: number): boolean {
    const [x, y, w, h] = it.rect;
    const pad = POP_ROOM * Math.max(w, h);
    return (
        x - pad < view.x + view.w && x + w + pad > view.x && y - pad < view.y + view.w / aspect && y + h + pad > view.y
    );
}

/** The pages whose cells (with the room of a pop) the view meets. */
function pagesInView(board: PreparedBoard, view: View, aspect: number): number[] {
    const { w, h } = board.inputs;
    const cols = gridColumns(board.pages, board.strip);
    const rows = Math.ceil(board.pages / cols);
    const pad = POP_ROOM * Math.max(w, h);
    const range = (from: number, to: number, size: number, count: number): [number, number] => [
        Math.max(0, Math.floor((from - pad - size) / (1.14 * size))),
        Math.min(count - 1, Math.floor((to + pad) / (1.14 * size))),
    ];
    const [c0, c1] = range(view.x, view.x + view.w, w, cols);
    const [r0, r1] = range(view.y, view.y + view.w / aspect, h, rows);
    const out: number[] = [];
    for (let r = r0; r <= r1; r++) for (let c = c0; c <= c1; c++) out.push(r * cols + c + 1);
    return out.filter((page) => page <= board.pages);
}

/**
 * The items a frame draws at t, in start order: those started and not yet wiped away that the camera sees (an
 * element sliding in is drawn wherever it is). Found page by page from the board's index, so a frame never walks
 * the items of pages out of view, nor those wiped away before it or starting after it.
 */
export function itemsShownAt(board: PreparedBoard, view: View, t: number): PreparedItem[] {
    const index = boardIndex(board);
    const aspect = board.inputs.w / board.inputs.h;
    const shown = new Set<number>();
    for (const page of pagesInView(board, view, aspect)) {
        const run = index.pages.get(page);
        if (!run) continue;
        for (let k = countUpTo(run.erasedBy, t); k < countUpTo(run.starts, t); k++) {
            const it = index.items[run.order[k]!]!;
            if (it.erase && t >= it.erase.t + it.erase.d) continue;
            if (inView(it, view, aspect)) shown.add(run.order[k]!);
        }
    }
    for (let k = countBelow(index.starts, t - 0.9); k < countUpTo(index.starts, t); k++) {
        const it = index.items[k]!;
        if (it.el.enter === "move" && t - it.el.at < 0.9 && !(it.erase && t >= it.erase.t + it.erase.d)) shown.add(k);
    }
    return [...shown].sort((a, b) => a - b).map((k) => index.items[k]!);
}

/** Paints the board at t seconds on the canvas (the frame size of the board). */
export function drawBoardFrame(canvas: AnyCanvas, board: PreparedBoard, t: number): void {
    const ctx = context2d(canvas);
    const { w, h } = board.inputs;
    const view = boardViewAt(board, t);
    const scale = w / view.w;
    const world = () => ctx.setTransform(scale, 0, 0, scale, -view.x * scale, -view.y * scale);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    paintSurface(ctx, board, view.x * scale, view.y * scale, scale);
    const mirrored = isMirrored(board);
    const shown = itemsShownAt(board, view, t);
    const ordered = [...shown.filter((it) => it.under), ...shown.filter((it) => !it.under)];
    world();
    const wiping = ordered.filter((it) => it.erase && t >= it.erase.t);
    // Reveals are kept in drawing order, so the same ones are kept from frame to frame.
    let kept = 0;
    for (const it of ordered)
        if (!wiping.includes(it)) {
            drawItem(ctx, board, it, t, mirrored);
            kept += keepReveal(board, it, kept);
        }
    restUnshown(board, ordered);
    if (wiping.length && board.wipe) {
        const wctx = context2d(board.wipe);
        wctx.setTransform(1, 0, 0, 1, 0, 0);
        wctx.clearRect(0, 0, w, h);
        wctx.setTransform(scale, 0, 0, scale, -view.x * scale, -view.y * scale);
        for (const it of wiping) {
            drawItem(wctx, board, it, t, mirrored);
            kept += keepReveal(board, it, kept);
        }
        const e = wiping[0]!.erase!;
        const path = eraserPath(w, h);
        const q = Math.min(1, (t - e.t) / e.d);
        wctx.setTransform(1, 0, 0, 1, 0, 0);
        wctx.globalCompositeOperation = "destination-out";
        wctx.lineWidth = 0.32 * h;
        wctx.lineCap = "round";
        wctx.lineJoin = "round";
        wctx.beginPath();
        wctx.moveTo(path[0]![0], path[0]![1]);
        const lens = path.slice(1).map((p, k) => Math.hypot(p[0] - path[k]![0], p[1] - path[k]![1]));
        const total = lens.reduce((a, b) => a + b, 0);
        let acc = 0;
        for (let k = 1; k < path.length && acc < q * total; k++) {
            acc += lens[k - 1]!;
            const p = acc <= q * total ? path[k]! : alongPath(path, q);
            wctx.lineTo(p[0], p[1]);
        }
        wctx.stroke();
        wctx.globalCompositeOperation = "source-over";
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.drawImage(board.wipe, 0, 0);
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(board.light, 0, 0);
    const hand = handOf(board, t);
    if (hand) drawHand(ctx, board, hand, t);
}

/** The pen at t, for the pen sound: where it is, whether it draws, with what. */
export function penStateAt(board: PreparedBoard, t: number): PenState {
    const hand = handOf(board, t);
    if (!hand || !board.sprites[hand.sprite]) return { drawing: false, x: 0, y: 0, tool: board.penTool, fill: false };
    return { drawing: hand.drawing, x: hand.x, y: hand.y, tool: hand.tool, fill: hand.fill };
}

export interface VideoInsert {
    path: string;
    sourceInMs: number;
    startMs: number;
    endMs: number;
    x: number;
    y: number;
    w: number;
    h: number;
}

const even = (v: number) => Math.round(v / 2) * 2;

/** Where the render plays a video in place of a picture taken from it: while the camera stands still. */
export function boardVideoInserts(board: PreparedBoard): VideoInsert[] {
    if (board.follow) return [];
    const { w, h } = board.inputs;
    const D = board.inputs.durMs / 1000;
    const out: VideoInsert[] = [];
    for (const it of board.items) {
        if (it.el.kind !== "picture" || it.el.frameMs === undefined || !it.el.picture) continue;
        const el = it.el;
        const start = el.at + (el.enter ? 0.9 : it.colour === "none" ? el.draw + 0.5 : el.draw + el.colourDur + 0.1);
        const nextKey = board.keys.find((k) => k.t > start)?.t ?? D;
        const end = Math.min(nextKey, it.erase?.t ?? D, D);
        if (end - start < 0.5) continue;
        const a = boardViewAt(board, start);
        const b = boardViewAt(board, end);
        if (Math.abs(a.x - b.x) > 0.5 || Math.abs(a.y - b.y) > 0.5 || Math.abs(a.w - b.w) > 0.5) continue;
        const scale = w / a.w;
        const x = even((it.rect[0] - a.x) * scale);
        const y = even((it.rect[1] - a.y) * scale);
        const iw = even(it.rect[2] * scale);
        const ih = even(it.rect[3] * scale);
        if (iw < 8 || ih < 8 || x >= w || y >= h || x + iw <= 0 || y + ih <= 0) continue;
        out.push({
            path: el.picture!,
            sourceInMs: el.frameMs!,
            startMs: Math.round(start * 1000),
            endMs: Math.round(end * 1000),
            x,
            y,
            w: iw,
            h: ih,
        });
    }
    return out;
}

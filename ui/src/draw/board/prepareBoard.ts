// Preparing a board for drawing: every element laid out in its slot, turned into pen strokes (by
// the stroke analysis), given an ink layer, a colour layer, a pen plan and a revealer; then the
// page wipes, the sprites and the camera keys.
import { BOARD_KINDS } from "../../project/readBoard";
import { context2d, makeCanvas, type AnyCanvas } from "../canvas";
import type { BoardElement, BoardInputs, BoardLook, PreparedBoard, PreparedItem, View } from "./boardTypes";
import { paintChart, paintIcon, paintShape, shapeAspect } from "./figures";
import { fitAspect, slotRect, type Rect, type Strip } from "./layout";
import { handFont, paintLettering, textAspect, textLines } from "./lettering";
import { planPenAt, planStrokes } from "./penPlan";
import { freeCanvas, Revealer, Scratch } from "./revealer";
import { handSprite, mirrorSprite, ownHandSprite, toolSprite, type Sprite } from "./sprites";
import { classifyPicture } from "./strokes/classify";
import { analyseStrokes } from "./strokes/client";
import { applyOrderHints } from "./strokes/orderHints";
import type { ColourMode, Recipe, Rgba, Stroke, StrokeAnalysis, StrokeRequest } from "./strokes/types";
import { paintInk, surfaceLight, surfaceOf, surfaceTile, type Surface, type ToolKind } from "./surfaces";
import { cameraKeys, doneAt, layoutView, pageErases, viewOf, viewAt } from "./timing";

export type Picture = CanvasImageSource & { width: number; height: number };

export interface BoardDeps {
    /** A picture at its own size; frameMs picks a frame of a video. */
    loadPicture: (path: string, frameMs?: number) => Promise<Picture>;
    /** The stroke analysis (the shared cached one unless given). */
    analyse?: (key: string, make: () => StrokeRequest | Promise<StrokeRequest>) => Promise<StrokeAnalysis>;
}

export const BOARD_VERSION = 3;

/** The whiteboard settings with their defaults. */
export function boardLook(
    look: BoardLook,
): Required<Omit<BoardLook, "ownHand" | "writing" | "penInk" | "handIn">> & BoardLook {
    return {
        board: "whiteboard",
        draws: "hand",
        skin: "light",
        sleeve: "blue",
        colour: "auto",
        camera: "one",
        pageTurn: "move",
        notes: "auto",
        pullBack: true,
        wobble: false,
        ...look,
    };
}

function pixelsOf(canvas: AnyCanvas): Rgba {
    const img = context2d(canvas).getImageData(0, 0, canvas.width, canvas.height);
    return { width: img.width, height: img.height, data: img.data };
}

function canvasOf(px: Rgba): AnyCanvas {
    const out = makeCanvas(px.width, px.height);
    context2d(out).putImageData(new ImageData(new Uint8ClampedArray(px.data), px.width, px.height), 0, 0);
    return out;
}

/** A picture drawn into a w-wide sample. */
function sample(pic: Picture, w: number): Rgba {
    const h = Math.max(1, Math.round((pic.height / Math.max(1, pic.width)) * w));
    const c = makeCanvas(w, h);
    context2d(c).drawImage(pic, 0, 0, w, h);
    return pixelsOf(c);
}

/** The box of a keyed picture's ink on a 400 px sample, as fractions (the whole picture when none). */
export function inkBox(px: Rgba, dark: boolean): [number, number, number, number] {
    const { width: w, height: h, data } = px;
    let x0 = w;
    let y0 = h;
    let x1 = -1;
    let y1 = -1;
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++) {
            const i = (y * w + x) * 4;
            const r = data[i]!;
            const g = data[i + 1]!;
            const b = data[i + 2]!;
            const ink = dark ? r > 80 || g > 80 || b > 80 : r < 205 && g < 205 && b < 205;
            if (!ink) continue;
            x0 = Math.min(x0, x);
            y0 = Math.min(y0, y);
            x1 = Math.max(x1, x);
            y1 = Math.max(y1, y);
        }
    if (x1 < 0) return [0, 0, 1, 1];
    const m = 6;
    const ax = Math.max(0, x0 - m);
    const ay = Math.max(0, y0 - m);
    const bx = Math.min(w, x1 + 1 + m);
    const by = Math.min(h, y1 + 1 + m);
    return [ax / w, ay / h, (bx - ax) / w, (by - ay) / h];
}

/** The analysis canvas size of a rect: the frame's zoom on its view (at most 1.5), longer side at most 1500. */
export function analysisSize(rect: Rect, view: View, frameW: number): [number, number] {
    const a = Math.min(frameW / view.w, 1.5);
    let w = rect[2] * a;
    let h = rect[3] * a;
    const k = Math.min(1, 1500 / Math.max(w, h, 1));
    w *= k;
    h *= k;
    return [Math.max(8, Math.round(w)), Math.max(8, Math.round(h))];
}

/** The recipe of a picture, with the element's own choice applied. */
export function pictureRecipe(classified: Recipe | undefined, named: BoardElement["recipe"]): Recipe {
    const base: Recipe = classified ?? "painted";
    if (named === "sketch") return "painted";
    if (named === "lineart") return base === "onwhite" || base === "ondark" ? base : "onwhite";
    return base;
}

const KINDS = new Set(BOARD_KINDS);

interface Made {
    rect: Rect;
    strokes: Stroke[];
    colourStrokes?: Stroke[];
    ink: AnyCanvas;
    /** Paints the ink again, the same pixels (lettering, icons, shapes, charts): its reveal then keeps it only while it runs. */
    paint?: () => AnyCanvas;
    colourLayer?: AnyCanvas;
    keyed: boolean;
    colour: ColourMode;
    lineAfter: number;
    aw: number;
    ah: number;
}

interface MakeContext {
    inputs: BoardInputs;
    look: ReturnType<typeof boardLook>;
    surface: Surface;
    deps: BoardDeps;
    slot: Rect;
    texts: string[];
}

const analyseWith = (deps: BoardDeps) => deps.analyse ?? analyseStrokes;

async function makePicture(c: MakeContext, el: BoardElement): Promise<Made | undefined> {
    let pic: Picture;
    try {
        pic = await c.deps.loadPicture(el.picture ?? "", el.frameMs);
    } catch {
        return undefined;
    }
    const isFrame = el.frameMs !== undefined;
    const classified = isFrame && !el.recipe ? undefined : classifyPicture(sample(pic, 320)).recipe;
    const recipe = pictureRecipe(classified, el.recipe);
    const keyed = recipe === "onwhite" || recipe === "ondark";
    const box = keyed ? inkBox(sample(pic, 400), recipe === "ondark") : ([0, 0, 1, 1] as const);
    const rect = keyed ? fitAspect(c.slot, (box[2] * pic.width) / Math.max(1e-6, box[3] * pic.height)) : c.slot;
    const [aw, ah] = analysisSize(rect, viewOf(rect, c.inputs.w, c.inputs.h), c.inputs.w);
    const look = c.look;
    const colour: ColourMode = look.colour === "auto" ? (keyed ? "hand" : "wash") : look.colour;
    const canvas = makeCanvas(aw, ah);
    const ctx = context2d(canvas);
    if (keyed) {
        ctx.fillStyle = recipe === "ondark" ? "#000000" : "#ffffff";
        ctx.fillRect(0, 0, aw, ah);
        ctx.drawImage(
            pic,
            box[0] * pic.width,
            box[1] * pic.height,
            box[2] * pic.width,
            box[3] * pic.height,
            0,
            0,
            aw,
            ah,
        );
    } else {
        const k = Math.max(aw / pic.width, ah / pic.height);
        ctx.drawImage(pic, (aw - pic.width * k) / 2, (ah - pic.height * k) / 2, pic.width * k, pic.height * k);
    }
    const key = JSON.stringify([
        "wb-pic",
        el.picture,
        el.frameMs ?? null,
        aw,
        ah,
        box,
        recipe,
        c.surface.pen,
        colour,
        BOARD_VERSION,
    ]);
    const res = await analyseWith(c.deps)(key, () => ({
        recipe,
        pixels: pixelsOf(canvas),
        pen: c.surface.pen,
        colour,
    }));
    const ink = res.ink ? canvasOf(res.ink) : paintInk(res.strokes, aw, ah, c.surface.pen);
    const colourLayer = colour !== "none" || el.enter ? (res.full ? canvasOf(res.full) : canvas) : undefined;
    if (colourLayer !== canvas) freeCanvas(canvas);
    let strokes = res.strokes;
    if (el.order) {
        const map = (list?: readonly (readonly [number, number])[]) =>
            list?.map(([fx, fy]) => [fx * aw, fy * ah] as [number, number]);
        strokes = applyOrderHints(strokes, aw, ah, {
            first: map(el.order.first),
            last: map(el.order.last),
            reverse: map(el.order.reverse),
        });
    }
    return {
        rect,
        strokes,
        colourStrokes: res.colourStrokes,
        ink,
        colourLayer,
        keyed,
        colour,
        lineAfter: res.lineAfter,
        aw,
        ah,
    };
}

async function makeLettering(c: MakeContext, el: BoardElement): Promise<Made | undefined> {
    const { inputs, look, surface } = c;
    const wide = inputs.w >= inputs.h;
    if (el.kind === "icon") {
        if (!el.icon) return undefined;
        const rect = fitAspect(c.slot, 1);
        const [aw] = analysisSize(rect, viewOf(rect, inputs.w, inputs.h), inputs.w);
        const icon = el.icon;
        return alphaItem(
            c,
            el,
            rect,
            () => paintIcon(icon, aw, surface.ink),
            ["wb-alpha", "icon", icon, aw, aw, surface.ink, "", BOARD_VERSION],
            false,
            0,
        );
    }
    const text = (el.text ?? (typeof el.note === "string" ? el.note : "")).trim();
    if (!text) return undefined;
    const captionLike = wide && /cap|caption/iu.test(el.slot);
    const lines = textLines(text, captionLike, el.emphasis);
    const font = handFont(look.writing, text, c.texts, el.slot === "title" || !!el.note);
    const rect = fitAspect(c.slot, textAspect(lines, font));
    const [aw, ah] = analysisSize(rect, viewOf(rect, inputs.w, inputs.h), inputs.w);
    const underlined = !!el.emphasis;
    const paint = () =>
        paintLettering(lines, font, aw, ah, {
            colour: surface.ink,
            emphasis: el.emphasis,
            accent: underlined ? surface.accent : undefined,
            wobble: look.wobble,
        });
    const key: unknown[] = ["wb-alpha", "text", text, aw, ah, surface.ink, font.family];
    if (underlined) key.push(el.emphasis, surface.accent);
    key.push(BOARD_VERSION);
    if (look.wobble) key.push("wobble");
    return alphaItem(c, el, rect, paint, key, true, lines.length, font.rtl);
}

/**
 * An item that is its own final look (lettering, icons, shapes, charts): its ink, painted again by `paint`, shown
 * whole when it arrives.
 */
function ownLook(
    rect: Rect,
    strokes: Stroke[],
    ink: AnyCanvas,
    paint: () => AnyCanvas,
    el: BoardElement,
    aw: number,
    ah: number,
): Made {
    return {
        rect,
        strokes,
        ink,
        paint,
        colourLayer: el.enter ? ink : undefined,
        keyed: true,
        colour: "none",
        lineAfter: 1,
        aw,
        ah,
    };
}

async function alphaItem(
    c: MakeContext,
    el: BoardElement,
    rect: Rect,
    paint: () => AnyCanvas,
    key: unknown[],
    text: boolean,
    lines: number,
    rtl = false,
): Promise<Made> {
    const canvas = paint();
    const aw = canvas.width;
    const ah = canvas.height;
    const strokes = el.enter
        ? []
        : (
              await analyseWith(c.deps)(JSON.stringify(key), () => ({
                  alpha: true,
                  pixels: pixelsOf(canvas),
                  text,
                  rtl,
                  lines,
              }))
          ).strokes;
    return ownLook(rect, strokes, canvas, paint, el, aw, ah);
}

function makeShape(c: MakeContext, el: BoardElement): Made | undefined {
    if (!el.shape) return undefined;
    const tall = c.inputs.h > c.inputs.w;
    const rect = fitAspect(c.slot, shapeAspect(el.shape, tall));
    const [aw, ah] = analysisSize(rect, viewOf(rect, c.inputs.w, c.inputs.h), c.inputs.w);
    const shape = el.shape;
    const paint = () => paintShape(shape, aw, ah, c.surface.accent, tall);
    const { canvas, strokes } = paint();
    return ownLook(rect, strokes, canvas, () => paint().canvas, el, aw, ah);
}

async function makeChart(c: MakeContext, el: BoardElement): Promise<Made | undefined> {
    if (!el.chart?.points?.length) return undefined;
    const tall = c.inputs.h > c.inputs.w;
    const rect = fitAspect(c.slot, tall ? 1.05 : 1.55);
    const [aw, ah] = analysisSize(rect, viewOf(rect, c.inputs.w, c.inputs.h), c.inputs.w);
    const data = el.chart;
    const paint = () => paintChart(data, aw, ah, c.surface.ink, c.surface.accent, c.look.writing);
    const chart = paint();
    const key: unknown[] = ["wb-chart", el.chart, aw, ah, c.surface.ink, BOARD_VERSION];
    if (c.look.writing) key.push(c.look.writing);
    const words = el.enter
        ? []
        : (
              await analyseWith(c.deps)(JSON.stringify(key), () => ({
                  alpha: true,
                  pixels: pixelsOf(chart.words),
                  text: true,
                  rtl: false,
                  lines: 0,
              }))
          ).strokes;
    const inBox = (s: Stroke, b: Rect) =>
        s.p[0]![0] >= b[0] && s.p[0]![0] <= b[0] + b[2] && s.p[0]![1] >= b[1] && s.p[0]![1] <= b[1] + b[3];
    const placed = new Set<Stroke>();
    const strokes: Stroke[] = [...chart.axes];
    chart.bars.forEach((bar, k) => {
        strokes.push(...bar);
        const mine = words.filter((s) => !placed.has(s) && chart.boxes[k]!.some((b) => inBox(s, b)));
        mine.forEach((s) => placed.add(s));
        strokes.push(...mine);
        if (k === chart.bars.length - 1) strokes.push(...words.filter((s) => !placed.has(s)));
    });
    return ownLook(rect, el.enter ? [] : strokes, chartInk(chart), () => chartInk(paint()), el, aw, ah);
}

/** A chart's ink: its axes and bars with its lettering over them. */
function chartInk(chart: { canvas: AnyCanvas; words: AnyCanvas }): AnyCanvas {
    const ink = makeCanvas(chart.canvas.width, chart.canvas.height);
    const ctx = context2d(ink);
    ctx.drawImage(chart.canvas, 0, 0);
    ctx.drawImage(chart.words, 0, 0);
    freeCanvas(chart.canvas);
    freeCanvas(chart.words);
    return ink;
}

async function makeElement(c: MakeContext, el: BoardElement): Promise<Made | undefined> {
    switch (el.kind) {
        case "picture":
            return makePicture(c, el);
        case "text":
        case "icon":
            return makeLettering(c, el);
        case "shape":
            return makeShape(c, el);
        case "chart":
            return makeChart(c, el);
        default:
            return undefined;
    }
}

/**
 * Pictures every board of the same look and size draws alike (hands, tools, the light over the frame), made once
 * while any board holds them: the Boards stage's preview and the clip drawn meanwhile share them.
 */
const sharedPictures = new Map<string, WeakRef<object>>();

function shared<T extends object>(key: unknown[], make: () => T): T {
    const k = JSON.stringify(key);
    const held = sharedPictures.get(k)?.deref();
    if (held) return held as T;
    for (const [other, ref] of sharedPictures) if (!ref.deref()) sharedPictures.delete(other);
    const made = make();
    sharedPictures.set(k, new WeakRef(made));
    return made;
}

async function makeSprites(
    look: ReturnType<typeof boardLook>,
    surface: Surface,
    size: number,
    deps: BoardDeps,
    needs: { brush: boolean; grab: boolean; eraser: boolean },
): Promise<PreparedBoard["sprites"]> {
    if (look.draws === "none") return {};
    const hand = look.draws === "hand";
    let own: Sprite | undefined;
    if (hand && look.ownHand?.file) {
        try {
            const pic = await deps.loadPicture(look.ownHand.file);
            own = ownHandSprite(pic, [look.ownHand.tipX, look.ownHand.tipY], size, look.ownHand.size);
        } catch {
            own = undefined;
        }
    }
    // Mirrored on surfaces that mirror the hand.
    const turned = (s: Sprite) => (surface.glow ? mirrorSprite(s) : s);
    const made = (tool: ToolKind | "none", colour: string, byHand: boolean) =>
        shared(["sprite", byHand, look.skin, look.sleeve, tool, colour, size, surface.glow], () =>
            turned(
                byHand
                    ? handSprite({ skin: look.skin, sleeve: look.sleeve, tool, colour, size })
                    : toolSprite({ tool: tool as ToolKind, colour, size }),
            ),
        );
    const mine = own && turned(own);
    const pen = look.penInk ?? (surface.id === "glass" ? "#29b6f6" : "#1d2330");
    return {
        pen: mine ?? made(surface.tool, pen, hand),
        brush: needs.brush ? (mine ?? made("brush", "#e53935", hand)) : undefined,
        grab: needs.grab && hand ? made("none", "#000", true) : undefined,
        eraser: needs.eraser ? made("eraser", "#555", hand) : undefined,
    };
}

/** A short stable id of the inputs. */
function idOf(text: string): string {
    let h = 2166136261;
    for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
    return (h >>> 0).toString(36);
}

/** The prepared board of the inputs: items with plans and revealers, wipes, sprites and camera. */
export async function prepareBoard(inputs: BoardInputs, deps: BoardDeps): Promise<PreparedBoard> {
    const look = boardLook(inputs.look);
    const surface = surfaceOf(look.board);
    const { w, h } = inputs;
    const D = inputs.durMs / 1000;
    const erasing = look.pageTurn === "erase";
    // Only the elements the board shows are prepared: those of a kind it draws that start before it ends.
    const elements = inputs.elements
        .filter((el) => KINDS.has(el.kind) && el.at < D)
        .map((el, k) => ({ el, k }))
        .sort((a, b) => a.el.at - b.el.at || a.k - b.k)
        .map((e) => e.el);
    const pages = erasing ? 1 : elements.reduce((most, el) => Math.max(most, el.page || 1), 1);
    const strip: Strip = look.camera === "follow" && !erasing ? (w >= h ? "across" : "down") : undefined;
    const texts = elements.map((el) => el.text ?? (typeof el.note === "string" ? el.note : ""));
    const items: PreparedItem[] = [];
    // The items' reveals share the canvases a frame uses only while it is composed.
    const scratch = new Scratch();
    for (const el of elements) {
        const page = erasing ? 1 : Math.max(1, el.page || 1);
        const slot = slotRect(w, h, pages, page, el.slot, strip, inputs.band, inputs.host);
        const made = await makeElement({ inputs, look, surface, deps, slot, texts }, el);
        if (!made) continue;
        const u = Math.max(made.aw, made.ah) / 1280;
        const strokes = el.enter ? [] : made.strokes;
        const colourStrokes = made.colour === "hand" && !el.enter ? made.colourStrokes : undefined;
        const plan = planStrokes(strokes, colourStrokes, el.draw, el.colourDur, u);
        const item: PreparedItem = {
            el,
            page,
            rect: made.rect,
            view: viewOf(made.rect, w, h),
            aw: made.aw,
            ah: made.ah,
            u,
            plan,
            keyed: made.keyed,
            colour: made.colour,
            lineAfter: made.lineAfter,
            colourStart: el.draw,
            done: doneAt(el, made.colour, plan.end),
            ink: made.ink,
            colourLayer: made.colourLayer,
            under: el.kind === "shape" && el.shape === "highlight",
        };
        if (!el.enter) {
            // An ink that can be painted again is made when its reveal runs, and let go of when it rests.
            const paint = made.paint;
            if (paint) {
                freeCanvas(made.ink);
                item.ink = undefined;
            }
            item.revealer = new Revealer(
                plan,
                paint ? () => ({ ink: paint() }) : { ink: made.ink, colour: made.colourLayer },
                made.aw,
                made.ah,
                u,
                scratch,
            );
        }
        items.push(item);
    }
    const erases = erasing ? pageErases(items, D) : [];
    const size = (Math.min(w, h) / 1080) * 0.62;
    const sprites = await makeSprites(look, surface, size, deps, {
        brush: items.some((it) => it.plan.segs.some((s) => s.layer === "colour")),
        grab: items.some((it) => it.el.enter === "move"),
        eraser: erases.length > 0,
    });
    const camera = { w, h, pages, strip, mode: look.camera, pullBack: look.pullBack, boardLength: D };
    const keys = cameraKeys(camera, items, erases);
    const board: PreparedBoard = {
        inputs,
        items,
        pages,
        strip,
        keys,
        erases,
        tile: surfaceTile(surface),
        light: shared(["light", surface.id, w, h], () => surfaceLight(surface, w, h)),
        sprites,
        boardId: idOf(JSON.stringify(inputs)),
        penTool: surface.pen,
        tool: surface.tool,
        wipe: erases.length ? makeCanvas(w, h) : undefined,
    };
    if (look.camera === "follow") board.follow = followPath(board, layoutView(camera));
    return board;
}

/** The follow camera sampled 30 times a second: the newest item's centre, pulled towards the pen, smoothed both ways. */
function followPath(board: PreparedBoard, whole: View): View[] {
    const { w, h } = board.inputs;
    const D = board.inputs.durMs / 1000;
    const n = Math.max(1, Math.ceil(D * 30) + 1);
    const xs = new Float64Array(n);
    const ys = new Float64Array(n);
    // The newest item that starts within 0.8 s gives the aim; the items are in start order.
    let newest = -1;
    for (let k = 0; k < n; k++) {
        const t = k / 30;
        let aim: [number, number] = [whole.x + whole.w / 2, whole.y + whole.w / (w / h) / 2];
        while (newest + 1 < board.items.length && board.items[newest + 1]!.el.at - 0.8 <= t) newest++;
        const it = board.items[newest];
        if (it) {
            const cx = it.rect[0] + it.rect[2] / 2;
            const cy = it.rect[1] + it.rect[3] / 2;
            aim = [cx, cy];
            const lt = t - it.el.at;
            const pen = lt >= 0 && lt <= it.plan.end ? planPenAt(it.plan, lt) : undefined;
            if (pen) {
                const px = it.rect[0] + (pen.x / it.aw) * it.rect[2];
                const py = it.rect[1] + (pen.y / it.ah) * it.rect[3];
                aim = [cx + (px - cx) * 0.35, cy + (py - cy) * 0.2];
            }
        }
        xs[k] = aim[0];
        ys[k] = aim[1];
    }
    const f = 1 - Math.exp(-1 / (30 * 0.35));
    for (const arr of [xs, ys]) {
        for (let k = 1; k < n; k++) arr[k] = arr[k - 1]! + (arr[k]! - arr[k - 1]!) * f;
        for (let k = n - 2; k >= 0; k--) arr[k] = arr[k + 1]! + (arr[k]! - arr[k + 1]!) * f;
    }
    const vw = 1.1 * w;
    return Array.from({ length: n }, (_, k) => ({ x: xs[k]! - vw / 2, y: ys[k]! - vw / (w / h) / 2, w: vw }));
}

/** The camera view at board time t. */
export function boardViewAt(board: PreparedBoard, t: number): View {
    const aspect = board.inputs.w / board.inputs.h;
    if (!board.follow) return viewAt(board.keys, t, aspect);
    const path = board.follow;
    const f = Math.min(path.length - 1, Math.max(0, t * 30));
    const a = path[Math.floor(f)]!;
    const b = path[Math.min(path.length - 1, Math.floor(f) + 1)]!;
    const p = f - Math.floor(f);
    const v = { x: a.x + (b.x - a.x) * p, y: a.y + (b.y - a.y) * p, w: a.w + (b.w - a.w) * p };
    const pull = board.keys.find(
        (k) => k.d > 0 && k.t > 0 && k === board.keys.at(-1) && board.inputs.look.pullBack !== false,
    );
    return pull && t >= pull.t ? viewAt([{ t: 0, v, d: 0 }, pull], t, aspect) : v;
}

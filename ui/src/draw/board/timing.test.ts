import { describe, expect, it } from "vitest";
import type { BoardElement, PreparedBoard, PreparedItem } from "./boardTypes";
import { boardVideoInserts, itemsShownAt } from "./drawBoardFrame";
import { pageCell } from "./layout";
import { handAt } from "./hand";
import { penSound, type PenState } from "./penSound";
import { planPenAt, planStrokes } from "./penPlan";
import { viewOf, cameraKeys, colourState, doneAt, pageErases, pullBackKey, viewAt } from "./timing";
import type { Stroke } from "./strokes/types";
import type { Sprite } from "./sprites";
import { boardViewAt } from "./prepareBoard";

const line = (x0: number, y0: number, x1: number, y1: number): Stroke => ({
    p: [
        [x0, y0, 2],
        [x1, y1, 2],
    ],
});
const strokes = [line(0, 0, 100, 0), line(300, 0, 300, 200), line(302, 200, 400, 260)];

const W = 1280;
const H = 720;

function item(el: Partial<BoardElement>, extra: Partial<PreparedItem> = {}): PreparedItem {
    const full: BoardElement = { kind: "picture", page: 1, slot: "center", at: 0, draw: 2, colourDur: 1, ...el };
    const rect = extra.rect ?? ([200, 170, 870, 420] as [number, number, number, number]);
    const plan = el.enter ? { segs: [], end: 0 } : planStrokes(strokes, undefined, full.draw, full.colourDur, 1);
    const colour = extra.colour ?? "wash";
    return {
        el: full,
        page: full.page,
        rect,
        view: viewOf(rect, W, H),
        aw: 400,
        ah: 260,
        u: 1,
        plan,
        keyed: false,
        colour,
        lineAfter: 0.1,
        colourStart: full.draw,
        done: doneAt(full, colour, plan.end),
        ink: undefined as never,
        under: false,
        ...extra,
    };
}

const setup = (mode: "one" | "focus", pages = 1, boardLength = 10) => ({
    w: W,
    h: H,
    pages,
    strip: undefined,
    mode,
    pullBack: true,
    boardLength,
});

describe("pen plans", () => {
    it("fits the draw pass to exactly the drawing time, with moves only across gaps of 3 units", () => {
        const plan = planStrokes(strokes, undefined, 2.7, 1, 1);
        expect(plan.end).toBe(2.7);
        expect(plan.segs.at(-1)!.b).toBe(2.7);
        expect(plan.segs[0]!.a).toBe(0);
        expect(plan.segs.map((s) => s.kind)).toEqual(["draw", "move", "draw", "draw"]);
        for (let k = 1; k < plan.segs.length; k++) expect(plan.segs[k]!.a).toBeCloseTo(plan.segs[k - 1]!.b, 9);
    });

    it("appends the colour pass within the colouring time, after a 0.12 s move", () => {
        const plan = planStrokes(strokes, [line(0, 50, 50, 50), line(0, 80, 50, 80)], 2, 1.5, 1);
        expect(plan.end).toBe(3.5);
        const colour = plan.segs.filter((s) => s.layer === "colour");
        expect(colour[0]).toMatchObject({ kind: "move", a: 2 });
        expect(colour[0]!.b).toBeCloseTo(2.12);
        expect(colour.at(-1)!.b).toBeCloseTo(3.5, 9);
        expect(planPenAt(plan, 3)!.colour).toBe(true);
    });

    it("has no end and no pen for an item without strokes", () => {
        const plan = planStrokes([], undefined, 2, 1, 1);
        expect(plan.end).toBe(0);
        expect(planPenAt(plan, 1)).toBeUndefined();
    });
});

describe("colour states", () => {
    it("keeps line art at full strength without colour; the item is final at draw + 0.5", () => {
        const it = item({ draw: 2 }, { colour: "none" });
        expect(it.done).toBe(2.5);
        for (const t of [0, 1, 2, 5]) expect(colourState(it, t)).toMatchObject({ wash: 0, residual: 0, lineAlpha: 1 });
    });

    it("washes colour in over the colouring time and fades lines to their kept share", () => {
        const it = item({ draw: 2, colourDur: 1 }, { colour: "wash", lineAfter: 0.1 });
        expect(colourState(it, 1.8).wash).toBe(0);
        expect(colourState(it, 2.4).wash).toBeCloseTo(0.5);
        const end = colourState(it, 10);
        expect(end.wash).toBe(1);
        expect(end.residual).toBe(1);
        expect(end.lineAlpha).toBeCloseTo(0.1);
        expect(it.done).toBe(4);
    });
});

describe("page wipes and the camera", () => {
    it("wipes nothing when every element is on one page", () => {
        expect(pageErases([item({ at: 0 }), item({ at: 3 })], 10)).toEqual([]);
    });

    it("wipes the earlier page before a new page starts", () => {
        const items = [item({ at: 0, page: 1 }), item({ at: 6, page: 2 })];
        const erases = pageErases(items, 10);
        // The first item is final at 4; the next starts at 6: a 1.2 s wipe ending 0.15 s before.
        expect(erases).toHaveLength(1);
        expect(erases[0]!.d).toBeCloseTo(1.2);
        expect(erases[0]!.t).toBeCloseTo(6 - 0.15 - 1.2);
        expect(items[0]!.erase).toBe(erases[0]);
        expect(items[1]!.erase).toBeUndefined();
    });

    it.each([
        { name: "room for a pull-back", last: 4, D: 10, pull: true },
        { name: "a board ending 2.5 s after its last item", last: 4, D: 4 + 2.5, pull: true },
        { name: "a board shorter than its pull-back's start", last: 0.5, D: 0.8, pull: false },
    ])("$name", ({ last, D, pull }) => {
        const it = item({ at: 0, draw: last / 2, colourDur: 1 }, { done: last });
        const key = pullBackKey(setup("one", 1, D), [it]);
        expect(!!key).toBe(pull);
        if (key) expect(key.d).toBeGreaterThanOrEqual(0.6);
    });

    it("frames each page whole in 'one' mode", () => {
        const items = [item({ at: 0, page: 1 }), item({ at: 5, page: 2 })];
        const keys = cameraKeys({ ...setup("one", 2, 12), pullBack: false }, items, []);
        expect(keys.map((k) => [k.t, k.v.x, k.v.w, k.d])).toEqual([
            [0, 0, W, 0],
            [4.2, W * 1.14, W, 0.8],
        ]);
    });

    it("frames a large item on its own in 'focus' mode and goes back to the page after it", () => {
        const items = [item({ at: 0 })];
        const keys = cameraKeys({ ...setup("focus", 1, 10), pullBack: false }, items, []);
        expect(keys[0]!.v).toEqual(items[0]!.view);
        // After the item (final at 4) a key back to the page view.
        expect(keys[1]).toMatchObject({ t: 4.1, v: { x: 0, y: 0, w: W } });
        expect(keys[1]!.d).toBeCloseTo(1);
        expect(viewAt(keys, 20, W / H)).toEqual({ x: 0, y: 0, w: W });
    });
});

const fakeSprite = {} as Sprite;
function fakeBoard(items: PreparedItem[], sprites: PreparedBoard["sprites"], D = 10): PreparedBoard {
    return {
        inputs: { wb: 3, w: W, h: H, durMs: D * 1000, look: {}, elements: items.map((i) => i.el) },
        items,
        pages: 1,
        strip: undefined,
        keys: [{ t: 0, v: { x: 0, y: 0, w: W }, d: 0 }],
        erases: [],
        tile: undefined as never,
        light: undefined as never,
        sprites,
        boardId: "b",
        penTool: "marker",
        tool: "marker",
    };
}

describe("the hand", () => {
    const at = (board: PreparedBoard, t: number) =>
        handAt({ board, viewAt: (x) => boardViewAt(board, x), mirrored: false }, t);

    it("follows the plan's pen on screen while an item is drawn, and rests off the frame otherwise", () => {
        const board = fakeBoard([item({ at: 1 })], { pen: fakeSprite });
        const it = board.items[0]!;
        const start = at(board, 1);
        expect(start).toMatchObject({ sprite: "pen", drawing: true, tool: "marker" });
        expect(start!.x).toBeCloseTo(it.rect[0]);
        expect(start!.y).toBeCloseTo(it.rect[1]);
        // 0.55 s before the item the hand comes in from the rest point.
        expect(at(board, 0.45)).toMatchObject({ x: 1.15 * W, y: 1.35 * H });
        expect(at(board, 0.2)).toBeUndefined();
        // Half a second after the last stroke it is back at rest; later, gone.
        expect(at(board, 3.5)).toMatchObject({ x: 1.15 * W, y: 1.35 * H });
        expect(at(board, 5)).toBeUndefined();
    });

    it("grabs an element arriving with 'move' only when there is a grabbing hand", () => {
        const arriving = [item({ at: 1, enter: "move" })];
        expect(at(fakeBoard(arriving, { pen: fakeSprite, grab: fakeSprite }), 1.2)).toMatchObject({
            sprite: "grab",
            tool: "brush",
            lift: 0.3,
        });
        expect(at(fakeBoard(arriving, { pen: fakeSprite }), 1.2)).toBeUndefined();
    });

    it("travels between items less than 1.4 s apart with a lift", () => {
        const board = fakeBoard([item({ at: 0 }), item({ at: 3 })], { pen: fakeSprite });
        const mid = at(board, 2.5)!;
        expect(mid.drawing).toBe(false);
        expect(mid.lift).toBeCloseTo(1);
    });
});

describe("a board of many things (fault: 100,000 elements froze the window)", () => {
    it("finds a frame's items and the hand among the few near the time and in view", () => {
        const perPage = 7;
        const pages = 14_000;
        const plan = planStrokes(strokes, undefined, 0.5, 0, 1);
        let reads = 0;
        const items = Array.from({ length: perPage * pages }, (_, k) => {
            const page = Math.floor(k / perPage) + 1;
            const [x, y] = pageCell(W, H, pages, page, undefined);
            const it = item(
                { at: k * 0.2, page, draw: 0.5, colourDur: 0 },
                { rect: [x + 100, y + 100, 300, 200], plan },
            );
            const el = it.el;
            Object.defineProperty(it, "el", { get: () => (reads++, el) });
            return it;
        });
        const board = { ...fakeBoard(items, { pen: fakeSprite }), pages };
        // At 5000.1 s thing 25,000 (the fourth of its page) is being drawn, its page in view.
        const [x, y] = pageCell(W, H, pages, 3572, undefined);
        const view = { x, y, w: W };
        itemsShownAt(board, view, 0);
        reads = 0;
        const shown = itemsShownAt(board, view, 5000.1).map((it) => items.indexOf(it));
        expect(shown).toEqual([24997, 24998, 24999, 25000]);
        expect(reads).toBeLessThan(100);
        reads = 0;
        const hand = handAt({ board, viewAt: () => view, mirrored: false }, 5000.1);
        expect(hand).toMatchObject({ sprite: "pen", drawing: true });
        expect(hand!.x).toBeGreaterThan(0);
        expect(hand!.x).toBeLessThan(W);
        expect(reads).toBeLessThan(100);
    });
});

describe("live video inserts", () => {
    const frame = (extra: Partial<BoardElement>) => item({ at: 0, picture: "/v.mp4", frameMs: 1200, ...extra });

    it("plays the video once the picture is shown while the camera stands still", () => {
        const board = fakeBoard([frame({})], {});
        const [insert] = boardVideoInserts(board);
        expect(insert).toMatchObject({
            path: "/v.mp4",
            sourceInMs: 1200,
            startMs: 3100,
            endMs: 10000,
            x: 200,
            y: 170,
            w: 870,
            h: 420,
        });
    });

    it("plays none when the camera moves within half a second, or in follow mode", () => {
        const board = fakeBoard([frame({})], {});
        board.keys.push({ t: 3.4, v: { x: 100, y: 0, w: W }, d: 0.8 });
        expect(boardVideoInserts(board)).toEqual([]);
        const follow = fakeBoard([frame({})], {});
        follow.follow = [{ x: 0, y: 0, w: W }];
        expect(boardVideoInserts(follow)).toEqual([]);
    });
});

describe("pen sound", () => {
    const states = (n: number, drawing: (k: number) => boolean, tool = "marker"): PenState[] =>
        Array.from({ length: n }, (_, k) => ({
            drawing: drawing(k),
            x: k * 40,
            y: 100 + (k % 3) * 10,
            tool,
            fill: k % 5 === 0,
        }));

    /** FNV-1a over the samples as 16-bit integers. */
    const int16Hash = (s: Float32Array) => {
        let h = 2166136261;
        for (const v of s) {
            const i = Math.max(-32767, Math.min(32767, Math.round(v * 32767))) & 0xffff;
            h = Math.imul(h ^ (i & 0xff), 16777619);
            h = Math.imul(h ^ (i >> 8), 16777619);
        }
        return (h >>> 0).toString(16);
    };

    it("is silent while nothing draws", () => {
        expect(
            penSound(
                states(30, () => false),
                30,
                1,
            ).every((v) => v === 0),
        ).toBe(true);
    });

    it.each([
        ["marker", "70560d37"],
        ["pencil", "4e4d57b6"],
        ["chalk", "514f336d"],
        ["eraser", "1bcc16e5"],
        ["brush", "fb413779"],
    ])("gives the same %s samples every time", (tool, hash) => {
        const s = penSound(
            states(30, (k) => k > 3 && k < 25, tool),
            30,
            1,
        );
        expect(s.length).toBe(48000);
        expect(s.some((v) => v !== 0)).toBe(true);
        expect(Math.max(...s.map(Math.abs))).toBeLessThan(1);
        expect(int16Hash(s)).toBe(hash);
    });
});

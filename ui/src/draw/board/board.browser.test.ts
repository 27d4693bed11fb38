import { describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { pixelHash } from "../testing/golden";
import type { BoardElement } from "./boardTypes";
import { boardOf, EVERY_KIND, testPicture } from "./board.fixture";
import { drawBoardFrame, itemsShownAt, penStateAt } from "./drawBoardFrame";
import { planPenAt } from "./penPlan";
import { loadHandFaces } from "./handFaces";
import { boardViewAt, prepareBoard } from "./prepareBoard";
import { colourState } from "./timing";

const deps = { loadPicture: testPicture };

describe("whiteboard boards", () => {
    it("draws a frame reached by scrubbing back exactly as one drawn forward", async () => {
        await loadHandFaces();
        const inputs = boardOf(EVERY_KIND, { colour: "hand" });
        const forward = await prepareBoard(inputs, deps);
        const scrubbed = await prepareBoard(inputs, deps);
        const canvas = makeCanvas(inputs.w, inputs.h);
        const t = 2.2;
        for (let k = 0; k <= 66; k++) drawBoardFrame(canvas, forward, k / 30);
        const straight = await pixelHash(canvas);
        // Drawn well past t, then back to t (and back again, from a checkpoint).
        for (let k = 0; k <= 150; k++) drawBoardFrame(canvas, scrubbed, k / 30);
        drawBoardFrame(canvas, scrubbed, t);
        expect(await pixelHash(canvas)).toBe(straight);
        drawBoardFrame(canvas, scrubbed, 4);
        drawBoardFrame(canvas, scrubbed, t);
        expect(await pixelHash(canvas)).toBe(straight);
    });

    it.each([
        ["lettering while its lines are drawn", 0, "hand", [0.2, 0.55, 1.0]],
        ["a picture while its lines are drawn and coloured by hand", 1, "hand", [0.3, 0.9, 1.45, 1.7, 2.1]],
        // The wash holds each of its steps for a few frames, then the white fill takes over.
        ["a picture while a wash colours it", 1, "wash", [1.45, 1.5, 1.8, 2.2, 2.4, 2.45, 2.7]],
    ] as const)(
        "shows %s as a walk frame by frame does, when reached by a jump back",
        async (_, index, colour, times) => {
            await loadHandFaces();
            const inputs = boardOf(EVERY_KIND, { colour });
            const walked = (await prepareBoard(inputs, deps)).items[index]!;
            const jumped = (await prepareBoard(inputs, deps)).items[index]!;
            let step = 0;
            for (const t of times) {
                for (; step / 30 <= t; step++) walked.revealer!.at(step / 30, colourState(walked, step / 30));
                const straight = await pixelHash(walked.revealer!.at(t, colourState(walked, t)));
                // From past the end of the drawing, the masks are made anew from a checkpoint or the start.
                jumped.revealer!.at(jumped.done + 1, colourState(jumped, jumped.done + 1));
                expect(await pixelHash(jumped.revealer!.at(t, colourState(jumped, t)))).toBe(straight);
            }
        },
    );

    it("draws first the thing of a picture its drawing order names, and last the one it names last", async () => {
        const squares: BoardElement = {
            kind: "picture",
            page: 1,
            slot: "frame",
            at: 0,
            draw: 1.5,
            colourDur: 0,
            picture: "squares.png",
        };
        // The things of the picture in the order the pen draws them: the left, middle and right square.
        const thingsDrawn = async (order?: BoardElement["order"]) => {
            const item = (await prepareBoard(boardOf([{ ...squares, ...(order ? { order } : {}) }]), deps)).items[0]!;
            const things = item.plan.segs.flatMap((seg) =>
                seg.kind === "draw" && seg.s?.o !== undefined ? [seg.s.o] : [],
            );
            return [...new Set(things)];
        };
        expect(await thingsDrawn()).toEqual([0, 1, 2]);
        expect(await thingsDrawn({ first: [[0.85, 0.5]], last: [[0.15, 0.5]] })).toEqual([2, 1, 0]);
    });

    it("makes an item's working canvases when it starts, and a streamed board lets go of them once it is final", async () => {
        await loadHandFaces();
        const board = await prepareBoard(boardOf(EVERY_KIND, { colour: "hand" }), deps);
        board.forwardOnly = true;
        const held = () => board.items.map((it) => it.revealer!.heldBytes() > 0);
        expect(held()).toEqual([false, false, false, false, false]);
        const canvas = makeCanvas(board.inputs.w, board.inputs.h);
        // At 2 s the lettering (final at 1.7 s) is done and the ring (from 1.2 s) is being drawn.
        for (let k = 0; k <= 60; k++) drawBoardFrame(canvas, board, k / 30);
        expect(held()).toEqual([false, true, false, false, false]);
        expect(board.items[0]!.final).toBeDefined();
        expect(board.items[0]!.ink).toBeUndefined();
        for (let k = 61; k <= 210; k++) drawBoardFrame(canvas, board, k / 30);
        expect(held()).toEqual([false, false, false, false, false]);
        expect(board.items.every((it) => it.final && !it.ink && !it.colourLayer)).toBe(true);
        // A finished item of a streamed board is drawn from its final canvas alone; its reveal is gone.
        expect(() => board.items[1]!.revealer!.at(1, colourState(board.items[1]!, 1))).toThrow(/let go/);
    });

    it("prepares every kind of element and leaves off a picture that does not load", async () => {
        const elements = [...EVERY_KIND, { ...EVERY_KIND[1]!, picture: "missing.png", at: 6 }];
        const board = await prepareBoard(boardOf(elements), deps);
        expect(board.items.map((it) => it.el.kind)).toEqual(["text", "picture", "icon", "chart", "shape"]);
        // Every drawing pass fills its drawing time exactly; the ring's colouring follows within its own.
        for (const it of board.items) {
            const drawn = it.plan.segs.filter((s) => s.layer !== "colour");
            expect(drawn.at(-1)!.b).toBeCloseTo(it.el.draw, 6);
        }
        expect(board.items[1]!.plan.end).toBeCloseTo(EVERY_KIND[1]!.draw + EVERY_KIND[1]!.colourDur, 6);
        // The ring is line art on white: keyed, coloured by hand by default.
        const ring = board.items[1]!;
        expect(ring.keyed).toBe(true);
        expect(ring.colour).toBe("hand");
        expect(penStateAt(board, 1.5)).toMatchObject({ drawing: true, tool: "marker" });
        expect(penStateAt(board, 6.9)).toEqual({ drawing: false, x: 0, y: 0, tool: "marker", fill: false });
    });

    it("wipes nothing, and keeps no wipe canvas, when every element of an erasing board is on one page", async () => {
        const board = await prepareBoard(boardOf(EVERY_KIND.slice(0, 2), { pageTurn: "erase" }), deps);
        expect(board.erases).toEqual([]);
        expect(board.wipe).toBeUndefined();
        expect(board.sprites.eraser).toBeUndefined();
        const paged = await prepareBoard(
            boardOf([EVERY_KIND[0]!, { ...EVERY_KIND[2]!, page: 2, at: 4 }], { pageTurn: "erase" }),
            deps,
        );
        expect(paged.erases).toHaveLength(1);
        expect(paged.wipe).toBeDefined();
        expect(paged.sprites.eraser).toBeDefined();
    });

    it.each([
        ["hand", true],
        ["tool", false],
        ["none", false],
    ] as const)("shows the grabbing hand for an arriving element when it draws with %s: %s", async (draws, grab) => {
        const board = await prepareBoard(boardOf([{ ...EVERY_KIND[2]!, enter: "move" }], { draws }), deps);
        expect(!!board.sprites.grab).toBe(grab);
        expect(!!board.sprites.pen).toBe(draws !== "none");
    });

    it("colours nothing with colour 'none': the item is final half a second after its drawing", async () => {
        const board = await prepareBoard(boardOf([EVERY_KIND[1]!], { colour: "none" }), deps);
        const it = board.items[0]!;
        expect(it.colour).toBe("none");
        expect(it.done).toBeCloseTo(it.el.draw + 0.5);
        expect(it.colourLayer).toBeUndefined();
    });

    it("glows on a glowing surface while its lines are drawn, as it does once finished", async () => {
        await loadHandFaces();
        const board = await prepareBoard(boardOf([EVERY_KIND[0]!], { board: "glass", draws: "none" }), deps);
        const canvas = makeCanvas(board.inputs.w, board.inputs.h);
        const pixels = (t: number) => {
            drawBoardFrame(canvas, board, t);
            return context2d(canvas).getImageData(0, 0, canvas.width, canvas.height).data;
        };
        const empty = pixels(0);
        // Pixels lit above the empty board, and those of the ink itself: a glow lights far more than the ink.
        const spread = (t: number) => {
            const d = pixels(t);
            let lit = 0;
            let ink = 0;
            for (let i = 0; i < d.length; i += 4) {
                const rise = d[i]! + d[i + 1]! + d[i + 2]! - empty[i]! - empty[i + 1]! - empty[i + 2]!;
                if (rise > 24) lit++;
                if (d[i]! + d[i + 1]! + d[i + 2]! > 600) ink++;
            }
            return { lit, ink, ratio: lit / Math.max(1, ink) };
        };
        const drawing = spread(0.7);
        const finished = spread(3);
        expect(drawing.ink).toBeGreaterThan(50);
        // Without its glow, a line under way lights little beyond its own edges (about 3.4 times its ink here).
        expect(drawing.ratio).toBeGreaterThan(finished.ratio * 0.7);
    });

    it.each([{ camera: "one" }, { camera: "focus" }, { camera: "follow" }, { pageTurn: "erase" }] as const)(
        "draws every item started, not wiped away and in view, and only those, with %o",
        async (look) => {
            // 140 things over 20 pages, one every 50 ms, some sliding in: the camera is on the move throughout.
            const shapes = ["arrow", "circle", "underline", "box"];
            const slots = ["title", "left", "right", "a", "b", "c", "caption"];
            const elements: BoardElement[] = Array.from({ length: 140 }, (_, i) => ({
                kind: "shape",
                shape: shapes[i % 4],
                page: Math.floor(i / 7) + 1,
                slot: slots[i % 7]!,
                at: i * 0.05,
                draw: 0.04,
                colourDur: 0,
                ...(i % 9 === 0 ? { enter: "move" as const } : {}),
            }));
            const board = await prepareBoard(boardOf(elements, look, 640, 360, 12000), deps);
            const aspect = 640 / 360;
            const seen = (t: number, view: { x: number; y: number; w: number }) =>
                board.items.filter((it) => {
                    if (t < it.el.at || (it.erase && t >= it.erase.t + it.erase.d)) return false;
                    if (it.el.enter === "move" && t - it.el.at < 0.9) return true;
                    const [x, y, w, h] = it.rect;
                    const pad = 0.1 * Math.max(w, h);
                    return (
                        x - pad < view.x + view.w &&
                        x + w + pad > view.x &&
                        y - pad < view.y + view.w / aspect &&
                        y + h + pad > view.y
                    );
                });
            for (let k = 0; k < 120; k++) {
                const view = boardViewAt(board, k / 10);
                expect(itemsShownAt(board, view, k / 10), `at ${k / 10} s`).toEqual(seen(k / 10, view));
            }
        },
    );

    it("pans after the pen as it draws along a stroke, not the stroke's start", async () => {
        // A long line across the caption, drawn left to right (or right to left) over two seconds.
        const line = { ...EVERY_KIND[4]!, at: 0.5, draw: 2 };
        const board = await prepareBoard(boardOf([line], { camera: "follow", draws: "none", pullBack: false }), deps);
        const it = board.items[0]!;
        const first = it.plan.segs.find((s) => s.kind === "draw")!;
        const cx = it.rect[0] + it.rect[2] / 2;
        const screenX = (x: number) => it.rect[0] + (x / it.aw) * it.rect[2];
        const startSide = Math.sign(screenX(first.s!.p[0]![0]) - cx);
        // Late in the first stroke the pen is on the far side of the line from where the stroke began.
        const lt = first.a + 0.85 * (first.b - first.a);
        const pen = planPenAt(it.plan, lt)!;
        expect(Math.sign(screenX(pen.x) - cx)).toBe(-startSide);
        const view = boardViewAt(board, line.at + lt);
        expect(Math.sign(view.x + view.w / 2 - cx)).toBe(-startSide);
    });
});

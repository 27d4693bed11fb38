import { describe, expect, it } from "vitest";
import { makeCanvas } from "../canvas";
import { pixelHash } from "../testing/golden";
import type { BoardElement, PreparedBoard } from "./boardTypes";
import { boardOf, EVERY_KIND, testPicture } from "./board.fixture";
import { drawBoardFrame } from "./drawBoardFrame";
import { loadHandFaces } from "./handFaces";
import { prepareBoard } from "./prepareBoard";

const deps = { loadPicture: testPicture };
const W = 640;
const H = 360;
const FRAME_BYTES = W * H * 4;
const BOARD_S = 6;

/** `n` things all in the slot "center" of page 1, of every kind in turn, started over the board's first 90 %. */
function onePage(n: number): BoardElement[] {
    return Array.from({ length: n }, (_, i) => {
        const kind = EVERY_KIND[i % EVERY_KIND.length]!;
        const text = kind.kind === "text" ? { text: `River ${i + 1} rose` } : {};
        return { ...kind, ...text, page: 1, slot: "center", at: (i * 0.9 * BOARD_S) / n, draw: 0.8, colourDur: 0.5 };
    });
}

/**
 * The canvases the prepared board holds and the pixel bytes of those, its images and typed arrays, found by walking
 * what it refers to (lists of numbers, a stroke's points, are not walked into).
 */
function held(board: PreparedBoard): { bytes: number; canvases: Set<unknown> } {
    const seen = new Set<unknown>();
    const canvases = new Set<unknown>();
    let bytes = 0;
    const stack: unknown[] = [board];
    while (stack.length) {
        const v = stack.pop();
        if (v === null || typeof v !== "object" || seen.has(v)) continue;
        seen.add(v);
        if (v instanceof OffscreenCanvas || v instanceof HTMLCanvasElement || v instanceof ImageBitmap) {
            bytes += v.width * v.height * 4;
            canvases.add(v);
        } else if (ArrayBuffer.isView(v)) bytes += v.byteLength;
        else if (v instanceof ImageData) bytes += v.data.byteLength;
        else if (v instanceof Map) for (const [k, x] of v) stack.push(k, x);
        else if (v instanceof Set) for (const x of v) stack.push(x);
        else if (Array.isArray(v)) {
            if (typeof v[0] === "number" || (Array.isArray(v[0]) && typeof v[0][0] === "number")) continue;
            stack.push(...v);
        } else stack.push(...Object.values(v));
    }
    return { bytes, canvases };
}

const heldBytes = (board: PreparedBoard) => held(board).bytes;

/** The preview played three times from the start, 15 frames a second: the most the board held during each loop. */
function playLoops(board: PreparedBoard, canvas = makeCanvas(W, H)): number[] {
    const most = [0, 0, 0];
    for (const loop of [0, 1, 2])
        for (let k = 0; k <= BOARD_S * 15; k++) {
            drawBoardFrame(canvas, board, k / 15);
            if (k % 5 === 0) most[loop] = Math.max(most[loop]!, heldBytes(board));
        }
    return most;
}

describe("the things of one page", () => {
    it.each([7, 19])(
        "hold a canvas of their own size each once drawn, a few frames' worth while drawn, and no more loop after loop, with %i on a page",
        async (n) => {
            await loadHandFaces();
            // Every thing starts within the first 1.4 s: many are drawn at once.
            const elements = onePage(n).map((el, i) => ({ ...el, at: i * 0.07 }));
            const board = await prepareBoard(boardOf(elements, { colour: "hand" }, W, H, BOARD_S * 1000), deps);
            // A picture's own layers (its ink and colours) stay; any other thing can paint its ink again.
            const layers = board.items.reduce(
                (sum, it) => sum + (it.el.kind === "picture" ? 2 * it.aw * it.ah * 4 : 0),
                0,
            );
            const own = board.items.reduce((sum, it) => sum + it.aw * it.ah * 4, 0);
            const largest = Math.max(...board.items.map((it) => it.aw * it.ah * 4));
            const loops = playLoops(board);
            // One canvas per thing, the board's own canvases (light, texture, sprites), and a few frames' worth of
            // reveals under way with one more thing's (a picture coloured by hand uses 7 canvases of its size).
            const bound = layers + own + heldBytes({ ...board, items: [] }) + 8 * FRAME_BYTES + 7 * largest;
            for (const most of loops)
                expect(most, `${n} things hold ${loops.join(", ")} bytes`).toBeLessThanOrEqual(bound);
            // The first loop goes back to the start with every thing final; from then on every loop holds the same.
            expect(loops[2]).toBeLessThanOrEqual(loops[1]!);
        },
    );

    it.each([
        ["the default board", {}],
        // A glowing surface blurs each thing's lines into a glow, anew each frame while they are drawn.
        ["a glowing surface", { board: "glass" }],
    ])(
        "leaves no canvas a loop drew on to the collector on %s: each is given back at once or kept by the board",
        async (_, look) => {
            await loadHandFaces();
            const board = await prepareBoard(
                boardOf(onePage(19), { colour: "hand", ...look }, W, H, BOARD_S * 1000),
                deps,
            );
            const canvas = makeCanvas(W, H);
            // Every canvas drawn on, from the moment a context is asked for.
            const drawnOn = new Set<OffscreenCanvas>();
            const getContext = OffscreenCanvas.prototype.getContext;
            OffscreenCanvas.prototype.getContext = function (
                this: OffscreenCanvas,
                ...args: Parameters<typeof getContext>
            ) {
                drawnOn.add(this);
                return getContext.apply(this, args);
            } as typeof getContext;
            try {
                const loop = () => {
                    for (let k = 0; k <= BOARD_S * 15; k++) drawBoardFrame(canvas, board, k / 15);
                };
                loop();
                const before = new Set(drawnOn);
                loop();
                const kept = held(board).canvases;
                const left = [...drawnOn].filter((c) => !before.has(c) && c.width * c.height > 0 && !kept.has(c));
                expect(left.map((c) => `${c.width}x${c.height}`)).toEqual([]);
            } finally {
                OffscreenCanvas.prototype.getContext = getContext;
            }
        },
    );

    it("draws a loop's frames as its first loop did", async () => {
        await loadHandFaces();
        const board = await prepareBoard(boardOf(onePage(30), { colour: "hand" }, W, H, BOARD_S * 1000), deps);
        const fresh = await prepareBoard(boardOf(onePage(30), { colour: "hand" }, W, H, BOARD_S * 1000), deps);
        const canvas = makeCanvas(W, H);
        for (let k = 0; k <= BOARD_S * 15; k++) drawBoardFrame(canvas, board, k / 15);
        for (const t of [0.5, 1.9, 3.3, 5.95]) {
            for (let k = 0; k <= t * 15; k++) drawBoardFrame(canvas, board, k / 15);
            const again = await pixelHash(canvas);
            for (let k = 0; k <= t * 15; k++) drawBoardFrame(canvas, fresh, k / 15);
            expect(again, `at ${t} s`).toBe(await pixelHash(canvas));
            drawBoardFrame(canvas, fresh, BOARD_S);
        }
    });
});

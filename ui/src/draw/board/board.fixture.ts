// Boards for the drawing tests: a picture made from arithmetic and one element of every kind.
import { context2d, makeCanvas } from "../canvas";
import type { BoardElement, BoardInputs, BoardLook } from "./boardTypes";
import type { Picture } from "./prepareBoard";
import { flatThree, picture, ringOnWhite } from "./strokes/strokes.fixture";
import type { Rgba } from "./strokes/types";

export function pictureOf(px: Rgba): Picture {
    const c = makeCanvas(px.width, px.height);
    context2d(c).putImageData(new ImageData(new Uint8ClampedArray(px.data), px.width, px.height), 0, 0);
    return c as Picture;
}

/** Three black squares on white paper, left, middle and right, as separate things to draw. */
const threeSquares = (w: number, h: number): Rgba =>
    picture(w, h, (x, y) => {
        const inSquare = [0.15, 0.5, 0.85].some((c) => Math.abs(x / w - c) < 0.08) && Math.abs(y / h - 0.5) < 0.12;
        return inSquare ? [0, 0, 0, 255] : [255, 255, 255, 255];
    });

/**
 * Pictures by path: a ring on white paper, three flat colours and three black squares; any other path fails to
 * load.
 */
export async function testPicture(path: string): Promise<Picture> {
    if (path === "ring.png") return pictureOf(ringOnWhite(240));
    if (path === "flat.png") return pictureOf(flatThree(240, 160));
    if (path === "squares.png") return pictureOf(threeSquares(320, 180));
    throw new Error(`no picture ${path}`);
}

export const EVERY_KIND: BoardElement[] = [
    { kind: "text", page: 1, slot: "title", at: 0, draw: 1.2, colourDur: 0, text: "Big ideas", emphasis: "ideas" },
    { kind: "picture", page: 1, slot: "left", at: 1.2, draw: 1.5, colourDur: 1, picture: "ring.png" },
    { kind: "icon", page: 1, slot: "mid", at: 3.6, draw: 0.6, colourDur: 0, icon: "lightbulb" },
    {
        kind: "chart",
        page: 1,
        slot: "right",
        at: 4.2,
        draw: 1.2,
        colourDur: 0,
        chart: {
            points: [
                { label: "A", value: 3 },
                { label: "B", value: 7 },
            ],
        },
    },
    { kind: "shape", page: 1, slot: "caption", at: 5.4, draw: 0.5, colourDur: 0, shape: "underline" },
];

export function boardOf(elements: BoardElement[], look: BoardLook = {}, w = 640, h = 360, durMs = 7000): BoardInputs {
    return { wb: 3, w, h, durMs, look, elements };
}

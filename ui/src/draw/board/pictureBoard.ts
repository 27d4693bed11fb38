// One picture drawn as a board, for drawings outside whiteboard scenes (a photo revealed as a
// sketch): the board inputs of a single picture element, and a painter for its frames.
import type { AnyCanvas } from "../canvas";
import type { BoardElement, BoardInputs, BoardLook } from "./boardTypes";
import { drawBoardFrame } from "./drawBoardFrame";
import { BOARD_VERSION, prepareBoard, type BoardDeps } from "./prepareBoard";

export interface PictureBoardOptions {
    look?: BoardLook;
    /** Drawing and colouring times, s (default: 60 % and 25 % of the length). */
    draw?: number;
    colourDur?: number;
    /** When the picture is a frame of a video. */
    frameMs?: number;
    /** When the drawing starts, s (default: at once). */
    at?: number;
    recipe?: BoardElement["recipe"];
    slot?: string;
}

/** The inputs of a board that draws one picture from its start. */
export function pictureBoardInputs(
    picture: string,
    w: number,
    h: number,
    durMs: number,
    o: PictureBoardOptions = {},
): BoardInputs {
    const seconds = durMs / 1000;
    const element: BoardElement = {
        kind: "picture",
        page: 1,
        slot: o.slot ?? "hero",
        at: o.at ?? 0,
        draw: o.draw ?? seconds * 0.6,
        colourDur: o.colourDur ?? seconds * 0.25,
        picture,
    };
    if (o.frameMs !== undefined) element.frameMs = o.frameMs;
    if (o.recipe) element.recipe = o.recipe;
    return {
        wb: BOARD_VERSION,
        w,
        h,
        durMs: Math.round(durMs),
        look: { pullBack: false, ...o.look },
        elements: [element],
    };
}

/** Prepares one picture as a board and answers the painter of its frames (t in seconds). */
export async function preparePictureBoard(
    inputs: BoardInputs,
    deps: BoardDeps,
): Promise<(canvas: AnyCanvas, t: number) => void> {
    const board = await prepareBoard(inputs, deps);
    return (canvas, t) => drawBoardFrame(canvas, board, t);
}

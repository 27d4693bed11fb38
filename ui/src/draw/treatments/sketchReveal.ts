// The sketch-reveal treatment: the shot's picture drawn by hand (or by the pen alone) on a surface by the
// whiteboard engine, then coloured, while the frame pushes in slowly.
import type { BoardInputs } from "../board/boardTypes";
import { pictureBoardInputs } from "../board/pictureBoard";
import type { Picture } from "../board/prepareBoard";
import { type AnyCanvas, makeCanvas } from "../canvas";
import { coverPicture } from "../hooks/stage";
import { zoomAll } from "./photoKinds";
import type { Stage } from "./stageOf";
import type { SketchLook, TreatmentInputs } from "./treatmentInputs";

/** The surface a pen draws on. */
export function sketchSurface(pen: string): string {
    if (pen === "pencil") return "paper";
    if (pen === "chalk") return "chalk";
    if (pen === "neon") return "glass";
    return "whiteboard";
}

/** When the drawing starts and how long drawing and colouring take, s, over a treatment of `total` s. */
export function sketchTiming(total: number, look: Pick<SketchLook, "colour" | "draws">) {
    const start = look.draws === "none" ? 0.15 : 0.5;
    const colour = look.colour !== "none";
    const colouring = colour ? Math.min(Math.max(0.2 * total, 0.9), 2.2) : 0;
    const drawing = Math.min(7, Math.max(1.5, total - start - colouring - 1.2));
    return { start, drawing, colouring, final: start + drawing + colouring + (colour ? 1 : 0.5) };
}

/** The board that draws the treatment's picture. */
export function sketchBoard(i: TreatmentInputs): BoardInputs {
    const look = i.sketch ?? { pen: "marker", colour: "wash", draws: "tool", skin: "light" };
    const total = (i.clipMs / 1000) * i.pace;
    const t = sketchTiming(total, look);
    return pictureBoardInputs(i.pictures[0] ?? "", i.w, i.h, total * 1000, {
        at: t.start,
        slot: "frame",
        draw: t.drawing,
        colourDur: t.colouring,
        look: {
            board: sketchSurface(look.pen),
            draws: look.draws as "hand" | "tool" | "none",
            skin: look.skin,
            sleeve: "white",
            colour: look.colour as BoardInputs["look"]["colour"],
            pullBack: false,
            // The sketch's pen is dark on every surface, and the hand comes in just before it draws.
            penInk: "#1d2330",
            handIn: 0.45,
        },
    });
}

/** A prepared sketch: the painter of the board's frames (t in treatment seconds) and its working canvas. */
export interface PreparedSketch {
    paint: (canvas: AnyCanvas, t: number) => void;
    canvas: AnyCanvas;
}

export async function prepareSketch(
    i: TreatmentInputs,
    picture: Picture,
    prepare: (inputs: BoardInputs, load: () => Promise<Picture>) => Promise<(canvas: AnyCanvas, t: number) => void>,
): Promise<PreparedSketch> {
    const paint = await prepare(sketchBoard(i), async () => picture);
    return { paint, canvas: makeCanvas(i.w, i.h) };
}

/** A sketch frame: the board at the treatment's time under the slow push-in; the plain picture without a board. */
export function sketchReveal(st: Stage): void {
    const { ctx, s, w, h } = st;
    ctx.save();
    zoomAll(st, 0.035);
    if (s.sketch) {
        s.sketch.paint(s.sketch.canvas, st.T);
        ctx.drawImage(s.sketch.canvas, 0, 0, w, h);
    } else if (s.pictures[0]) coverPicture(ctx, s.pictures[0], w, h);
    ctx.restore();
}

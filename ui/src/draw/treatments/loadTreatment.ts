// Everything a treatment's frames need before the first one: its pictures (a grey placeholder when
// the first will not load, unless the load is strict), the faces, and the filtered copies made
// once (blurred, grey, newsprint, sepia, camera green, duotone) because frames never set a filter.
import { type AnyCanvas, context2d, makeCanvas } from "../canvas";
import { blurredCopy } from "../blur";
import { cardTypeStyle } from "../card/cardInputs";
import type { FaceRequest } from "../fonts/loadFaces";
import { parseHex } from "../math/colour";
import { mulberry32 } from "../math/random";
import { preparePictureBoard } from "../board/pictureBoard";
import { onProcessor } from "../hooks/stage";
import { prepareSketch, type PreparedSketch } from "./sketchReveal";
import type { TreatmentInputs } from "./treatmentInputs";

export type Picture = AnyCanvas | ImageBitmap;

export interface TreatmentState {
    pictures: Picture[];
    /** Whether the first picture is the grey placeholder. */
    placeholder: boolean;
    /** Copies of the first picture by name ("blur", "grey", "news", "sepia", "cctv", "duo", "focus1".."focus4"). */
    copies: Record<string, AnyCanvas>;
    /** The whiteboard drawing of the first picture (sketch-reveal). */
    sketch?: PreparedSketch;
}

export const PLACEHOLDER_COLOUR = "#3a3a3a";

function placeholder(): AnyCanvas {
    const c = makeCanvas(1200, 800);
    const ctx = context2d(c);
    ctx.fillStyle = PLACEHOLDER_COLOUR;
    ctx.fillRect(0, 0, 1200, 800);
    return c;
}

const luma = (r: number, g: number, b: number) => 0.299 * r + 0.587 * g + 0.114 * b;

/** The picture at most 960 px wide with every pixel recoloured from its luma (and a seeded grain). */
function recoloured(picture: Picture, paint: (l: number, grain: number) => [number, number, number]): AnyCanvas {
    const s = Math.min(1, 960 / picture.width);
    const w = Math.max(1, Math.round(picture.width * s));
    const h = Math.max(1, Math.round(picture.height * s));
    const c = makeCanvas(w, h);
    const ctx = context2d(c);
    ctx.drawImage(picture, 0, 0, w, h);
    const px = ctx.getImageData(0, 0, w, h);
    const d = px.data;
    const rand = mulberry32(0x7e57);
    for (let i = 0; i < d.length; i += 4) {
        const [r, g, b] = paint(luma(d[i]!, d[i + 1]!, d[i + 2]!), rand() * 2 - 1);
        d[i] = r;
        d[i + 1] = g;
        d[i + 2] = b;
    }
    ctx.putImageData(px, 0, 0);
    return c;
}

const COPIES: Record<string, string[]> = {
    "pull-quote": ["blur"],
    "big-stat": ["blur"],
    chapter: ["grey"],
    clipping: ["news"],
    darkroom: ["sepia"],
    wanted: ["sepia"],
    cctv: ["cctv"],
    postcard: ["duo"],
    viewfinder: ["focus"],
};

function copiesOf(kind: string, picture: Picture, w: number, h: number): Record<string, AnyCanvas> {
    const out: Record<string, AnyCanvas> = {};
    const cover = (ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D) => {
        const s = Math.max(w / picture.width, h / picture.height);
        ctx.setTransform(s, 0, 0, s, (w - picture.width * s) / 2, (h - picture.height * s) / 2);
    };
    const [dr, dg, db] = parseHex("#2b3a55");
    const [lr, lg, lb] = parseHex("#f3e3c3");
    for (const name of COPIES[kind] ?? []) {
        if (name === "blur") out.blur = blurredCopy(picture, w, h, Math.max(w, h) / 190, cover);
        else if (name === "grey") {
            out.grey = recoloured(picture, (l) => {
                const v = (l - 128) * 1.1 + 128;
                return [v, v, v];
            });
        } else if (name === "news") {
            out.news = recoloured(picture, (l, n) => {
                const v = 40 + (l / 255) * 190 + 15 * n;
                return [v, v * 0.97, v * 0.9];
            });
        } else if (name === "sepia") out.sepia = recoloured(picture, (l) => [l * 1.07 + 18, l * 0.93 + 8, l * 0.72]);
        else if (name === "cctv")
            out.cctv = recoloured(picture, (l, n) => [l * 0.55 + 8 * n, l * 0.85 + 10 + 8 * n, l * 0.5 + 8 * n]);
        else if (name === "duo")
            out.duo = recoloured(picture, (l) => {
                const t = l / 255;
                return [dr + (lr - dr) * t, dg + (lg - dg) * t, db + (lb - db) * t];
            });
        else if (name === "focus") {
            // The focus pull steps through whole-pixel blur levels, from the softest.
            const u = Math.min(w, h) / 1080;
            [16, 8, 4, 2].forEach(
                (r, k) => (out[`focus${k + 1}`] = blurredCopy(picture, w, h, Math.max(1, Math.round(r * u)), cover)),
            );
        }
    }
    return out;
}

/**
 * Loads a treatment's pictures at frame size, each kept on a canvas the processor draws from (frames
 * draw them every time). When the first fails, a preview builds on a grey placeholder; a strict load
 * (a clip that will be kept) fails instead. Other pictures that fail are left out.
 */
export async function loadTreatment(
    inputs: TreatmentInputs,
    load: (path: string, w: number, h: number) => Promise<Picture>,
    strict: boolean,
): Promise<TreatmentState> {
    const pictures: Picture[] = [];
    let isPlaceholder = false;
    for (const [k, path] of inputs.pictures.entries()) {
        try {
            pictures.push(onProcessor(await load(path, inputs.w, inputs.h)));
        } catch (error) {
            if (k > 0) continue;
            if (strict) throw error;
            pictures.push(placeholder());
            isPlaceholder = true;
        }
    }
    if (pictures.length === 0) {
        if (strict) throw new Error("The treatment has no picture to show.");
        pictures.push(placeholder());
        isPlaceholder = true;
    }
    const state: TreatmentState = {
        pictures,
        placeholder: isPlaceholder,
        copies: copiesOf(inputs.kind, pictures[0]!, inputs.w, inputs.h),
    };
    // The sketch's stroke analysis is made before the first frame; a placeholder is shown plainly.
    if (inputs.kind === "sketch-reveal" && !isPlaceholder)
        state.sketch = await prepareSketch(inputs, pictures[0]!, (board, picture) =>
            preparePictureBoard(board, { loadPicture: picture }),
        );
    return state;
}

/** The faces a treatment paints with. */
export function treatmentFaces(
    inputs: Pick<TreatmentInputs, "kind" | "latin" | "font" | "type" | "text">,
): FaceRequest[] {
    if (!inputs.latin) return [{ family: inputs.font, weight: 700 }];
    if (inputs.type !== undefined) {
        const style = cardTypeStyle({ graphicsType: inputs.type, caption: { font: inputs.font } as never }, "A");
        const faces: FaceRequest[] = [
            { family: style.display, weight: style.weight },
            { family: style.body, weight: 600 },
            { family: style.body, weight: 700 },
        ];
        if (inputs.kind === "point-label") faces.push({ family: "Caveat", weight: 700 });
        if (inputs.kind === "pull-quote") faces.push({ family: "DM Serif Display", weight: 400 });
        return faces;
    }
    return [
        { family: "Caveat", weight: 700 },
        { family: "Amiri", weight: 700 },
        { family: "Courier Prime", weight: 700 },
        { family: "Inter", weight: 600 },
        { family: "Inter", weight: 700 },
        { family: "Inter", weight: 800 },
    ];
}

/** Loads a treatment's faces; a face the system lacks paints with its fallback. */
export async function loadTreatmentFonts(
    inputs: TreatmentInputs,
    loadFaces: (faces: readonly FaceRequest[]) => Promise<void>,
): Promise<void> {
    await loadFaces(treatmentFaces(inputs));
}

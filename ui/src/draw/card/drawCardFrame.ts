// One frame of a motion-graphic card: the backdrop, then the text layer (template, kicker and sub
// line) pushed in, shifted to make room for kicker and sub line, and faded out at the exit.
import { type AnyCanvas, type Ctx2D, context2d, makeCanvas } from "../canvas";
import { drawBackdrop } from "../backdrops";
import { blurredCopy } from "../blur";
import { easeInCubic, easeOutCubic, progress } from "../math/easing";
import { layoutCardText } from "../text/layout";
import { measurer, paintText, setFace, type FaceStyle } from "../text/paint";
import { naturalMs, settledMs, type CardSpec } from "./cardInputs";
import { displayFace, emphasisedWords, lineExit, mainSize, type CardPaint } from "./cardPaint";
import { TEMPLATE_PAINTERS } from "./cardTemplates";

export interface CardAssets {
    /** The blurred "footage" picture, cover-fitted to the frame. */
    picture: CanvasImageSource | null;
    /** Off-screen canvas of the frame's size the text is painted on. */
    layer: AnyCanvas;
    /** Off-screen canvas for measuring and the layout pass. */
    measure: AnyCanvas;
}

export function cardAssets(spec: CardSpec, picture: CanvasImageSource | null = null): CardAssets {
    return { picture, layer: makeCanvas(spec.w, spec.h), measure: makeCanvas(spec.w, spec.h) };
}

/** The "footage" picture as the backdrop draws it: covering the frame, scaled by 1.08 and blurred. */
export function backdropPicture(
    picture: CanvasImageSource & { width: number; height: number },
    w: number,
    h: number,
): AnyCanvas {
    const scale = Math.max(w / picture.width, h / picture.height) * 1.08;
    return blurredCopy(picture, w, h, Math.round(Math.min(w, h) / 40), (ctx) => {
        ctx.translate(w / 2, h / 2);
        ctx.scale(scale, scale);
        ctx.translate(-picture.width / 2, -picture.height / 2);
    });
}

/** The card's assets; its "footage" picture when it can be read, else the backdrop falls back to the glow. */
export async function prepareCardAssets(
    spec: CardSpec,
    load: (path: string, w: number, h: number) => Promise<ImageBitmap>,
): Promise<CardAssets> {
    let picture: CanvasImageSource | null = null;
    if (spec.backdrop === "footage" && spec.backdropPath) {
        try {
            picture = backdropPicture(await load(spec.backdropPath, spec.w, spec.h), spec.w, spec.h);
        } catch {
            picture = null;
        }
    }
    return cardAssets(spec, picture);
}

/** The faces a card paints with: display face at its weight, body face at 500 and 700. */
export function cardFaces(spec: CardSpec): { family: string; weight: number }[] {
    return [
        { family: spec.type.display, weight: spec.type.weight },
        { family: spec.type.body, weight: 500 },
        { family: spec.type.body, weight: 700 },
    ];
}

function paintTemplate(ctx: Ctx2D, spec: CardSpec, t: number, measure: Ctx2D, report: CardPaint["report"]): void {
    const face = displayFace(spec);
    const p: CardPaint = {
        ctx,
        spec,
        t,
        c: mainSize(spec),
        f: Math.min(spec.w, spec.h) / 1080,
        cx: spec.w / 2,
        cy: spec.h / 2,
        face,
        measure: measurer(measure, face),
        emphasis: emphasisedWords(spec.text, spec.emphasis),
        m: progress(t, settledMs(spec), 280),
        j: progress(t, 0.3 * spec.introMs, 280),
        report,
    };
    (TEMPLATE_PAINTERS[spec.template] ?? TEMPLATE_PAINTERS.statement!)(p);
}

// The vertical shift that centres block, kicker and sub line together; one layout pass per set of card inputs.
const shifts = new WeakMap<CardSpec, { shift: number; top: number; bottom: number }>();

function layoutShift(spec: CardSpec, measure: Ctx2D, kickerSize: number, subHeight: number, gap: number) {
    let known = shifts.get(spec);
    if (!known) {
        let top = Infinity;
        let bottom = -Infinity;
        measure.save();
        paintTemplate(measure, { ...spec, exitAt: -1 }, naturalMs(spec), measure, (a, b) => {
            top = Math.min(top, a);
            bottom = Math.max(bottom, b);
        });
        measure.restore();
        measure.clearRect(0, 0, spec.w, spec.h);
        if (!Number.isFinite(top)) top = bottom = spec.h / 2;
        const a = spec.kicker ? 2.1 * kickerSize : 0;
        const b = spec.sub ? gap + subHeight : 0;
        known = { shift: spec.h / 2 - (a + (bottom - top) + b) / 2 + a - top, top, bottom };
        shifts.set(spec, known);
    }
    return known;
}

/** Paints the card at time t (ms from the clip start) on ctx. */
export function drawCardFrame(ctx: Ctx2D, spec: CardSpec, t: number, assets: CardAssets): void {
    const { w, h } = spec;
    drawBackdrop(ctx, { ...spec, shotMs: spec.shotMs || spec.clipMs }, t, assets.picture);
    if (!spec.text) return;
    const layer = context2d(assets.layer);
    const measure = context2d(assets.measure);
    layer.setTransform(1, 0, 0, 1, 0, 0);
    layer.clearRect(0, 0, w, h);

    const c = mainSize(spec);
    const sf = spec.type.sizeFactor;
    const gap = (0.46 * c) / sf;
    const k = (0.34 * c) / sf;
    const body: FaceStyle = { family: spec.type.body, weight: 500, tracking: 0 };
    const subBlock = spec.sub
        ? layoutCardText(
              { text: spec.sub, startSize: (0.46 * c) / sf, maxWidth: 0.78 * w, maxLines: 99 },
              { tracking: 0, lineHeight: 1.3, upper: false, balance: false },
              { w, h: Infinity },
              measurer(measure, body),
          )
        : null;
    const framing =
        spec.kicker || subBlock
            ? layoutShift(spec, measure, k, subBlock?.height ?? 0, gap)
            : { shift: 0, top: 0, bottom: 0 };

    const natural = naturalMs(spec);
    const end = spec.exitAt >= 0 ? spec.exitAt : spec.clipMs;
    const span = end - natural;
    const s = span >= 1500 ? Math.min(1, Math.max(0, (t - natural) / span)) : 0;
    const push = 1 + 0.035 * (0.5 - Math.cos(Math.PI * s) / 2);
    layer.save();
    layer.translate(w / 2, h / 2);
    layer.scale(push, push);
    layer.translate(-w / 2, -h / 2 + framing.shift);
    paintTemplate(layer, spec, t, measure, () => {});

    const exitP = spec.exitAt >= 0 ? progress(t, spec.exitAt, 380) : 0;
    if (spec.kicker) {
        const e = easeOutCubic(progress(t, 0, 450));
        const y = framing.top - 1.1 * k - k / 2 + 0.6 * k * (1 - e);
        const label = spec.kicker.toLocaleUpperCase();
        layer.save();
        layer.globalAlpha = e * (1 - exitP);
        setFace(layer, { family: spec.type.body, weight: 700, tracking: 0.22 }, k);
        layer.fillStyle = spec.accent;
        layer.textAlign = "center";
        layer.textBaseline = "middle";
        layer.fillText(label, w / 2, y);
        const half = layer.measureText(label).width / 2;
        const rule = 2.2 * k * e;
        layer.fillRect(w / 2 - half - 0.7 * k - rule, y - 1.5, rule, 3);
        layer.fillRect(w / 2 + half + 0.7 * k, y - 1.5, rule, 3);
        layer.restore();
    }
    if (subBlock) {
        paintText(layer, subBlock, w / 2, framing.bottom + gap, {
            face: body,
            colour: spec.ink,
            bg: spec.bg,
            t,
            seed: spec.seed,
            opacity: 0.82,
            rtl: spec.rtl,
            direction: "up",
            line: (i) => ({ enter: progress(t, spec.introMs + 150 + 90 * i, 560), exit: lineExit(spec, t, i) }),
        });
    }
    layer.restore();

    const fade = spec.exitAt >= 0 ? 1 - easeInCubic(progress(t, spec.exitAt + 80, 380)) : 1;
    if (fade <= 0) return;
    ctx.save();
    ctx.globalAlpha = fade;
    ctx.drawImage(assets.layer, 0, 0);
    ctx.restore();
}

// A counted figure's glow: light figures glow in the accent as their count ends. While it grows the
// glow is the text's own shadow; once whole it is drawn from a kept copy, so a push-in or a pop
// does not blur it anew on every frame.
import type { Ctx2D } from "../canvas";
import { isLight, withAlpha } from "../math/colour";
import { easeOutCubic, progress } from "../math/easing";
import { fillTextWithShadow } from "./textShadow";

/**
 * Fills a figure at the origin in the context's fill style, with the glow that grows in over 760 ms
 * from `countEnd`: the accent at 0.45 and a blur of 0.22 × the type size; none for dark ink.
 */
export function fillGlowingFigure(
    ctx: Ctx2D,
    text: string,
    colours: { ink: string; accent: string },
    size: number,
    t: number,
    countEnd: number,
): void {
    const g = isLight(colours.ink) ? easeOutCubic(progress(t, countEnd, 760)) : 0;
    const glow = { colour: withAlpha(colours.accent, 0.45 * g), blur: 0.22 * size * g, offsetY: 0 };
    if (g >= 1) fillTextWithShadow(ctx, text, 0, 0, glow);
    else {
        ctx.shadowColor = glow.colour;
        ctx.shadowBlur = glow.blur;
        ctx.fillText(text, 0, 0);
    }
}

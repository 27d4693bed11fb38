// Fitting one line of text to a width by lowering its size.

export type FontContext = Pick<CanvasRenderingContext2D, "font" | "measureText">;

/** Sets the font and returns the size at which the text fits the width (never below 8 px). */
export function fitText(
    ctx: FontContext,
    text: string,
    weight: number | string,
    size: number,
    maxWidth: number,
    face: string,
): number {
    ctx.font = `${weight} ${size}px ${face}`;
    const width = ctx.measureText(text).width;
    if (!(width > maxWidth)) return size;
    const fitted = Math.max(8, (size * maxWidth) / width);
    ctx.font = `${weight} ${fitted}px ${face}`;
    return fitted;
}

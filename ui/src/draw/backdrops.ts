// Backgrounds shared by cards, charts, maps and timelines.
import { mix, withAlpha } from "./math/colour";

export interface Palette {
    bg: string;
    accent: string;
    ink: string;
    muted: string;
    faint: string;
}

/** `bg` with a soft light above the middle of the frame. */
export function glowBackground(ctx: CanvasRenderingContext2D, w: number, h: number, palette: Pick<Palette, "bg" | "ink">): void {
    ctx.fillStyle = palette.bg;
    ctx.fillRect(0, 0, w, h);
    const glow = ctx.createRadialGradient(w / 2, 0.42 * h, 0, w / 2, 0.42 * h, 0.7 * Math.max(w, h));
    glow.addColorStop(0, mix(palette.bg, palette.ink, 0.12));
    glow.addColorStop(1, withAlpha(palette.bg, 0));
    ctx.fillStyle = glow;
    ctx.fillRect(0, 0, w, h);
}

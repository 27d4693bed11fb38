// The area charts, maps and timelines draw in, and the unit that scales fixed lengths.

export interface FrameBox {
    x: number;
    y: number;
    width: number;
    height: number;
    /** min(w, h) / 1080. */
    u: number;
    portrait: boolean;
}

export function frameBox(w: number, h: number): FrameBox {
    const u = Math.min(w, h) / 1080;
    if (h > w) return { x: 0.08 * w, y: 0.16 * h, width: 0.84 * w, height: 0.5 * h, u, portrait: true };
    return { x: 0.1 * w, y: 0.1 * h, width: 0.8 * w, height: 0.64 * h, u, portrait: false };
}

/** The frame size a box was made for. */
export function boxFrameSize(box: FrameBox): { w: number; h: number } {
    if (box.portrait) return { w: Math.round(box.width / 0.84), h: Math.round(box.height / 0.5) };
    return { w: Math.round(box.width / 0.8), h: Math.round(box.height / 0.64) };
}

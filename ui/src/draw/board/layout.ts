// Where a board's elements sit: pages on a grid of frame-sized cells, and named slots inside a page
// (fractions of the page, one set for wide frames and one for tall), after the caption band and the
// host's share are taken off.

export type Rect = [number, number, number, number];
export type Strip = "across" | "down" | undefined;

export interface EdgeShare {
    edge: string;
    share: number;
}

type Fractions = readonly [number, number, number, number];

/** Each slot as [x, y, w, h] fractions of a page: wide frames first, tall frames second. */
export const SLOTS: Readonly<Record<string, readonly [Fractions, Fractions]>> = {
    title: [
        [0.06, 0.05, 0.88, 0.16],
        [0.07, 0.05, 0.86, 0.1],
    ],
    hero: [
        [0.1, 0.08, 0.8, 0.76],
        [0.06, 0.14, 0.88, 0.6],
    ],
    center: [
        [0.16, 0.24, 0.68, 0.58],
        [0.08, 0.2, 0.84, 0.45],
    ],
    left: [
        [0.05, 0.25, 0.4, 0.56],
        [0.1, 0.17, 0.8, 0.3],
    ],
    right: [
        [0.55, 0.25, 0.4, 0.56],
        [0.1, 0.55, 0.8, 0.3],
    ],
    mid: [
        [0.44, 0.44, 0.12, 0.16],
        [0.42, 0.47, 0.16, 0.08],
    ],
    caption: [
        [0.12, 0.84, 0.76, 0.12],
        [0.08, 0.78, 0.84, 0.1],
    ],
    leftCap: [
        [0.05, 0.83, 0.4, 0.12],
        [0.1, 0.47, 0.8, 0.06],
    ],
    rightCap: [
        [0.55, 0.83, 0.4, 0.12],
        [0.1, 0.86, 0.8, 0.07],
    ],
    aCap: [
        [0.03, 0.8, 0.28, 0.12],
        [0.06, 0.32, 0.88, 0.075],
    ],
    bCap: [
        [0.36, 0.8, 0.28, 0.12],
        [0.06, 0.59, 0.88, 0.075],
    ],
    cCap: [
        [0.69, 0.8, 0.28, 0.12],
        [0.06, 0.86, 0.88, 0.075],
    ],
    a: [
        [0.03, 0.27, 0.28, 0.5],
        [0.2, 0.15, 0.6, 0.165],
    ],
    b: [
        [0.36, 0.27, 0.28, 0.5],
        [0.2, 0.42, 0.6, 0.165],
    ],
    c: [
        [0.69, 0.27, 0.28, 0.5],
        [0.2, 0.69, 0.6, 0.165],
    ],
    corner: [
        [0.78, 0.06, 0.18, 0.2],
        [0.72, 0.05, 0.22, 0.1],
    ],
    // the whole page: one picture drawn over the frame (a photo revealed as a sketch)
    frame: [
        [0, 0, 1, 1],
        [0, 0, 1, 1],
    ],
    badge: [
        [0.04, 0.06, 0.16, 0.2],
        [0.06, 0.05, 0.22, 0.1],
    ],
    over: [
        [0.14, 0.05, 0.72, 0.6],
        [0.06, 0.08, 0.88, 0.5],
    ],
    under: [
        [0.07, 0.67, 0.86, 0.28],
        [0.07, 0.6, 0.86, 0.3],
    ],
};

/** Columns of the page grid. */
export function gridColumns(pages: number, strip: Strip): number {
    if (strip === "across") return Math.max(1, pages);
    if (strip === "down") return 1;
    return Math.max(1, Math.ceil(Math.sqrt(pages)));
}

/** The frame-sized cell of page `page` (1-based); cells are 14 % of a frame apart. */
export function pageCell(w: number, h: number, pages: number, page: number, strip: Strip): Rect {
    const cols = gridColumns(pages, strip);
    const k = Math.max(0, page - 1);
    return [(k % cols) * w * 1.14, Math.floor(k / cols) * h * 1.14, w, h];
}

/** The whole page layout: the bounding box of every cell. */
export function layoutBox(w: number, h: number, pages: number, strip: Strip): Rect {
    const cols = gridColumns(pages, strip);
    const rows = Math.ceil(pages / cols);
    return [0, 0, w + (cols - 1) * w * 1.14, h + (rows - 1) * h * 1.14];
}

/** A slot's rectangle on page `page`, in the page's area left by the caption band and the host. */
export function slotRect(
    w: number,
    h: number,
    pages: number,
    page: number,
    slot: string,
    strip: Strip,
    band?: EdgeShare,
    host?: EdgeShare,
): Rect {
    const [cx, cy] = pageCell(w, h, pages, page, strip);
    let x = cx;
    let y = cy;
    let aw = w;
    let ah = h;
    if (band?.edge === "top") {
        y += band.share * h;
        ah -= band.share * h;
    }
    if (host?.edge === "left") {
        x += host.share * w;
        aw -= host.share * w;
    } else if (host?.edge === "right") aw -= host.share * w;
    const bottom = Math.max(
        band?.edge === "bottom" ? band.share : 0,
        host && host.edge !== "left" && host.edge !== "right" ? host.share : 0,
    );
    ah -= bottom * h;
    const [fx, fy, fw, fh] = (SLOTS[slot] ?? SLOTS.center!)[w >= h ? 0 : 1];
    return [x + fx * aw, y + fy * ah, fw * aw, fh * ah];
}

/** The largest rectangle of the aspect (width / height) centred in the rect. */
export function fitAspect(rect: Rect, aspect: number): Rect {
    const [x, y, w, h] = rect;
    const fw = Math.min(w, h * aspect);
    const fh = fw / aspect;
    return [x + (w - fw) / 2, y + (h - fh) / 2, fw, fh];
}

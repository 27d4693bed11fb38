// Which pixels of a canvas a set of opaque pictures wholly covers. A picture drawn over every pixel of
// a canvas hides whatever was there before, so what lies under it need not be painted at all: the
// frame comes out the same, pixel for pixel.

/** A rectangle on a canvas: x, y, width, height in canvas pixels. */
export type Rect = readonly [number, number, number, number];

/**
 * How far inside a pixel's edge a picture's edge must lie for the pixel to count as wholly covered:
 * the canvas rounds positions to single precision and smooths the edges of pictures it draws, and a
 * pixel it covers all but a sliver of still lets a trace of what lies under it through.
 */
const EDGE = 1 / 64;

/** The pixels a rectangle wholly covers, as a box of whole pixels [x0, y0, x1, y1) (empty when x1 ≤ x0). */
function wholePixels([x, y, w, h]: Rect): [number, number, number, number] {
    return [Math.ceil(x + EDGE), Math.ceil(y + EDGE), Math.floor(x + w - EDGE), Math.floor(y + h - EDGE)];
}

/**
 * Whether every pixel of a width × height canvas lies wholly inside at least one of the rectangles. A
 * pixel that one opaque picture covers wholly shows only pictures drawn over it from then on, so
 * under such a set of pictures (drawn in any order) nothing painted before shows.
 */
export function coversCanvas(rects: readonly Rect[], width: number, height: number): boolean {
    if (width <= 0 || height <= 0) return true;
    const boxes = rects.map(wholePixels).filter(([x0, y0, x1, y1]) => x1 > x0 && y1 > y0);
    // Slabs between the boxes' left and right edges: in each, the boxes spanning it must cover the height.
    const edges = [...new Set([0, width, ...boxes.flatMap(([x0, , x1]) => [x0, x1])])]
        .filter((x) => x >= 0 && x <= width)
        .sort((a, b) => a - b);
    for (let i = 0; i + 1 < edges.length; i++) {
        const [left, right] = [edges[i]!, edges[i + 1]!];
        const spans = boxes
            .filter(([x0, , x1]) => x0 <= left && x1 >= right)
            .map(([, y0, , y1]) => [y0, y1] as const)
            .sort((a, b) => a[0] - b[0]);
        let reached = 0;
        for (const [y0, y1] of spans) {
            if (y0 > reached) break;
            reached = Math.max(reached, y1);
        }
        if (reached < height) return false;
    }
    return true;
}

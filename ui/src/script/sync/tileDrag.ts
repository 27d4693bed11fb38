// Moving picture tiles by hand: a press becomes a drag once the pointer has moved 6 px, the tile lands in the gap
// the pointer is over in the grid of tiles, and the list scrolls while the pointer is near its top or bottom edge.

export const DRAG_START_PX = 6;
/** How far the list scrolls each step while the pointer is near an edge. */
export const EDGE_SCROLL_PX = 14;
/** How near an edge the pointer has to be for the list to scroll. */
export const EDGE_ZONE_PX = 40;

export interface Point {
    x: number;
    y: number;
}

export interface Box {
    left: number;
    top: number;
    right: number;
    bottom: number;
}

/** Whether a press held from `from` has moved far enough to be a drag. */
export function dragBegins(from: Point, at: Point): boolean {
    return Math.hypot(at.x - from.x, at.y - from.y) >= DRAG_START_PX;
}

/** The list with the item at `from` moved to position `to` (clamped); the same list when nothing moves. */
export function moveItem<T>(items: readonly T[], from: number, to: number): readonly T[] {
    const target = Math.max(0, Math.min(items.length - 1, Math.round(to)));
    if (!Number.isFinite(to) || from < 0 || from >= items.length || target === from) return items;
    const next = [...items];
    const [moved] = next.splice(from, 1);
    next.splice(target, 0, moved!);
    return next;
}

/**
 * The gap (0 … n) a tile dropped at `at` goes into, from the tiles' boxes in list order, laid out in rows filled
 * left to right: the row under the pointer (else the nearest one), before the first tile of that row whose middle
 * is right of the pointer, else after the row's last tile. In a single column the tiles' heights decide.
 */
export function dropSlot(at: Point, tiles: readonly Box[]): number {
    if (tiles.length === 0) return 0;
    const rows: { top: number; bottom: number; from: number; to: number }[] = [];
    tiles.forEach((b, i) => {
        const row = rows[rows.length - 1];
        if (row && i > 0 && b.left > tiles[i - 1]!.left && b.top < row.bottom) {
            row.to = i + 1;
            row.top = Math.min(row.top, b.top);
            row.bottom = Math.max(row.bottom, b.bottom);
        } else rows.push({ top: b.top, bottom: b.bottom, from: i, to: i + 1 });
    });
    if (rows.length === tiles.length) {
        const below = tiles.findIndex((b) => at.y < (b.top + b.bottom) / 2);
        return below < 0 ? tiles.length : below;
    }
    const distance = (r: (typeof rows)[number]) =>
        at.y < r.top ? r.top - at.y : at.y > r.bottom ? at.y - r.bottom : 0;
    let row = rows[0]!;
    for (const r of rows) if (distance(r) < distance(row)) row = r;
    for (let i = row.from; i < row.to; i++) {
        const b = tiles[i]!;
        if (at.x < (b.left + b.right) / 2) return i;
    }
    return row.to;
}

/** Where the dragged tile at `from` ends up in the list when dropped into gap `slot`. */
export function slotPosition(from: number, slot: number): number {
    return slot > from ? slot - 1 : slot;
}

/** How far the list scrolls for a pointer at height `y` over the list's visible box: up, down or not at all. */
export function edgeScroll(y: number, box: Pick<Box, "top" | "bottom">): number {
    if (y < box.top + EDGE_ZONE_PX) return -EDGE_SCROLL_PX;
    if (y > box.bottom - EDGE_ZONE_PX) return EDGE_SCROLL_PX;
    return 0;
}

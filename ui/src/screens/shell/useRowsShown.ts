// A long list shown in slices: its first rows at once, so that the screen paints without waiting for the whole list,
// then more after each painted frame until every row is in. Another list (a new key) starts again from its first rows.

import { useEffect, useState } from "react";

export const FIRST_ROWS = 40;
export const ROWS_PER_FRAME = 100;

/** How many of the list's `total` rows to show now. */
export function useRowsShown(total: number, listKey: string): number {
    const [grown, setGrown] = useState({ key: listKey, limit: FIRST_ROWS });
    const limit = grown.key === listKey ? grown.limit : FIRST_ROWS;
    useEffect(() => {
        if (limit >= total) return;
        let timer: ReturnType<typeof setTimeout> | undefined;
        // The next slice goes in once the frame with this one has been painted.
        const frame = requestAnimationFrame(() => {
            timer = setTimeout(() => setGrown({ key: listKey, limit: limit + ROWS_PER_FRAME }), 0);
        });
        return () => {
            cancelAnimationFrame(frame);
            if (timer !== undefined) clearTimeout(timer);
        };
    }, [limit, total, listKey]);
    return Math.min(total, limit);
}

// The shots being worked on, shared by every view: each view that shows a shot in this set marks it "Working…".
// A key is the scene id and the shot id joined by a slash.

import type { SliceContext } from "./context";

export interface VisualsSlice {
    busyShots: ReadonlySet<string>;
    /** Marks a shot busy; answers false when it already was (the second action does not start). */
    markShotBusy(key: string): boolean;
    clearShotBusy(key: string): void;
}

export function createVisualsSlice({ set, get }: SliceContext): VisualsSlice {
    return {
        busyShots: new Set(),
        markShotBusy: (key) => {
            if (get().busyShots.has(key)) return false;
            set({ busyShots: new Set([...get().busyShots, key]) });
            return true;
        },
        clearShotBusy: (key) => {
            if (!get().busyShots.has(key)) return;
            const next = new Set(get().busyShots);
            next.delete(key);
            set({ busyShots: next });
        },
    };
}

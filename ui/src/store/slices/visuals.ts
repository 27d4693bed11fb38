// The shots being worked on, shared by every view: each view that shows a shot in this set marks it "Working…".
// A key is the scene id and the shot id joined by a slash. Beside them, the questions put to the language model from
// one place on a screen, by the place's key, so that a view drawn again shows where its question stands.

import type { SliceContext } from "./context";

/** A question to the language model from one place: running (with the wait before its next try), or what it came to. */
export interface ModelAsk {
    asking: boolean;
    /** While it runs: the wait the model's client sits through before its next try. */
    waiting?: string;
    /** Once it ended: what it came to, shown where it was asked. */
    report?: string;
    /** The report says why it failed. */
    failed?: boolean;
}

export interface VisualsSlice {
    busyShots: ReadonlySet<string>;
    /** Marks a shot busy; answers false when it already was (the second action does not start). */
    markShotBusy(key: string): boolean;
    clearShotBusy(key: string): void;
    modelAsks: Readonly<Record<string, ModelAsk>>;
    /** Sets or (with none) forgets the question asked from a place. */
    setModelAsk(key: string, ask: ModelAsk | undefined): void;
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
        modelAsks: {},
        setModelAsk: (key, ask) => {
            const next = { ...get().modelAsks };
            if (ask) next[key] = ask;
            else delete next[key];
            set({ modelAsks: next });
        },
    };
}

// Reports when the page's thread was blocked: a one-second tick that notices
// when it came more than two seconds late while the page stayed visible. A
// page that was hidden in between (timers are throttled then) reports nothing.

export interface StallDeps {
    now(): number;
    visible(): boolean;
    /** Calls back whenever the page is hidden or shown; answers the unsubscribe. */
    onVisibilityChange(fn: () => void): () => void;
    every(fn: () => void, ms: number): unknown;
    stop(handle: unknown): void;
    report(message: string): void;
    view(): string;
}

const TICK_MS = 1000;
const STALL_MS = 2000;

export function startStallCheck(deps: StallDeps): () => void {
    let last = deps.now();
    let wasVisible = deps.visible();
    let hiddenMeanwhile = false;
    const unsubscribe = deps.onVisibilityChange(() => {
        if (!deps.visible()) hiddenMeanwhile = true;
    });
    const handle = deps.every(() => {
        const now = deps.now();
        const visible = deps.visible();
        const extra = now - last - TICK_MS;
        if (extra > STALL_MS && visible && wasVisible && !hiddenMeanwhile) {
            deps.report(`ui stalled for ${(extra / 1000).toFixed(1)}s (on ${deps.view()})`);
        }
        last = now;
        wasVisible = visible;
        hiddenMeanwhile = false;
    }, TICK_MS);
    return () => {
        deps.stop(handle);
        unsubscribe();
    };
}

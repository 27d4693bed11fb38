// A question put to the language model from one place on a screen (the opening hook's "Suggest another", one scene's
// "Plan this scene again"): while it runs, the wait its client sits through before the next try; once it ends, what
// it came to. Its state is kept in the store under the place's key, so that a view drawn again (a scene card
// scrolled back into view) shows where the question stands. "Stop" leaves the question without an answer: the work
// is told through `live` that its answer is no longer wanted, and what it answers later is dropped.

import { events, serviceWaitLine } from "../bridge/api";
import type { ModelAsk } from "../store/slices/visuals";
import { appStore } from "../store/instance";

/** The number of the latest question from each place; an older one's answer is no longer wanted. */
const latest = new Map<string, number>();

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/**
 * Asks from the place `key`: `work` answers the report to show there (none: nothing to say) and throws on failure,
 * whose sentence `failed` words.
 */
export async function askModel(
    key: string,
    work: (live: () => boolean) => Promise<string | undefined>,
    failed: (error: string) => string,
): Promise<void> {
    const mine = (latest.get(key) ?? 0) + 1;
    latest.set(key, mine);
    const live = () => latest.get(key) === mine;
    const show = (ask: ModelAsk | undefined) => {
        if (live()) appStore.getState().setModelAsk(key, ask);
    };
    show({ asking: true });
    const off = events.serviceWaiting((w) => show({ asking: true, waiting: serviceWaitLine(w) }));
    try {
        const report = await work(live);
        show(report ? { asking: false, report } : undefined);
    } catch (e) {
        show({ asking: false, report: failed(errorText(e)), failed: true });
    } finally {
        off();
    }
}

/** Stops the question asked from `key`: its answer is dropped and `report` is shown instead. */
export function stopAsk(key: string, report: string): void {
    latest.set(key, (latest.get(key) ?? 0) + 1);
    appStore.getState().setModelAsk(key, { asking: false, report });
}

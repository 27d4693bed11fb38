// Running tasks with a limit on how many run at once: a pool of workers over a list, and a limiter that queues
// calls in their order of arrival.

/** Runs the task for every item with at most `limit` at once; each item is reported with its error or nothing. */
export async function runPool<T>(
    items: readonly T[],
    limit: number,
    task: (item: T, index: number) => Promise<void>,
    onEach?: (item: T, error: unknown, index: number) => void,
): Promise<void> {
    let next = 0;
    const worker = async () => {
        while (next < items.length) {
            const i = next++;
            let error: unknown;
            try {
                await task(items[i]!, i);
            } catch (e) {
                error = e ?? new Error("failed");
            }
            onEach?.(items[i]!, error, i);
        }
    };
    await Promise.all(Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, worker));
}

export type Limiter = <R>(fn: () => Promise<R>) => Promise<R>;

/** Wraps calls so that at most `limit` run at once; later calls wait in arrival order. */
export function limiter(limit: number): Limiter {
    let running = 0;
    const waiting: (() => void)[] = [];
    // A finished call hands its place straight to the next waiting one, so no newcomer can slip in between.
    const release = () => {
        const wake = waiting.shift();
        if (wake) wake();
        else running--;
    };
    return async <R>(fn: () => Promise<R>): Promise<R> => {
        if (running >= limit) await new Promise<void>((resolve) => waiting.push(resolve));
        else running++;
        try {
            return await fn();
        } finally {
            release();
        }
    };
}

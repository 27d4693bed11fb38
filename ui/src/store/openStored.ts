// Opening a stored project in a worker of its own. The page's engine hands back the memory of a large parse only at
// its next full collection, which a page that goes on with small projects may not reach for the rest of the session:
// a damaged or huge document (a million chart points) parsed on the page would keep hundreds of MiB after the
// project is left. A worker's memory goes with it, so the page holds only what the project keeps.
import type { Opened } from "../project/migrate";
import { openBytes, openedOf, type OpenAnswer } from "../project/openBytes";

/** What the page needs of a worker. */
export interface OpenWorker {
    postMessage(msg: { bytes: ArrayBuffer; id: string }, transfer: Transferable[]): void;
    terminate(): void;
    onmessage: ((e: MessageEvent<OpenAnswer>) => void) | null;
    onerror: ((e: Event) => void) | null;
    onmessageerror?: ((e: MessageEvent) => void) | null;
}

/** The module worker built with the interface. */
function moduleWorker(): OpenWorker | undefined {
    if (typeof Worker === "undefined") return undefined;
    return new Worker(new URL("../project/openWorker.ts", import.meta.url), { type: "module" }) as OpenWorker;
}

/** The answer of one worker to the bytes it is handed; none when it could not run. */
function askWorker(worker: OpenWorker, bytes: ArrayBuffer, id: string): Promise<OpenAnswer | undefined> {
    return new Promise<OpenAnswer | undefined>((resolve) => {
        worker.onmessage = (e) => resolve(e.data);
        worker.onerror = () => resolve(undefined);
        worker.onmessageerror = () => resolve(undefined);
        // Handed over, not copied: the page keeps no copy of the stored text.
        worker.postMessage({ bytes, id }, [bytes]);
    }).finally(() => worker.terminate());
}

/**
 * Loads a stored project's bytes and opens them in a worker made for this one opening. Where no worker can be made
 * (outside a browser), or the worker fails to run, the bytes are opened on the page.
 */
export async function openStored(
    load: () => Promise<ArrayBuffer>,
    id: string,
    makeWorker: () => OpenWorker | undefined = moduleWorker,
): Promise<Opened> {
    const bytes = await load();
    let worker: OpenWorker | undefined;
    try {
        worker = makeWorker();
    } catch {
        worker = undefined;
    }
    if (!worker) return openedOf(openBytes(bytes, id));
    const answer = await askWorker(worker, bytes, id);
    if (answer) return openedOf(answer);
    // The bytes went with the worker: they are loaded again and opened here.
    return openedOf(openBytes(await load(), id));
}

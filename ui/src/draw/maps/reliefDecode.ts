// Decoding the relief pictures into pixels the processor holds. A decoded picture may be kept by the
// graphics pipeline, and every draw of it onto a frame's canvas (kept by the processor) then reads it
// back; pixels copied once into a processor canvas are drawn directly, the same values as the picture.
// The decoding runs on a few workers, several pictures at a time, while the page goes on; where no
// worker can run, on the page.
import { context2d } from "../canvas";

/** A relief picture's pixels; undefined when the file cannot be had. */
export async function decodeReliefPixels(name: string): Promise<ImageData | undefined> {
    const answer = await fetch(`/relief/${name}.webp`);
    if (!answer.ok) return undefined;
    const bitmap = await createImageBitmap(await answer.blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const ctx = context2d(canvas);
    ctx.drawImage(bitmap, 0, 0);
    bitmap.close();
    return ctx.getImageData(0, 0, canvas.width, canvas.height);
}

/** What a decoding worker is asked, and what it answers. */
export interface DecodeAsk {
    id: number;
    name: string;
}
export interface DecodeAnswer {
    id: number;
    /** The pixels, or undefined for a picture that cannot be had. */
    pixels?: ImageData;
    /** Set when the worker could not decode at all: the page decodes instead. */
    error?: string;
}

/** The side of a worker the decoder talks to. */
export interface DecodePort {
    postMessage(message: DecodeAsk): void;
    onmessage: ((event: MessageEvent<DecodeAnswer>) => void) | null;
    onerror: ((event: Event) => void) | null;
    terminate(): void;
}

export interface ReliefDecoderDeps {
    /** Starts a worker; undefined or a throw where none can run. */
    spawn: () => DecodePort | undefined;
    /** Most workers at a time. */
    size: number;
    /** Decodes on the page. */
    decodeHere: (name: string) => Promise<ImageData | undefined>;
    /** Ms after the last answer until the workers end. */
    idleMs: number;
}

interface Waiting {
    name: string;
    resolve: (pixels: ImageData | undefined) => void;
}

/**
 * Decodes pictures on up to `size` workers, the next picture to the worker with the fewest in hand.
 * Once a worker fails, or answers with an error, every worker is ended and what they had in hand, and
 * every picture after, is decoded on the page (workers here will not decode the next one either); so
 * is every picture when no worker starts at all.
 */
export function createReliefDecoder(deps: ReliefDecoderDeps) {
    const workers: { port: DecodePort; waiting: Map<number, Waiting> }[] = [];
    let nextId = 1;
    let workersFail = false;
    let broken = false;
    let idleTimer: ReturnType<typeof setTimeout> | undefined;

    const here = (w: Waiting) => deps.decodeHere(w.name).then(w.resolve, () => w.resolve(undefined));

    /** Ends every worker and decodes what they had in hand on the page, as every picture from now on. */
    function fail(): void {
        broken = true;
        for (const worker of workers.splice(0)) {
            worker.port.terminate();
            const left = [...worker.waiting.values()];
            worker.waiting.clear();
            for (const w of left) void here(w);
        }
    }

    function settle(): void {
        if (idleTimer !== undefined) clearTimeout(idleTimer);
        idleTimer = undefined;
        if (workers.some((w) => w.waiting.size > 0)) return;
        idleTimer = setTimeout(() => {
            idleTimer = undefined;
            if (workers.some((w) => w.waiting.size > 0)) return;
            for (const w of workers.splice(0)) w.port.terminate();
        }, deps.idleMs);
    }

    function spawn(): (typeof workers)[number] | undefined {
        let port: DecodePort | undefined;
        try {
            port = deps.spawn();
        } catch {
            port = undefined;
        }
        if (!port) {
            workersFail = true;
            return undefined;
        }
        const worker = { port, waiting: new Map<number, Waiting>() };
        port.onmessage = ({ data }) => {
            const w = worker.waiting.get(data.id);
            if (!w) return;
            worker.waiting.delete(data.id);
            if (data.error !== undefined) {
                void here(w);
                fail();
            } else w.resolve(data.pixels);
            settle();
        };
        port.onerror = () => {
            fail();
            settle();
        };
        workers.push(worker);
        return worker;
    }

    /** The pixels of a relief picture; undefined when it cannot be had. */
    function decode(name: string): Promise<ImageData | undefined> {
        if (idleTimer !== undefined) clearTimeout(idleTimer);
        idleTimer = undefined;
        return new Promise((resolve) => {
            const waiting: Waiting = { name, resolve };
            if (broken) {
                void here(waiting);
                return;
            }
            const least = workers.reduce<(typeof workers)[number] | undefined>(
                (best, w) => (!best || w.waiting.size < best.waiting.size ? w : best),
                undefined,
            );
            const worker =
                least && (least.waiting.size === 0 || workers.length >= deps.size || workersFail)
                    ? least
                    : (spawn() ?? least);
            if (!worker) {
                void here(waiting);
                return;
            }
            const id = nextId++;
            worker.waiting.set(id, waiting);
            worker.port.postMessage({ id, name });
        });
    }

    return { decode };
}

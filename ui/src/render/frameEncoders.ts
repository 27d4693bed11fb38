// Encoding drawn frames on a few workers, so the page draws the next frames while earlier ones are
// encoded. The workers are tried once with a one-pixel frame; where they cannot encode (no module
// workers, no canvas in workers) every frame is encoded on the page instead. Idle workers end after
// a while to give back their memory.

export interface EncodeJob {
    /**
     * The frame's pixels, handed over to the encoder. Pixels read from the canvas are a copy taken
     * at once; a bitmap taken from a canvas may share memory the canvas later draws into.
     */
    picture: ImageData;
    type: "image/png" | "image/jpeg";
    quality?: number;
}

/** The side of a worker the pool talks to. */
export interface EncoderPort {
    postMessage(message: unknown, transfer: Transferable[]): void;
    onmessage: ((event: MessageEvent) => void) | null;
    onerror: ((event: ErrorEvent) => void) | null;
    terminate(): void;
}

export interface EncoderPoolDeps {
    /** Starts a worker; throws where workers cannot start. */
    spawn: () => EncoderPort;
    /** Most workers at a time. */
    size: number;
    /** A tiny frame to try a worker with. */
    probe: () => EncodeJob;
    /** Encodes a frame on the page's thread. */
    encodeHere: (job: EncodeJob) => Promise<ArrayBuffer>;
    /** Ms after the last frame until idle workers end. */
    idleMs: number;
}

interface Task {
    job: EncodeJob;
    resolve: (bytes: ArrayBuffer) => void;
    reject: (error: unknown) => void;
}

/** A one-pixel PNG job to try a worker with. */
export function onePixelFrame(): EncodeJob {
    return { picture: new ImageData(1, 1), type: "image/png" };
}

export function createEncoderPool(deps: EncoderPoolDeps) {
    const idle: EncoderPort[] = [];
    let busy = 0;
    const queue: Task[] = [];
    // undefined until the first worker has answered its probe.
    let usable: Promise<boolean> | undefined;
    let idleTimer: ReturnType<typeof setTimeout> | undefined;

    /** Sends one job to a port and settles with its answer; a crashed port is ended. */
    function send(port: EncoderPort, job: EncodeJob): Promise<ArrayBuffer> {
        return new Promise((resolve, reject) => {
            port.onmessage = (event) => {
                const reply = event.data as { bytes?: ArrayBuffer; error?: string };
                if (reply.bytes) resolve(reply.bytes);
                else reject(new Error(reply.error ?? "the frame encoder answered nothing"));
            };
            port.onerror = (event) => {
                port.terminate();
                reject(new Error(`the frame encoder stopped: ${event.message || "unknown error"}`));
            };
            port.postMessage(job, [job.picture.data.buffer]);
        });
    }

    function tryWorkers(): Promise<boolean> {
        let port: EncoderPort;
        let probe: EncodeJob;
        try {
            probe = deps.probe();
            port = deps.spawn();
        } catch {
            return Promise.resolve(false);
        }
        return send(port, probe).then(
            () => {
                idle.push(port);
                return true;
            },
            () => {
                port.terminate();
                return false;
            },
        );
    }

    function endIdleWorkers(): void {
        idleTimer = undefined;
        if (busy > 0 || queue.length > 0) return;
        for (const port of idle.splice(0)) port.terminate();
        usable = undefined;
    }

    function pump(): void {
        while (queue.length > 0 && (idle.length > 0 || busy + idle.length < deps.size)) {
            let port = idle.pop();
            if (!port) {
                try {
                    port = deps.spawn();
                } catch (error) {
                    if (busy + idle.length === 0) queue.splice(0).forEach((task) => task.reject(error));
                    return;
                }
            }
            const task = queue.shift()!;
            const worker = port;
            busy++;
            send(worker, task.job).then(
                (bytes) => {
                    busy--;
                    idle.push(worker);
                    task.resolve(bytes);
                    pump();
                },
                (error: unknown) => {
                    busy--;
                    worker.terminate();
                    task.reject(error);
                    pump();
                },
            );
        }
        if (busy === 0 && queue.length === 0) {
            if (idleTimer !== undefined) clearTimeout(idleTimer);
            idleTimer = setTimeout(endIdleWorkers, deps.idleMs);
        }
    }

    /** Encodes a frame on a worker when workers work here, else on the page. */
    async function encode(job: EncodeJob): Promise<ArrayBuffer> {
        if (idleTimer !== undefined) {
            clearTimeout(idleTimer);
            idleTimer = undefined;
        }
        usable ??= tryWorkers();
        if (!(await usable)) return deps.encodeHere(job);
        return new Promise((resolve, reject) => {
            queue.push({ job, resolve, reject });
            pump();
        });
    }

    return { encode };
}

// The page's side of the stroke analysis: requests go to one module worker, matched to answers by
// id; when the worker cannot be made or fails, the analysis runs on the page instead. Results are
// cached by a key the caller gives (12 at most, the least recently used dropped first).
import { analyse } from "./analyse";
import type { WorkerAnswer, WorkerAsk } from "./protocol";
import type { StrokeAnalysis, StrokeRequest } from "./types";

/** What the page needs of a worker. */
export interface WorkerLike {
    postMessage(msg: WorkerAsk): void;
    terminate(): void;
    onmessage: ((e: MessageEvent<WorkerAnswer>) => void) | null;
    onerror: ((e: Event) => void) | null;
    onmessageerror?: ((e: MessageEvent) => void) | null;
}

export const WORKER_FAILED = "worker failed";
const CACHE_SIZE = 12;

/** The module worker built with the interface (an asset of its own). */
function moduleWorker(): WorkerLike | undefined {
    if (typeof Worker === "undefined") return undefined;
    return new Worker(new URL("./worker.ts", import.meta.url), { type: "module" }) as unknown as WorkerLike;
}

export class StrokeAnalyser {
    private worker: WorkerLike | undefined;
    /** Set once the worker is made or known to be unavailable. */
    private workerTried = false;
    private nextId = 1;
    private readonly waiting = new Map<number, { resolve: (r: StrokeAnalysis) => void; reject: (e: Error) => void }>();
    private readonly cache = new Map<string, Promise<StrokeAnalysis>>();

    constructor(private readonly makeWorker: () => WorkerLike | undefined = moduleWorker) {}

    /** The cached analysis for the key, or a new one of the request `make` gives. */
    analyseStrokes(key: string, make: () => StrokeRequest | Promise<StrokeRequest>): Promise<StrokeAnalysis> {
        const hit = this.cache.get(key);
        if (hit) {
            this.cache.delete(key);
            this.cache.set(key, hit);
            return hit;
        }
        const job = Promise.resolve()
            .then(make)
            .then((req) => this.run(req));
        this.cache.set(key, job);
        while (this.cache.size > CACHE_SIZE) this.cache.delete(this.cache.keys().next().value!);
        job.catch(() => {
            if (this.cache.get(key) === job) this.cache.delete(key);
        });
        return job;
    }

    /** The keys held, oldest first. */
    cachedKeys(): string[] {
        return [...this.cache.keys()];
    }

    /** Whether requests still go to a worker. */
    usesWorker(): boolean {
        return !!this.worker;
    }

    private async run(req: StrokeRequest): Promise<StrokeAnalysis> {
        const worker = this.ensureWorker();
        if (!worker) return analyse(req);
        try {
            return await this.ask(worker, req);
        } catch (err) {
            if (err instanceof Error && err.message === WORKER_FAILED) return analyse(req);
            throw err;
        }
    }

    private ensureWorker(): WorkerLike | undefined {
        if (this.workerTried) return this.worker;
        this.workerTried = true;
        try {
            const worker = this.makeWorker();
            if (!worker) return undefined;
            worker.onmessage = (e) => this.settle(e.data);
            worker.onerror = () => this.fail();
            worker.onmessageerror = () => this.fail();
            this.worker = worker;
        } catch {
            this.worker = undefined;
        }
        return this.worker;
    }

    private ask(worker: WorkerLike, req: StrokeRequest): Promise<StrokeAnalysis> {
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            this.waiting.set(id, { resolve, reject });
            // The request's pixels are copied, not transferred: the page still has them if the worker fails.
            worker.postMessage({ id, req });
        });
    }

    private settle(msg: WorkerAnswer): void {
        const wait = this.waiting.get(msg.id);
        if (!wait) return;
        this.waiting.delete(msg.id);
        if ("data" in msg) wait.resolve(msg.data);
        else wait.reject(new Error(msg.error || "The drawing could not be prepared."));
    }

    /** The worker broke: it is ended and never used again; everything waiting on it is answered on the page. */
    private fail(): void {
        this.worker?.terminate();
        this.worker = undefined;
        const waiting = [...this.waiting.values()];
        this.waiting.clear();
        for (const wait of waiting) wait.reject(new Error(WORKER_FAILED));
    }
}

const shared = new StrokeAnalyser();

/** The cached or new analysis, shared by every board of the page. */
export const analyseStrokes = (key: string, make: () => StrokeRequest | Promise<StrokeRequest>) =>
    shared.analyseStrokes(key, make);

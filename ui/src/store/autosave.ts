// Autosave of the open project: a short debounce after each edit with a cap after the first unsaved edit, saves that
// never overlap, retries with back-off after a failure, and a flush used when a project is closed, switched or
// deleted and when the window closes.

import type { Project } from "../project/document";

export const DEBOUNCE_MS = 1200;
export const CAP_MS = 5000;
export const RETRY_FIRST_MS = 2000;
export const RETRY_MAX_MS = 60000;
export const CLOSE_WAIT_MS = 4000;

/** What a save did: written, or skipped because saving is not allowed now (wizard, blank new project, ...). */
export type SaveOutcome = "saved" | "skipped";

/** The project as compared for changes: without `updatedAt` and without the recording's word timings. */
export function fingerprint(p: Project): string {
    const { updatedAt: _updated, voiceover, ...rest } = p;
    void _updated;
    const copy: Record<string, unknown> = { ...rest };
    if (voiceover) {
        const { words: _words, ...vo } = voiceover;
        void _words;
        copy.voiceover = vo;
    }
    return JSON.stringify(copy);
}

export interface AutosaveHost {
    /** The open project, read when a save starts so that it saves the newest edits. */
    current(): Project | undefined;
    /** Writes one document; resolves with what it did, rejects with the failure. */
    save(doc: Project): Promise<SaveOutcome>;
    /** Fingerprint of the last written (or opened) state of a project, if any. */
    savedFingerprint(id: string): string | undefined;
    logError(line: string): void;
    /** Reports consecutive failures (0 after a success) so that the interface can show them. */
    reportFailures(count: number, message: string | null): void;
    now(): number;
    setTimer(fn: () => void, ms: number): unknown;
    clearTimer(handle: unknown): void;
}

export class Autosave {
    private timer: unknown = null;
    private retryTimer: unknown = null;
    private firstChangeAt: number | null = null;
    private running: Promise<void> | null = null;
    /** Saves asked for while one runs, one per project, each with the newest copy known. */
    private queued = new Map<string, Project>();
    private failures = 0;
    /** The newest copy of each project whose last save failed, retried until it is written. */
    private readonly failed = new Map<string, Project>();
    private readonly dropped = new Set<string>();

    constructor(private readonly host: AutosaveHost) {}

    /** Called on every store change in which the project object changed. */
    noteChange(): void {
        if (!this.host.current()) return;
        const now = this.host.now();
        if (this.firstChangeAt === null) this.firstChangeAt = now;
        const delay = Math.max(0, Math.min(DEBOUNCE_MS, CAP_MS - (now - this.firstChangeAt)));
        if (this.timer !== null) this.host.clearTimer(this.timer);
        this.timer = this.host.setTimer(() => {
            this.timer = null;
            this.firstChangeAt = null;
            void this.request();
        }, delay);
    }

    /** Whether a change of the open project is waiting for the timer. */
    get pending(): boolean {
        return this.timer !== null;
    }

    /** Asks for a save of a project (the open one by default); resolves when it and any save before it ended. */
    request(doc: Project | undefined = this.host.current()): Promise<void> {
        if (doc && !this.dropped.has(doc.id)) this.queued.set(doc.id, doc);
        return this.kick();
    }

    private kick(): Promise<void> {
        if (this.running) return this.running.then(() => this.kick());
        if (this.queued.size === 0) return Promise.resolve();
        const run = this.drain().finally(() => {
            if (this.running === run) this.running = null;
        });
        this.running = run;
        return run.then(() => this.kick());
    }

    /** Cancels the timer and saves now; used before a project is closed or another one opened. */
    flush(doc: Project | undefined = this.host.current()): Promise<void> {
        if (this.timer !== null) this.host.clearTimer(this.timer);
        this.timer = null;
        this.firstChangeAt = null;
        return this.request(doc);
    }

    /** Stops every save of a project (it is being deleted) and waits for a save of it that is under way. */
    async drop(id: string): Promise<void> {
        this.dropped.add(id);
        this.queued.delete(id);
        this.failed.delete(id);
        if (this.host.current()?.id === id && this.timer !== null) {
            this.host.clearTimer(this.timer);
            this.timer = null;
            this.firstChangeAt = null;
        }
        await this.idle();
    }

    /**
     * Lets saves of a project run again after its deletion failed: the project stays, so its edits must not be
     * dropped. The open copy is saved at once when it differs from what is known to be on disk.
     */
    keep(id: string): Promise<void> {
        if (!this.dropped.delete(id)) return Promise.resolve();
        const open = this.host.current();
        return open && open.id === id ? this.request(open) : Promise.resolve();
    }

    /**
     * Runs a save asked for by a screen in turn with the autosave's, so that two writes of a project never overlap
     * (the older one could land last); a project being deleted is not written.
     */
    async exclusive(id: string, save: () => Promise<SaveOutcome>): Promise<SaveOutcome> {
        // Checked and taken in one step: a waiting autosave must not slip in between.
        while (this.running) await this.running;
        if (this.dropped.has(id)) return "skipped";
        const result = save();
        const run: Promise<void> = result
            .then(
                (outcome) => (outcome === "saved" ? this.onSuccess(id) : undefined),
                () => undefined,
            )
            .finally(() => {
                if (this.running === run) this.running = null;
            });
        this.running = run;
        return result;
    }

    /** Resolves once no save runs. */
    async idle(): Promise<void> {
        while (this.running) await this.running;
    }

    private async drain(): Promise<void> {
        while (this.queued.size > 0) {
            const [id, known] = this.queued.entries().next().value as [string, Project];
            this.queued.delete(id);
            if (this.dropped.has(id)) continue;
            const open = this.host.current();
            const doc = open && open.id === id ? open : known;
            if (fingerprint(doc) === this.host.savedFingerprint(id)) {
                if (this.failed.has(id)) this.onSuccess(id);
                continue;
            }
            try {
                await this.host.save(doc);
                this.onSuccess(id);
            } catch (e) {
                this.onFailure(doc, e);
            }
        }
    }

    private onSuccess(id: string): void {
        this.failed.delete(id);
        // Another project's failed save still waits for its retry: its timer and the failure notice stay.
        if (this.failed.size > 0) return;
        if (this.failures > 0) this.host.reportFailures(0, null);
        this.failures = 0;
        if (this.retryTimer !== null) {
            this.host.clearTimer(this.retryTimer);
            this.retryTimer = null;
        }
    }

    private onFailure(doc: Project, e: unknown): void {
        this.failed.set(doc.id, doc);
        const message = e instanceof Error ? e.message : String(e);
        this.host.logError(`autosave failed: ${message}`);
        this.failures++;
        this.host.reportFailures(this.failures, message);
        const wait = Math.min(RETRY_MAX_MS, RETRY_FIRST_MS * 2 ** (this.failures - 1));
        if (this.retryTimer !== null) this.host.clearTimer(this.retryTimer);
        this.retryTimer = this.host.setTimer(() => {
            this.retryTimer = null;
            const open = this.host.current();
            for (const [id, known] of this.failed) void this.request(open && open.id === id ? open : known);
        }, wait);
    }
}

/**
 * Holds the window's close until a flushing save ends or `CLOSE_WAIT_MS` pass. `watch` registers the handler with
 * the window framework; a failure to register is logged.
 */
export async function holdCloseForSave(
    watch: (onClose: () => Promise<void>) => Promise<unknown>,
    autosave: Pick<Autosave, "flush">,
    log: (line: string) => void,
    wait: (ms: number) => Promise<void> = (ms) => new Promise((r) => setTimeout(r, ms)),
): Promise<void> {
    try {
        await watch(() => Promise.race([autosave.flush().catch(() => undefined), wait(CLOSE_WAIT_MS)]));
    } catch (e) {
        log(`could not watch for the window closing: ${e instanceof Error ? e.message : String(e)}`);
    }
}

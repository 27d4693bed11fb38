// The full prompt under a shot's prompt editor: built 350 ms after the last edit, an older answer never shown over
// a newer one, and a failure shown as "Could not build the prompt: {error}".

export const PREVIEW_DELAY_MS = 350;
export const BUILDING = "Building the prompt…";

export interface PromptPreviewState {
    text?: string;
    error?: string;
    building: boolean;
}

export interface PreviewTimers {
    set(fn: () => void, ms: number): unknown;
    clear(handle: unknown): void;
}

export class PromptPreview {
    private handle: unknown;
    private asked = 0;

    constructor(
        private readonly build: (prompt: string) => Promise<string>,
        private readonly show: (state: PromptPreviewState) => void,
        private readonly timers: PreviewTimers,
    ) {}

    /** The prompt changed: the build waits until no edit came for the delay. */
    edited(prompt: string): void {
        this.stop();
        const asked = ++this.asked;
        this.handle = this.timers.set(() => {
            this.handle = undefined;
            this.show({ building: true });
            this.build(prompt).then(
                (text) => asked === this.asked && this.show({ text, building: false }),
                (e: unknown) =>
                    asked === this.asked &&
                    this.show({
                        error: `Could not build the prompt: ${e instanceof Error ? e.message : String(e)}`,
                        building: false,
                    }),
            );
        }, PREVIEW_DELAY_MS);
    }

    /** No more answers are shown (the editor closed). */
    stop(): void {
        if (this.handle !== undefined) this.timers.clear(this.handle);
        this.handle = undefined;
        this.asked++;
    }
}

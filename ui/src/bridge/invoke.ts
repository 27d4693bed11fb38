// The wrapper around every ordinary command call: a watch that reports slow
// commands and rate-limited logging of failures. The answer reaches the caller
// unchanged; a failure reaches it as the sentence the user reads
// (serviceSentences.ts), while the log keeps the native sentence. Logging never
// changes the outcome.

import { redact } from "./redact";
import { presentFailure } from "./serviceSentences";

export const ORDINARY_LIMIT_MS = 10_000;
export const LONG_LIMIT_MS = 600_000;
const FAILURE_REPEAT_MS = 10_000;
const FAILURE_MAX_CHARS = 2000;

const LONG_COMMANDS = [
    "llm_",
    "image_",
    "tts_",
    "whisper_",
    "zeri_clone_",
    "ai33_clone_",
    "ollama_",
    "stock_",
    "audio_",
    "sync_",
    "render_video",
    "graphic_finish",
    "capcut_export",
    "gpu_",
    "update_",
    "lumarro_image_check",
    "video_frame",
    "visual_thumb",
];

/** The time after which a still pending command is reported as slow. */
export function commandLimitMs(name: string): number {
    return LONG_COMMANDS.some((prefix) => name.startsWith(prefix)) ? LONG_LIMIT_MS : ORDINARY_LIMIT_MS;
}

export interface InvokeDeps {
    call(name: string, args: Record<string, unknown> | undefined): Promise<unknown>;
    logLine(level: "info" | "warn" | "error", message: string): void;
    logError(message: string): void;
    view(): string;
    now(): number;
    setTimer(fn: () => void, ms: number): unknown;
    clearTimer(handle: unknown): void;
}

export type Invoke = <T>(name: string, args?: Record<string, unknown>) => Promise<T>;

export function failureMessage(err: unknown): string {
    if (err instanceof Error) return err.message;
    return String(err);
}

/** The failure as the caller receives it: the same value unless its sentence reads differently for the user. */
function presented(err: unknown): unknown {
    const text = failureMessage(err);
    const shown = presentFailure(text);
    if (shown === text) return err;
    return err instanceof Error ? new Error(shown) : shown;
}

export function createInvoke(deps: InvokeDeps): Invoke {
    let lastFailure = { text: "", at: 0, set: false };

    const noteFailure = (name: string, err: unknown) => {
        const text = `command failed: ${name}: ${failureMessage(err)}`.slice(0, FAILURE_MAX_CHARS);
        const now = deps.now();
        if (lastFailure.set && lastFailure.text === text && now - lastFailure.at < FAILURE_REPEAT_MS) return;
        lastFailure = { text, at: now, set: true };
        deps.logLine("warn", redact(text));
    };

    return async function invoke<T>(name: string, args?: Record<string, unknown>): Promise<T> {
        const started = deps.now();
        const limit = commandLimitMs(name);
        let slow = false;
        const timer = deps.setTimer(() => {
            slow = true;
            deps.logError(`slow command: ${name} still pending after ${Math.round(limit / 1000)}s (on ${deps.view()})`);
        }, limit);
        const settle = () => {
            deps.clearTimer(timer);
            if (slow)
                deps.logError(`slow command: ${name} finished after ${((deps.now() - started) / 1000).toFixed(1)}s`);
        };
        try {
            const value = (await deps.call(name, args)) as T;
            settle();
            return value;
        } catch (err) {
            settle();
            noteFailure(name, err);
            throw presented(err);
        }
    };
}

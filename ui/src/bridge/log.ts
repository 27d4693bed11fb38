// The interface's log lines to the native log: never awaited, failures
// ignored, nothing sent outside the application window, secrets redacted.

import { callNative, inWindow } from "./native";
import { redact } from "./redact";

type ViewLabel = () => string;
let viewLabel: ViewLabel = () => "?";

/** Registers the function that names the current view in log lines. */
export function setViewLabel(fn: ViewLabel): void {
    viewLabel = fn;
}

export function currentView(): string {
    try {
        return viewLabel();
    } catch {
        return "?";
    }
}

export function logLine(level: "info" | "warn" | "error", message: string): void {
    if (!inWindow()) return;
    callNative("log_frontend", { level, message: redact(message) }).catch(() => {});
}

export function logError(message: string): void {
    if (!inWindow()) return;
    callNative("log_frontend_error", { message: redact(message) }).catch(() => {});
}

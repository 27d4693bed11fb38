// The sentences a user reads about the outside services: a failed command's sentence said the way the user sees
// the app, and the line shown while a service is waited for. The native side words its failures for the user;
// only what names the app's inner workings is said again here, so a key named as its store entry
// ("GROQ_API_KEY is not set — add it in Settings") becomes the service and the place in Settings where its key
// goes. Every other sentence is shown as the native side wrote it; the log keeps the original.

import { KEY_TABLE } from "../tables/serviceKeys";

const MISSING_KEY = /\b([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+) is not set — add it in Settings/gu;

/** The sentence a failed command shows. */
export function presentFailure(text: string): string {
    return text.replace(MISSING_KEY, (whole: string, key: string) => {
        const spec = KEY_TABLE.find((k) => k.key === key);
        if (!spec) return whole;
        return `${spec.label} has no ${spec.plain ? "address" : "key"} yet — add it in Settings → API keys, under ${spec.group}`;
    });
}

/** A wait before a service is tried again, as the native side reports it ("service://waiting"). */
export interface ServiceWait {
    service: string;
    /** The try that follows the wait, from 2. */
    try: number;
    seconds: number;
    /** "busy" (the service asked to wait) or "unreachable". */
    reason: string;
}

/** The line shown while a wait runs: what is waited for, and which try comes next. */
export function serviceWaitLine(w: ServiceWait): string {
    const secs = Math.max(1, Math.round(w.seconds));
    return w.reason === "unreachable"
        ? `${w.service} can't be reached — trying again in ${secs} s (try ${w.try} of 3)`
        : `${w.service} is busy — trying again in ${secs} s (try ${w.try})`;
}

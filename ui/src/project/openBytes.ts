// Opening a stored project from the bytes of its file: the text read, migrated and normalised, and the outcome as a
// plain answer that crosses from a worker to the page (a newer format as its two numbers, any other failure as its
// sentence), then made the page's result or error again.

import { NewerProjectError, openDocument, type Opened } from "./migrate";

export type OpenAnswer = { opened: Opened } | { newer: { found: number; supported: number } } | { error: string };

/** Opens a stored project's bytes (an empty answer is no project). */
export function openBytes(bytes: ArrayBuffer, id: string): OpenAnswer {
    try {
        const text = new TextDecoder().decode(bytes);
        return { opened: openDocument(text === "" ? null : JSON.parse(text), id) };
    } catch (e) {
        if (e instanceof NewerProjectError) return { newer: { found: e.found, supported: e.supported } };
        return { error: e instanceof Error ? e.message : String(e) };
    }
}

/** The opened project of an answer; throws what opening threw. */
export function openedOf(answer: OpenAnswer): Opened {
    if ("opened" in answer) return answer.opened;
    if ("newer" in answer) throw new NewerProjectError(answer.newer.found, answer.newer.supported);
    throw new Error(answer.error);
}

// The worker's side of the message protocol: {id, req} in, {id, data} or {id, error} out, the
// result's pixel buffers transferred rather than copied.
import { analyse, transferables } from "./analyse";
import type { StrokeAnalysis, StrokeRequest } from "./types";

export interface WorkerAsk {
    id: number;
    req: StrokeRequest;
}

export type WorkerAnswer = { id: number; data: StrokeAnalysis } | { id: number; error: string };

/** The answer to one message, with the buffers to transfer. */
export function answer(msg: WorkerAsk): { reply: WorkerAnswer; transfer: ArrayBuffer[] } {
    try {
        const data = analyse(msg.req);
        return { reply: { id: msg.id, data }, transfer: transferables(data) };
    } catch (err) {
        return { reply: { id: msg.id, error: err instanceof Error ? err.message : String(err) }, transfer: [] };
    }
}

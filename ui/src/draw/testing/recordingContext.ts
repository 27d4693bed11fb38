// A stand-in for a 2D canvas context in Node tests: it records every property set and method call
// in order, measures text with a given function, and hands out recording gradients.

export type Recorded = readonly [string, ...unknown[]];

export interface RecordingContext {
    ctx: CanvasRenderingContext2D;
    log: Recorded[];
}

export function recordingContext(
    measure: (text: string, font: string) => number = (text) => text.length * 10,
): RecordingContext {
    const log: Recorded[] = [];
    const state: Record<string, unknown> = { font: "10px sans-serif" };
    const gradient = (kind: string, args: unknown[]) => {
        log.push([kind, ...args]);
        return { addColorStop: (offset: number, colour: string) => log.push(["addColorStop", offset, colour]) };
    };
    const methods: Record<string, (...args: unknown[]) => unknown> = {
        measureText: (text) => ({ width: measure(String(text), String(state.font)) }),
        createLinearGradient: (...args) => gradient("createLinearGradient", args),
        createRadialGradient: (...args) => gradient("createRadialGradient", args),
    };
    const ctx = new Proxy(state, {
        get(target, key: string) {
            if (key in methods) return methods[key];
            if (key in target) return target[key];
            return (...args: unknown[]) => {
                log.push([key, ...args]);
            };
        },
        set(target, key: string, value) {
            target[key] = value;
            log.push([`${key}=`, value]);
            return true;
        },
    });
    return { ctx: ctx as unknown as CanvasRenderingContext2D, log };
}

/** A stand-in for OffscreenCanvas whose contexts record: for drawings that keep copies on canvases of their own. */
export class RecordingCanvas {
    constructor(
        public width: number,
        public height: number,
    ) {}

    getContext(): CanvasRenderingContext2D {
        return recordingContext().ctx;
    }
}

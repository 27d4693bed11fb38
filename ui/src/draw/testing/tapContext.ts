// A real canvas context that also records, in the recording context's form, every property set and
// method call made through it: the same probes then read drawings in Node and in a browser.
import type { Ctx2D } from "../canvas";
import type { Recorded } from "./recordingContext";

export function tapContext<C extends Ctx2D>(real: C): { ctx: C; log: Recorded[] } {
    const log: Recorded[] = [];
    const ctx = new Proxy(real, {
        get(target, key: string) {
            const value = Reflect.get(target, key, target) as unknown;
            if (typeof value !== "function") return value;
            return (...args: unknown[]) => {
                log.push([key, ...args]);
                return (value as (...a: unknown[]) => unknown).apply(target, args);
            };
        },
        set(target, key: string, value) {
            log.push([`${key}=`, value]);
            return Reflect.set(target, key, value, target);
        },
    });
    return { ctx, log };
}

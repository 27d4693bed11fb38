// The types of scripts/slowdown.mjs, for the interface's tests and configurations.

/** The machine's factor from its readings: the 1- and 5-minute load averages over `cores` cores, the stolen share. */
export function machineSlowdown(load1: number, load5: number, cores: number, stolen: number): number;

/** The factor now: at least 1, and never below LUMARRO_TEST_SLOWDOWN's. */
export function slowdown(): number;

/** A time limit of `ms` on a quiet machine, stretched by the factor now. */
export function patience(ms: number): number;

/** A hang guard that goes on following the machine while it runs (its limit only moves later). */
export function hangGuard(ms: number): {
    passed(): boolean;
    left(slice?: number): number;
    readonly limit: number;
};

// The drawing benchmark's quick mode (bench/drawing/run.sh --quick, passed on by vitest.drawbench.config.ts):
// one frame per case, only to show that each runs to the end: it never fails on speed, however busy the machine.
import { inject } from "vitest";

declare module "vitest" {
    export interface ProvidedContext {
        benchQuick: boolean;
    }
}

/** The number of frames to measure: `full`, or one in the quick mode. */
export const frameCount = (full: number): number => (inject("benchQuick") ? 1 : full);

// The drawing benchmark's quick mode (bench/drawing/run.sh --quick, passed on by vitest.drawbench.config.ts):
// a couple of frames per case, only to run to the end.
import { inject } from "vitest";

declare module "vitest" {
    export interface ProvidedContext {
        benchQuick: boolean;
    }
}

/** The number of frames to measure: `full`, or two in the quick mode. */
export const frameCount = (full: number): number => (inject("benchQuick") ? 2 : full);

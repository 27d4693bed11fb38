// Runs the interface's benchmarks under bench/ (bench/ui-split/run.sh), one at a time.
import { defineConfig } from "vitest/config";
import { slowdown } from "../scripts/slowdown.mjs";

// Time limits are only guards against a test that hangs, fixed when the run starts: twenty minutes, stretched by the
// factor of a machine already busy then (scripts/slowdown.mjs), leave room for any load that comes later.

export default defineConfig({
    root: "..",
    test: {
        environment: "node",
        include: [
            "bench/ui-*/**/*.bench.test.ts",
            "bench/cues/**/*.bench.test.ts",
            "bench/director/**/*.bench.test.ts",
        ],
        maxWorkers: 1,
        testTimeout: 1_200_000 * slowdown(),
        hookTimeout: 1_200_000 * slowdown(),
    },
});

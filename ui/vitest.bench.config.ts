// Runs the interface's benchmarks under bench/ (bench/ui-split/run.sh), one at a time.
import { defineConfig } from "vitest/config";

// Time limits are hang guards, stretched on a busy machine by LUMARRO_TEST_SLOWDOWN (scripts/slowdown.sh).
const slowdown = Math.max(1, Number(process.env.LUMARRO_TEST_SLOWDOWN) || 1);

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
        testTimeout: 120000 * slowdown,
        hookTimeout: 120000 * slowdown,
    },
});

// Runs the interface's benchmarks under bench/ (bench/ui-split/run.sh), one at a time.
import { defineConfig } from "vitest/config";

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
        testTimeout: 120000,
    },
});

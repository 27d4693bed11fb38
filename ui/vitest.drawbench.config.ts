// The drawing benchmark (bench/drawing/run.sh): the goldens' Chromium set-up, running bench/drawing/.
import { mergeConfig } from "vitest/config";
import browser from "./vitest.browser.config.ts";

// Time limits are hang guards, stretched on a busy machine by LUMARRO_TEST_SLOWDOWN (scripts/slowdown.sh).
const slowdown = Math.max(1, Number(process.env.LUMARRO_TEST_SLOWDOWN) || 1);

export default mergeConfig(browser, {
    server: { fs: { allow: [".."] } },
    test: {
        dir: "..",
        include: ["bench/drawing/**/*.bench.test.ts"],
        testTimeout: 600000 * slowdown,
        // One file at a time: a frame's cost is measured with the machine to itself, not beside another file's
        // drawing in a second browser page.
        fileParallelism: false,
        // The quick mode (BENCH_QUICK=1) measures a couple of frames per case.
        provide: { benchQuick: process.env.BENCH_QUICK === "1" },
    },
});

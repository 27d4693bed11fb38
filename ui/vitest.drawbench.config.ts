// The drawing benchmark (bench/drawing/run.sh): the goldens' Chromium set-up, running bench/drawing/.
import { mergeConfig } from "vitest/config";
import browser from "./vitest.browser.config.ts";
import { slowdown } from "../scripts/slowdown.mjs";

// Time limits are only guards against a benchmark that hangs, fixed when the run starts: half an hour, stretched by
// the factor of a machine already busy then (scripts/slowdown.mjs), leaves room for any load that comes later.

export default mergeConfig(browser, {
    server: { fs: { allow: [".."] } },
    test: {
        dir: "..",
        include: ["bench/drawing/**/*.bench.test.ts"],
        testTimeout: 1_800_000 * slowdown(),
        // One file at a time: a frame's cost is measured with the machine to itself, not beside another file's
        // drawing in a second browser page.
        fileParallelism: false,
        // The quick mode (BENCH_QUICK=1) measures a couple of frames per case.
        provide: { benchQuick: process.env.BENCH_QUICK === "1" },
    },
});

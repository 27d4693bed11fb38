// Vitest bench options shared by the interface's benchmarks under bench/: in the quick mode (BENCH_QUICK=1, as a
// run.sh's --quick sets) each measurement runs once, only to reach its end; otherwise Vitest's defaults apply.
import type { BenchOptions } from "vitest";

export const benchOptions: BenchOptions | undefined =
    process.env.BENCH_QUICK === "1" ? { time: 0, iterations: 1, warmupTime: 0, warmupIterations: 0 } : undefined;

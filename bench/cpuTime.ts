// Processor-time measuring for the interface's benchmarks: processor time rather than wall time, so that other
// work on the machine counts less.

export function median(times: readonly number[]): number {
  const s = [...times].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)]!;
}

/** Processor time of one call in milliseconds. */
export function cpuMs(fn: () => void): number {
  const t = process.cpuUsage();
  fn();
  const d = process.cpuUsage(t);
  return (d.user + d.system) / 1000;
}

/** Median processor time of `runs` calls in milliseconds, after one call to warm up. */
export function time(fn: () => void, runs = 9): number {
  fn();
  const out: number[] = [];
  for (let i = 0; i < runs; i++) out.push(cpuMs(fn));
  return median(out);
}

/** Set by a benchmark script's quick mode (BENCH_QUICK=1): it only has to run to its end, no figure is checked. */
export const quick = process.env.BENCH_QUICK === "1";

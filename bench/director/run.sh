#!/usr/bin/env bash
# The director over a two-hour script, 900 scenes, on one core:
# - its whole-video steps (director.bench.ts, Vitest's bench): planned shots turned into the project's shots,
#   repeated pictures found and stick-figure runs broken up, together against their 1.5 s target;
# - a whole automatic run against fakes of the native commands that answer at once (autoRun.bench.test.ts): the
#   run's wall time against 15 s, and its longest synchronous step against 100 ms.
# `--quick` runs each once on a small input and checks no target.
# Usage: bench/director/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
medians=$(vitest_medians director)
while IFS=$'\t' read -r _ name median; do
  bench_row "director steps, two-hour script: $name: wall time" "$median" ms target 1500
done <<<"$medians"

status=0
out=$(cd ui && taskset -c 0 npx vitest run --config vitest.bench.config.ts --reporter=verbose bench/director/ 2>&1) || status=$?
echo "$out" >&2
while IFS= read -r line; do
  if [[ $line =~ ^(whole automatic run|longest synchronous step):\ ([0-9.]+)\ ms\ \(target\ ([0-9.]+)\ ms\) ]]; then
    bench_row "director, two-hour script: ${BASH_REMATCH[1]}: wall time" "${BASH_REMATCH[2]}" ms target "${BASH_REMATCH[3]}"
  fi
done <<<"$out"
exit "$status"

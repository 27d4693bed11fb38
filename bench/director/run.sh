#!/usr/bin/env bash
# The director's whole-video steps over a two-hour script, 900 scenes and 3,600 shots (director.bench.ts,
# Vitest's bench on one core): planned shots turned into the project's shots, repeated pictures found and
# stick-figure runs broken up, together against their 1.5 s target. `--quick` runs once and checks no target.
# Usage: bench/director/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
medians=$(vitest_medians director)
while IFS=$'\t' read -r _ name median; do
  bench_row "director steps, two-hour script: $name: wall time" "$median" ms target 1500
done <<<"$medians"

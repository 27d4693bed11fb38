#!/usr/bin/env bash
# Narration readers, story marks, picture treatments and the host plan over a two-hour script, and each reader
# over a 200 KB paragraph without sentence marks (readers.bench.ts, Vitest's bench on one core): one row per
# measurement, its median wall time against its target (300 ms for the whole pass, 100 ms for a reader).
# `--quick` runs each once and checks no target.
# Usage: bench/readers/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
medians=$(vitest_medians readers)
while IFS=$'\t' read -r group name median; do
  target=100
  [ "$group" = "two-hour script" ] && target=300
  bench_row "readers, $group: $name: wall time" "$median" ms target "$target"
done <<<"$medians"

#!/usr/bin/env bash
# The scene director on a two-hour script (1,200 scenes) against a model that
# answers at once: wall time of each mode and peak memory (target: under 2 s
# and under 200 MB). `--quick` directs 12 scenes.
# Usage: bench/direct/run.sh [--quick] [scenes]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
[ -f build/build.ninja ] || bash scripts/build
cmake --build build --target direct_bench >/dev/null
scenes=${1:-1200}
[ "$BENCH_QUICK" = 1 ] && scenes=12
out=$(build/bench/direct/direct_bench "$scenes")
echo "$out"
slowest=$(sed -nE 's/^slowest mode ([0-9.]+) s.*/\1/p' <<<"$out")
bench_row "director, $scenes scenes: slowest mode" "$slowest" s "target" 2

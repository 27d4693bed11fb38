#!/usr/bin/env bash
# The map's world data in Node (maps.bench.ts, Vitest's bench on one core): building the world from the bundled
# country shapes and town list against its 400 ms target, and resolving 1,000 place names against 50 ms; one
# row each with its median wall time. `--quick` runs each once and checks no target.
# Usage: bench/maps/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
medians=$(vitest_medians maps)
while IFS=$'\t' read -r _ name median; do
  target=50
  [[ $name == build* ]] && target=400
  bench_row "maps, $name: wall time" "$median" ms target "$target"
done <<<"$medians"

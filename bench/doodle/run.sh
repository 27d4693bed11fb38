#!/usr/bin/env bash
# Doodle board planning over a two-hour script (doodle.bench.ts, Vitest's bench on one core): the rule
# plans, the director's answers turned into shots and the review of 300 boards; one row, its median wall
# time against its target of 500 ms. `--quick` plans 10 boards once and checks no target.
# Usage: bench/doodle/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
mkdir -p build/bench-logs
report=$PWD/build/bench-logs/doodle.json
rm -f "$report"
(cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } &&
  taskset -c 0 npx vitest bench --run --outputJson "$report" bench/doodle/)
node -e '
  const r = require(process.argv[1]);
  for (const f of r.files) for (const g of f.groups) for (const b of g.benchmarks)
    console.log([b.name, b.median.toFixed(1)].join("\t"));
' "$report" | while IFS=$'\t' read -r name median; do
  bench_row "doodle, $name: wall time" "$median" ms target 500
done

#!/usr/bin/env bash
# Narration readers, story marks, picture treatments and the host plan over a two-hour script, and each reader
# over a 200 KB paragraph without sentence marks (readers.bench.ts, Vitest's bench on one core): one row per
# measurement, its median wall time against its target (300 ms for the whole pass, 100 ms for a reader).
# `--quick` runs each once and checks no target.
# Usage: bench/readers/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
mkdir -p build/bench-logs
report=$PWD/build/bench-logs/readers.json
rm -f "$report"
(cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } &&
  taskset -c 0 npx vitest bench --run --outputJson "$report" bench/readers/)
# "group<TAB>name<TAB>median ms" for every measurement.
node -e '
  const r = require(process.argv[1]);
  for (const f of r.files) for (const g of f.groups) for (const b of g.benchmarks)
    console.log([g.fullName.split(" > ").pop(), b.name, b.median.toFixed(1)].join("\t"));
' "$report" | while IFS=$'\t' read -r group name median; do
  target=100
  [ "$group" = "two-hour script" ] && target=300
  bench_row "readers, $group: $name: wall time" "$median" ms target "$target"
done

#!/usr/bin/env bash
# SceneSync and screen text over two hours of audio (scenesync.bench.ts, Vitest's bench on one core): one row per
# measurement, its median wall time against its target (50 ms for the auto cuts, 500 ms for the guided scenes,
# 100 ms for the subtitles and for the screen strings). `--quick` runs each once and checks no target.
# Usage: bench/scenesync/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
mkdir -p build/bench-logs
report=$PWD/build/bench-logs/scenesync.json
rm -f "$report"
(cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } &&
  taskset -c 0 npx vitest bench --run --outputJson "$report" bench/scenesync/)
node -e '
  const r = require(process.argv[1]);
  for (const f of r.files) for (const g of f.groups) for (const b of g.benchmarks)
    console.log([b.name, b.median.toFixed(1)].join("\t"));
' "$report" | while IFS=$'\t' read -r name median; do
  case "$name" in
    auto*) target=50 ;;
    guided*) target=500 ;;
    *) target=100 ;;
  esac
  bench_row "scenesync: $name: wall time" "$median" ms target "$target"
done

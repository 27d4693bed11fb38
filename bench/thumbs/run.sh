#!/usr/bin/env bash
# Thumbnails of 200 library pictures of 12 MP, two at a time on two cores:
# reports pictures per second and peak memory (target: 20 per second or more,
# under 300 MB). `--quick` makes previews of four pictures.
# Usage: bench/thumbs/run.sh [--quick] [count]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
count=${1:-200}
data=build/bench-thumbs/data
if [ "$BENCH_QUICK" = 1 ]; then
  count=4
  data=build/bench-thumbs/quick
fi
[ -f build/build.ninja ] || bash scripts/build
cmake --build build --target thumbs_bench >/dev/null
bash bench/thumbs/make_pictures.sh "$data/projects/bench" "$count"
cores=$(nproc)
pin=()
if [ "$cores" -gt 2 ] && command -v taskset >/dev/null; then pin=(taskset -c 0,1); fi
out=$("${pin[@]}" build/bench/thumbs/thumbs_bench "$data" 2 --benchmark_format=json)
read -r rate peak failed < <(python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(round(b["pictures_per_second"],1), round(b["peak_rss_MB"]), int(b["failed"]))' <<<"$out")
echo "$count pictures of 12 MP: $rate pictures per second, peak memory $peak MB, $failed failed"
[ "$failed" = 0 ]
bench_row "thumbnails of 12 MP pictures, two threads: rate" "$rate" "per s" "target" 20

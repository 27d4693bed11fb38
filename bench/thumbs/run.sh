#!/usr/bin/env bash
# Thumbnails of 200 library pictures of 12 MP, two at a time on two cores:
# reports pictures per second and peak memory (target: 20 per second or more,
# under 300 MB). Not part of scripts/test.
# Usage: bench/thumbs/run.sh [count]
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-200}
[ -f build/build.ninja ] || bash scripts/build
cmake -S . -B build -DLUMARRO_BENCH=ON >/dev/null
cmake --build build --target thumbs_bench
data=build/bench-thumbs/data
bash bench/thumbs/make_pictures.sh "$data/projects/bench" "$count"
cores=$(nproc)
pin=()
if [ "$cores" -gt 2 ] && command -v taskset >/dev/null; then pin=(taskset -c 0,1); fi
"${pin[@]}" build/bench/thumbs/thumbs_bench "$data" 2

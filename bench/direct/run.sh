#!/usr/bin/env bash
# The scene director on a two-hour script (1,200 scenes) against a model that
# answers at once: wall time of each mode and peak memory (target: under 2 s
# and under 200 MB). Not part of scripts/test.
# Usage: bench/direct/run.sh [scenes]
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f build/build.ninja ] || bash scripts/build
cmake -S . -B build -DLUMARRO_BENCH=ON >/dev/null
cmake --build build --target direct_bench
build/bench/direct/direct_bench "${1:-1200}"

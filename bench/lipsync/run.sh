#!/usr/bin/env bash
# The lip-sync analysis of one hour of 16 kHz voice in one pass: seconds and
# peak memory (target: 500 x real time, under 7.2 s). The voice is festival
# speech from the training tool's recipe, repeated. Not part of scripts/test.
# Usage: bench/lipsync/run.sh [minutes]
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f build/build.ninja ] || bash scripts/build
cmake -S . -B build -DLUMARRO_BENCH=ON >/dev/null
cmake --build build --target lipsync_bench
speech="${TMPDIR:-/tmp}/lumarro-lipsync-bench"
[ -f "$speech/sentences.txt" ] ||
  /usr/bin/python3 tools/lipsync-train/synthesize.py --voice kal --set heldout --count 40 --out "$speech" --jobs 4
build/bench/lipsync/lipsync_bench "$speech" "${1:-60}"

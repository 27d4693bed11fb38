#!/usr/bin/env bash
# The lip-sync analysis of one hour of 16 kHz voice in one pass: seconds and
# peak memory (target: 500 x real time, under 7.2 s). The voice is festival
# speech from the training tool's recipe, repeated. `--quick` analyses six
# seconds of two sentences.
# Usage: bench/lipsync/run.sh [--quick] [minutes]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
[ -f build/build.ninja ] || bash scripts/build
cmake --build build --target lipsync_bench >/dev/null
minutes=${1:-60}
count=40
speech="${TMPDIR:-/tmp}/lumarro-lipsync-bench"
if [ "$BENCH_QUICK" = 1 ]; then
  minutes=0.1
  count=2
  speech="${TMPDIR:-/tmp}/lumarro-lipsync-bench-quick"
fi
[ -f "$speech/sentences.txt" ] ||
  /usr/bin/python3 tools/lipsync-train/synthesize.py --voice kal --set heldout --count "$count" --out "$speech" --jobs 4
out=$(build/bench/lipsync/lipsync_bench "$speech" "$minutes")
echo "$out"
speed=$(sed -nE 's/.*, ([0-9.]+) x real time.*/\1/p' <<<"$out")
bench_row "lip-sync analysis, $minutes min of voice: speed" "$speed" "x real time" "target" 500

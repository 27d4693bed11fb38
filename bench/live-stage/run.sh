#!/usr/bin/env bash
# The live stage in the real window (WebKitGTK under Xvfb): 600 frames at 960 x 540 of a picture shot under a keyed
# camera move with captions, grain and vignette, painted as the Timeline's Live mode paints them (needs
# build/lumarro: cmake --build build -j2). Prints the measurements and where a frame's time goes (the same frames
# without grain, vignette or captions, with a colour look, on the engine's default canvas), then the table's rows: the
# median and 95th-percentile frame cost against the 16 ms of a 60 Hz display. `--quick` paints 30 frames and checks
# no target. The target is for 2 cores: `taskset -c 0,1 bench/live-stage/run.sh`.
# Usage: bench/live-stage/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
mkdir -p build/bench-logs
out=build/bench-logs/live-stage-measured.log
[ -x build/lumarro ] || { echo "bench live-stage: build/lumarro is missing"; exit 1; }
status=0
xvfb-run -a node bench/live-stage/live_stage_bench.mjs build/lumarro build/bench-live-stage 2>&1 | tee "$out" || status=1
p50=$(grep -aoE '^# live stage frame p50: [0-9.]+' "$out" | sed -E 's/.*: //' | head -1 || true)
p95=$(grep -aoE '^# live stage frame p95: [0-9.]+' "$out" | sed -E 's/.*: //' | head -1 || true)
[ -n "$p50" ] && bench_row "live stage, 960x540 picture with keyed move, captions, grain and vignette: median frame cost" "$p50" ms "60 Hz frame" 16
[ -n "$p95" ] && bench_row "live stage, 960x540 picture with keyed move, captions, grain and vignette: 95th-percentile frame cost" "$p95" ms "60 Hz frame" 16
[ -n "$p95" ] && exit "$status"
exit 1

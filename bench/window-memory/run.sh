#!/usr/bin/env bash
# The window's memory in the real window (WebKitGTK under Xvfb): the summed PSS of the application and its WebKit
# processes idle on the Dashboard (target 300 MiB) and with a 900-scene project open on the Timeline stage (target
# 600 MiB), and the time to open that project to its first painted stage (target 1.5 s). Needs build/lumarro.
# Prints the measurements, then the table's rows. `--quick` opens a 30-scene project and checks no target.
# Usage: bench/window-memory/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
mkdir -p build/bench-logs
out=build/bench-logs/window-memory-measured.log
[ -x build/lumarro ] || { echo "bench window-memory: build/lumarro is missing"; exit 1; }
status=0
xvfb-run -a node bench/window-memory/window_memory.mjs build/lumarro build/bench-window-memory 2>&1 | tee "$out" || status=1
figure() { grep -aoE "^# window memory $1: [0-9.]+|^# window $1: [0-9.]+" "$out" | sed -E 's/.*: //' | head -1 || true; }
idle=$(figure idle)
timeline=$(figure timeline)
open_ms=$(figure "open ms")
scenes=900
[ "$BENCH_QUICK" = 1 ] && scenes=30
[ -n "$idle" ] && bench_row "window, idle on the Dashboard: PSS of the application and its WebKit processes" "$idle" MiB target 300
[ -n "$timeline" ] && bench_row "window, $scenes-scene project on the Timeline stage: PSS of the application and its WebKit processes" "$timeline" MiB target 600
[ -n "$open_ms" ] && bench_row "window, opening a $scenes-scene project to its first painted stage: wall time" "$open_ms" ms target 1500
[ -n "$idle" ] && [ -n "$timeline" ] && [ -n "$open_ms" ] && exit "$status"
exit 1

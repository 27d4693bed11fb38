#!/usr/bin/env bash
# Card, chart, timeline and map drawing costs at 1920 x 1080 in headless Chromium (Debian's chromium), then
# drawn clips through graphic_frame and graphic_finish in the real window under Xvfb (needs
# build/lumarro: cmake --build build -j2). Prints the measurements, then the table's rows: the slowest
# card, chart and map frames against their targets, the drawn clip's frame rate against real time, the frame
# rates of a route mark clip and of the rain and snow loops against their target, and the whiteboard's analysis,
# frames, pen sound, 20 s board through the runner and the web process's peak memory while it is drawn, and each
# PNG kind's frame encoded in the window's worker by the app's PNG writer against the canvas's encoder.
# `--quick` draws one frame per case and the shortest clips, only to show that each part runs: it checks no target
# and never fails on speed.
# Usage: bench/drawing/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
mkdir -p build/bench-logs
out=build/bench-logs/drawing-measured.log
# A part that fails still leaves the rows of the others; the script then exits non-zero.
status=0
(cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } &&
  npx vitest run --config vitest.drawbench.config.ts --reporter=verbose) 2>&1 | tee "$out" || status=1
if [ -x build/lumarro ]; then
  xvfb-run -a node bench/drawing/window_bench.mjs build/lumarro build/bench-drawing 2>&1 | tee -a "$out" || status=1
  # PNG encoding in the window's own engine, in a worker: the app's PNG writer against the canvas's encoder on the
  # frames the Chromium part left in build/bench-frames/.
  rounds=5
  [ "$BENCH_QUICK" = 1 ] && rounds=1
  xvfb-run -a node bench/drawing/encode_window.mjs build/lumarro build/bench-encode "$rounds" 2>&1 | tee -a "$out" ||
    status=1
else
  echo "bench drawing: build/lumarro is missing; the real-window part is skipped"
fi

# The slowest median of the lines "<prefix>...: N ms (worst M ms)", with its name.
slowest() {
  grep -aE "^$1.*: [0-9.]+ ms \(worst" "$out" | sed -E 's/^(.*): ([0-9.]+) ms \(worst.*/\2\t\1/' | sort -g -r | head -1
}
row_of() {
  local line=$1 what=$2 ref_name=$3 ref=$4
  [ -n "$line" ] || return 0
  bench_row "drawing, slowest $what (${line#*$'\t'}): median draw time" "${line%%$'\t'*}" ms "$ref_name" "$ref"
}
row_of "$(slowest card)" "card frame" target 12
row_of "$(slowest chart)" "chart frame" "frame at 30 fps" 33.3
row_of "$(slowest timeline)" "timeline frame" "frame at 30 fps" 33.3
row_of "$(slowest 'map relief')" "relief map frame" target 30
row_of "$(slowest 'map globe')" "globe frame" target 25
row_of "$(slowest mark)" "mark frame" target 4
row_of "$(slowest atmos)" "atmosphere frame" target 10
fps=$(grep -aoE '^# card on plain: [0-9]+ (PNG )?frames in [0-9.]+ s = [0-9.]+ fps' "$out" | sed -E 's/.* = ([0-9.]+) fps/\1/' | head -1 || true)
if [ -n "$fps" ]; then
  bench_row "drawing, 1080p30 card clip through the real window's runner (frames per second, higher is better)" "$fps" fps "real time" 30
fi
route=$(grep -aoE '^# mark route: [0-9]+ (PNG )?frames with alpha in [0-9.]+ s = [0-9.]+ fps' "$out" | sed -E 's/.* = ([0-9.]+) fps/\1/' | head -1 || true)
if [ -n "$route" ]; then
  bench_row "drawing, 1080p30 route mark clip through the real window's runner (frames per second, higher is better)" "$route" fps target 15
fi
# Each full-size atmosphere loop drawn in the window (rain and snow; not in the quick mode): its own frame rate.
for kind in rain snow; do
  afps=$(grep -aoE "^# atmos $kind: [0-9]+ frames with alpha in [0-9.]+ s = [0-9.]+ fps" "$out" | sed -E 's/.* = ([0-9.]+) fps/\1/' | head -1 || true)
  if [ -n "$afps" ]; then
    bench_row "drawing, 1080p30 $kind loop through the real window's runner (frames per second, higher is better)" "$afps" fps target 15
  fi
done
mfps=$(grep -aoE '^# map: [0-9]+ (JPEG )?frames of a relief route in [0-9.]+ s = [0-9.]+ fps' "$out" | sed -E 's/.* = ([0-9.]+) fps/\1/' | head -1 || true)
if [ -n "$mfps" ]; then
  bench_row "drawing, 4.3 s relief map clip through the real window's runner (frames per second, higher is better)" "$mfps" fps target 15
fi
hook=$(grep -aoE '^# hook: 121 frames of a statement hook in [0-9.]+ s' "$out" | sed -E 's/.* in ([0-9.]+) s/\1/' | head -1 || true)
if [ -n "$hook" ]; then
  bench_row "drawing, a 4 s statement hook (121 PNG frames) through the real window's runner, end to end: wall time" "$hook" s target 10
fi
# Each PNG kind's frame encoded in the window's worker: the PNG writer's time against the canvas encoder's.
grep -aE '^# encode .*: canvas PNG [0-9.]+ ms, .*; PNG writer [0-9.]+ ms' "$out" | while IFS= read -r line; do
  kind=$(sed -E 's/^# encode (.*) \(.*/\1/' <<<"$line")
  canvas=$(sed -E 's/.*: canvas PNG ([0-9.]+) ms.*/\1/' <<<"$line")
  writer=$(sed -E 's/.*; PNG writer ([0-9.]+) ms.*/\1/' <<<"$line")
  bench_row "drawing, a $kind frame encoded as PNG in the window's frame encoder: the app's PNG writer" "$writer" ms \
    "the canvas's encoder" "$canvas"
done || true
# The whiteboard: the slowest first analysis in a fresh worker and on the page, board frames, pen sound, and
# the 20 s board of 12 items through the runner with the web process's peak memory.
# The largest figure of the lines matching a pattern, the figure being the first "N ms" after the prefix.
largest_ms() {
  grep -aE "$1" "$out" | sed -E "s/^.*$2([0-9.]+) ms.*/\1/" | sort -g -r | head -1 || true
}
row_if() {
  [ -n "$2" ] && bench_row "$1" "$2" "$3" "$4" "$5"
  return 0
}
row_if "drawing, whiteboard: slowest first analysis of a 1500 x 1000 painted picture in the worker: wall time" \
  "$(largest_ms '^analysis of a 1500 .* in the worker: ' 'in the worker: ')" ms target 1500
row_if "drawing, whiteboard: slowest analysis of a 1500 x 1000 painted picture on the page: wall time" \
  "$(largest_ms '^the same on the page: ' 'on the page: ')" ms target 3000
row_if "drawing, whiteboard frame at 1080p, six items drawn: median draw time" \
  "$(largest_ms '^board frame at 1080p' 'drawn: ')" ms target 20
row_if "drawing, whiteboard frame at 1080p, six items drawn: 95th-percentile draw time" \
  "$(largest_ms '^board frame at 1080p' 'median, ')" ms target 40
row_if "drawing, whiteboard, every frame of a 20 s board of 12 items at 1080p: median draw time" \
  "$(largest_ms '^12-item board frames' 'of 20 s: ')" ms "frame at 30 fps" 33.3
row_if "drawing, whiteboard, every frame of a 20 s board of 12 items at 1080p: 95th-percentile draw time" \
  "$(largest_ms '^12-item board frames' 'median, ')" ms "frame at 30 fps" 33.3
row_if "drawing, whiteboard: pen sound for 60 s: wall time" "$(largest_ms '^pen sound for 60 s' '60 s: ')" ms target 300
bfps=$(grep -aoE '^# board: [0-9]+ JPEG frames of a 12-item board in [0-9.]+ s = [0-9.]+ fps' "$out" | sed -E 's/.* = ([0-9.]+) fps/\1/' | head -1 || true)
row_if "drawing, a 20 s whiteboard board of 12 items (601 JPEG frames and its pen sound) through the real window's runner, end to end (frames per second, higher is better)" \
  "$bfps" fps target 15
rss=$(grep -aoE '^# board: peak web-process RSS while drawing the 12-item board [0-9.]+ MiB' "$out" | sed -E 's/.* ([0-9.]+) MiB/\1/' | head -1 || true)
# Memory is reported without a target, as the render's peak memory is.
[ -n "$rss" ] && printf '| %s | %s MiB |  |  | %s cores, load %s |\n' \
  "drawing, the web process while the 12-item board is drawn through the runner: peak RSS" "$rss" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
exit "$status"

#!/usr/bin/env bash
# The window's memory in the real window (WebKitGTK under Xvfb): the summed PSS of the application and its WebKit
# processes idle on the Dashboard (target 300 MiB) and with a 900-scene project open on the Timeline stage (target
# 600 MiB), the time to open that project to its first painted stage (target 1.5 s), and then each stage in turn:
# every switch (target 2 s) and the largest PSS on any stage (target 600 MiB); and, in a window of its own, the PSS
# with a 12-scene project open after a 35 MB one (a million chart points, cut on opening) was opened and left (target:
# 1.5 times that of a fresh window holding such a project); and, each in a window of its own, boards of 7, 20 and 140
# things all on one page (140 and 20 are cut to the 19 a page shows), each board's preview played on the Boards
# stage while its clip is drawn in the background and for a minute after: the largest PSS (target 1,000 MiB) and
# how far the PSS at a loop's end rose from the first loop played after the clip was drawn to the last (no growth:
# target 50 MiB, as one loop's end varies by tens of MiB on a shared machine). Needs build/lumarro.
# Each run starts the application afresh; the figures are the medians of the runs, with their spread (lowest–highest),
# since one run varies by tens of MiB on a shared machine. Given an earlier build as BASELINE, the runs alternate
# between it and build/lumarro (baseline, new, baseline, new…) and each figure is also given as a ratio new / baseline.
# Prints the measurements, then the table's rows. `--quick` opens a 30-scene project once, plays the board of 7
# things for ten seconds after its clip is drawn, and checks no target.
# Usage: bench/window-memory/run.sh [--quick] [runs (default 3)] [BASELINE binary]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
runs=${1:-3}
baseline=${2:-}
[ "$BENCH_QUICK" = 1 ] && runs=1
mkdir -p build/bench-logs
log=build/bench-logs/window-memory-measured.log
: >"$log"
[ -x build/lumarro ] || { echo "bench window-memory: build/lumarro is missing"; exit 1; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "bench window-memory: $baseline is not a program"; exit 1; }

status=0
declare -A seen
# The boards of things on one page (the quick mode plays the smallest).
boards="7 20 140"
[ "$BENCH_QUICK" = 1 ] && boards=7
# One run of a binary: its figures appended to seen[<binary> <figure>].
measure() {
  local binary=$1 out
  out=$(xvfb-run -a node bench/window-memory/window_memory.mjs "$binary" build/bench-window-memory 2>&1) || status=1
  out+=$'\n'$(WINDOW_MEMORY_SCENARIO=after-huge xvfb-run -a node bench/window-memory/window_memory.mjs "$binary" \
    build/bench-window-memory 2>&1) || status=1
  for things in $boards; do
    out+=$'\n'$(WINDOW_MEMORY_SCENARIO=page-board WINDOW_MEMORY_THINGS=$things xvfb-run -a node \
      bench/window-memory/window_memory.mjs "$binary" build/bench-window-memory 2>&1) || status=1
  done
  printf '%s\n' "$out" | tee -a "$log"
  for name in idle timeline "open ms" stages "stage script ms" "stage scenes ms" "stage voice ms" "stage plan ms" \
    "stage visuals ms" "stage timeline ms" "fresh small" "after huge" $(for n in $boards; do
      echo "board-$n board-$n-growth"
    done); do
    local v
    v=$(printf '%s\n' "$out" | grep -aoE "^# window (memory )?${name//-/ }: -?[0-9.]+" | sed -E 's/.*: //' | head -1 ||
      true)
    [ -n "$v" ] && seen["$binary $name"]+="$v "
  done
  return 0
}
for _ in $(seq 1 "$runs"); do
  [ -n "$baseline" ] && measure "$baseline"
  measure build/lumarro
done

# The median of the figures seen, then "(lowest–highest of n)".
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {if (NR) printf "%s", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
spread() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {if (NR) printf "%s–%s of %d", v[1], v[NR], NR}'; }
scenes=900
huge="35 MB"
[ "$BENCH_QUICK" = 1 ] && scenes=30 && huge="1 MB"
complete=1
row() {
  local name=$1 what=$2 unit=$3 target=$4 ref_name=${5:-target} new old
  new=$(median <<<"${seen["build/lumarro $name"]:-}")
  [ -n "$new" ] || { complete=0; return 0; }
  echo "# $what: median $new $unit ($(spread <<<"${seen["build/lumarro $name"]}"))"
  if [ -n "$baseline" ]; then
    old=$(median <<<"${seen["$baseline $name"]:-}")
    [ -n "$old" ] && echo "# $what, baseline $baseline: median $old $unit ($(spread <<<"${seen["$baseline $name"]}")), new / baseline $(awk -v a="$new" -v b="$old" 'BEGIN {printf "%.2f", a / b}')"
  fi
  bench_row "$what" "$new" "$unit" "$ref_name" "$target"
}
row idle "window, idle on the Dashboard: PSS of the application and its WebKit processes" MiB 300
row timeline "window, $scenes-scene project on the Timeline stage: PSS of the application and its WebKit processes" MiB 600
row "open ms" "window, opening a $scenes-scene project to its first painted stage: wall time" ms 1500
for stage in script scenes voice plan visuals timeline; do
  row "stage $stage ms" "window, $scenes-scene project, switching to the ${stage^} stage until the page answers again: wall time" ms 2000
done
row stages "window, $scenes-scene project on every stage in turn: largest PSS of the application and its WebKit processes" MiB 600
for n in $boards; do
  row "board-$n" "window, a board of $n things on one page, its preview played while its clip is drawn and a minute after: largest PSS of the application and its WebKit processes" MiB 1000
  row "board-$n-growth" "window, a board of $n things on one page, its preview played a minute after its clip is drawn: rise of the PSS at a loop's end from the first loop to the last" MiB 50
done
# The reference is the fresh window's own figure (median), times 1.5.
fresh=$(median <<<"${seen["build/lumarro fresh small"]:-}")
if [ -n "$fresh" ]; then
  row "after huge" "window, a 12-scene project on the Timeline after a $huge one was opened and left: PSS of the application and its WebKit processes" \
    MiB "$(awk -v f="$fresh" 'BEGIN {printf "%.1f", f * 1.5}')" "1.5 × a fresh window's"
else
  complete=0
fi
[ "$complete" = 1 ] && exit "$status"
exit 1

#!/usr/bin/env bash
# Long audio in the real window (WebKitGTK under Xvfb): "Cut the video" of a four-minute project whose music is six
# hours of WAV, then two hours of MP3 (each: wall time, target 15 s; rise of the summed PSS of the application and its
# WebKit processes, target 150 MiB; the same cut without music is shown for reference), and SceneSync's Audio step in Beat Sync with a two-hour recording (rise of the
# PSS, target 150 MiB; its wall time is shown for reference). The files are made at run time. Each run starts the
# application afresh; the figures are the medians of the runs. Needs build/lumarro. Prints the measurements, then
# the table's rows. `--quick` runs once with files of six and two minutes and checks no target.
# Usage: bench/long-audio/run.sh [--quick] [runs (default 3)]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
runs=${1:-3}
[ "$BENCH_QUICK" = 1 ] && runs=1
mkdir -p build/bench-logs
log=build/bench-logs/long-audio-measured.log
: >"$log"
[ -x build/lumarro ] || { echo "bench long-audio: build/lumarro is missing"; exit 1; }

status=0
declare -A seen
for _ in $(seq 1 "$runs"); do
  out=$(xvfb-run -a node bench/long-audio/long_audio.mjs build/lumarro build/bench-long-audio 2>&1) || status=1
  printf '%s\n' "$out" | tee -a "$log"
  while IFS= read -r line; do
    [[ $line =~ ^#\ long\ audio\ (.*):\ ([0-9.]+)$ ]] && seen["${BASH_REMATCH[1]}"]+="${BASH_REMATCH[2]} "
  done <<<"$out"
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {if (NR) printf "%s", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
[ "$BENCH_QUICK" = 1 ] && hours=("6-minute" "2-minute") || hours=("six-hour" "two-hour")
complete=1
over=0
row() {
  local key=$1 what=$2 unit=$3 ref_name=$4 ref=$5 v
  v=$(median <<<"${seen[$key]:-}")
  [ -n "$v" ] || { complete=0; return 0; }
  if [ -z "$ref_name" ]; then
    # A figure shown for reference, without a target.
    printf '| %s | %s %s |  |  | %s cores, load %s |\n' "$what" "$v" "$unit" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
    return 0
  fi
  bench_row "$what" "$v" "$unit" "$ref_name" "$ref"
  [ "$ref_name" = target ] && awk -v a="$v" -v b="$ref" 'BEGIN {exit !(a > b)}' && over=1
  return 0
}
row "cut without music s" "long audio, Cut the video of a 4-minute project without music: wall time" s "" ""
row "cut wav s" "long audio, Cut the video of a 4-minute project with ${hours[0]} WAV music: wall time" s target 15
row "cut wav MiB" "long audio, Cut the video of a 4-minute project with ${hours[0]} WAV music: rise of the window's PSS" MiB target 150
row "cut mp3 s" "long audio, Cut the video of a 4-minute project with ${hours[1]} MP3 music: wall time" s target 15
row "cut mp3 MiB" "long audio, Cut the video of a 4-minute project with ${hours[1]} MP3 music: rise of the window's PSS" MiB target 150
row "scenesync recording s" "long audio, SceneSync's Audio step in Beat Sync with a ${hours[1]} MP3 recording: wall time" s "" ""
row "scenesync recording MiB" "long audio, SceneSync's Audio step in Beat Sync with a ${hours[1]} MP3 recording: rise of the window's PSS" MiB target 150
[ "$complete" = 1 ] || exit 1
[ "$BENCH_QUICK" = 1 ] || [ "$over" = 0 ] || { echo "bench long-audio: over a target"; status=1; }
exit "$status"

#!/usr/bin/env bash
# The real-window part of the drawing benchmark for two builds in turn (A, B, A, B ...), so that a change to the
# drawn-clip road is measured as a ratio on a shared machine: each run's frame rates and stage times are printed
# under the build's name with the load average at its start, then each clip's frame rate B / A per round.
# Usage: bench/drawing/window_ab.sh <binary A> <binary B> [rounds, default 2]   (BENCH_QUICK=1 for short clips,
# BENCH_ONLY=<words of a row's name> for that row alone)
set -uo pipefail
cd "$(dirname "$0")/../.."
a=$1 b=$2 rounds=${3:-2}
mkdir -p build/bench-logs
log=build/bench-logs/drawing-window-ab.log
: >"$log"
for round in $(seq 1 "$rounds"); do
  for side in A B; do
    bin=$a
    [ "$side" = B ] && bin=$b
    echo "=== $side round $round ($bin), load $(cut -d' ' -f1 /proc/loadavg)" | tee -a "$log"
    xvfb-run -a node bench/drawing/window_bench.mjs "$bin" "build/bench-drawing-$side" 2>&1 |
      grep -aE '^(#|not ok)' | tee -a "$log"
  done
done
# Frame rate per clip and round (the hook's from its end-to-end time): "<clip> round <n>: A x fps, B y fps = y/x".
awk '
  /^=== / { side = $2; round = $4 }
  /^# [a-z ]+: [0-9]+ .* = [0-9.]+ fps/ {
    name = $0; sub(/^# /, "", name); sub(/:.*/, "", name)
    fps = $0; sub(/.* = /, "", fps); sub(/ fps.*/, "", fps)
    key = name " round " round
    if (side == "A") a[key] = fps; else b[key] = fps
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
  }
  /^# hook: 121 frames .* in [0-9.]+ s end to end/ {
    s = $0; sub(/.* in /, "", s); sub(/ s end.*/, "", s)
    key = "hook round " round
    if (side == "A") a[key] = 121 / s; else b[key] = 121 / s
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
  }
  END { for (i = 1; i <= n; i++) { k = order[i]; if (k in a && k in b && a[k] > 0)
          printf "%s: A %.1f fps, B %.1f fps = %.2fx\n", k, a[k], b[k], b[k] / a[k] } }
' "$log"

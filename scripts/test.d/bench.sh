#!/usr/bin/env bash
# Every benchmark script in its quick mode (a tiny input, no figure checked):
# one pass per script that runs to its end and prints its table row. Prints
# "N passed, N failed" as its last line. A script's time limit is a hang guard
# that follows the machine (scripts/slowdown.sh), as the window harness's and
# Vitest's that the benchmarks run do. A quick mode never fails on speed.
set -uo pipefail
cd "$(dirname "$0")/../.."
. scripts/slowdown.sh
mkdir -p build/test-logs/bench
passed=0
failed=0
for script in bench/*/run.sh bench/*/run.py; do
  [ -e "$script" ] || continue
  name=$(basename "$(dirname "$script")")
  log=build/test-logs/bench/$name.log
  start=$SECONDS
  if hang_guarded 600 "$script" --quick >"$log" 2>&1 && grep -q '^| ' "$log"; then
    passed=$((passed + 1))
    echo "bench $name: ok ($((SECONDS - start)) s)"
    grep '^| ' "$log"
  else
    failed=$((failed + 1))
    echo "bench $name: FAILED, see $log"
    tail -n 20 "$log"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

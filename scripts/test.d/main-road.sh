#!/usr/bin/env bash
# The main road end to end in the real window (tests/window/main_road.mjs): a pasted script and a recording each
# made into an exported video, every remote service a loopback fake. Runs inside window.sh's private display,
# D-Bus session and keyring; ends "N passed, N failed" and exits non-zero when the road failed (or ran out of
# its time, a hang guard that follows the machine: scripts/slowdown.sh).
set -uo pipefail
cd "$(dirname "$0")/../.."
. scripts/slowdown.sh
# Longer than the file guard of window.sh inside it.
hang_guarded 3000 bash scripts/test.d/window.sh tests/window/main_road.mjs
status=$?
if [ "$status" -eq 124 ]; then
  echo "main road: stopped by its hang guard"
  echo "0 passed, 1 failed"
fi
exit "$status"

#!/usr/bin/env bash
# Cold start to first paint and to the first screen ready, in the real window
# under Xvfb (target: under 1 s). `--quick` starts it once.
# Usage: bench/startup/run.sh [--quick] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
[ -x build/lumarro ] || bash scripts/build
runs=${1:-5}
[ "$BENCH_QUICK" = 1 ] && runs=1
xvfb-run -a node bench/startup/startup.mjs build/lumarro "$runs"

#!/usr/bin/env bash
# Cold start to first paint of the real window under Xvfb (target: under 1 s).
# Usage: bench/startup/run.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -x build/lumarro ] || bash scripts/build
xvfb-run -a node bench/startup/startup.mjs build/lumarro "${1:-5}"

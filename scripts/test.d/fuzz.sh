#!/usr/bin/env bash
# The fuzz targets (fuzz/), each run after its committed corpus for its share of a minute of every core: 30 seconds
# with eight cores or more, less with fewer (at least 10): the runs take about a minute of wall time on any machine,
# where 30 seconds each took seven rounds, three and a half minutes of both cores, on two. FUZZ_SECONDS chooses
# otherwise. One pass per target without a finding; prints "N passed, N failed" as its last line.
set -uo pipefail
cd "$(dirname "$0")/../.."
targets=$(find fuzz -maxdepth 1 -name '*.cpp' | wc -l)
share=$((60 * $(nproc) / (targets > 0 ? targets : 1)))
seconds=$((share < 10 ? 10 : share > 30 ? 30 : share))
bash scripts/fuzz "${FUZZ_SECONDS:-$seconds}"

#!/usr/bin/env bash
# The timeline's benchmarks on one core: every *.bench.test.ts of this folder (derived lanes of a two-hour
# project: 720 scenes, 2,500 shots, 18,000 words; beat analysis of a four-minute track).
# `--quick` checks no target.
# Usage: bench/ui-timeline/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
ui_bench ui-timeline "timeline, "

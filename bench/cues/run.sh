#!/usr/bin/env bash
# Sound cues, light effects and the YouTube check of a two-hour project (900 scenes, 3,600 shots, 18,000 words) on
# one core, as after every change (cues.bench.test.ts): cues and light within 50 ms, the check within 100 ms.
# `--quick` checks no target.
# Usage: bench/cues/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
ui_bench cues "cues, "

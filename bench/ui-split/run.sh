#!/usr/bin/env bash
# Script splitting of a two-hour script (18,000 words): statistics, split and picture counts, and the recording
# plan over 18,000 timed words, on one core.
# `--quick` checks no target.
# Usage: bench/ui-split/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
ui_bench ui-split "two-hour script, "

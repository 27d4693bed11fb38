#!/usr/bin/env bash
# The host's mouth track for a 10-minute scene at 30 fps (18,001 frames), on one core.
# `--quick` checks no target.
# Usage: bench/ui-host/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
ui_bench ui-host "host, "

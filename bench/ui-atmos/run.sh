#!/usr/bin/env bash
# Choosing the atmospheres of a two-hour project (1,200 picture shots, 18,000 words), on one core.
# `--quick` checks no target.
# Usage: bench/ui-atmos/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
ui_bench ui-atmos "atmospheres of a two-hour project, "

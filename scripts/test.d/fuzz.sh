#!/usr/bin/env bash
# The fuzz targets (fuzz/), each run for 30 seconds after its committed
# corpus. One pass per target without a finding; prints "N passed, N failed"
# as its last line.
set -uo pipefail
cd "$(dirname "$0")/../.."
bash scripts/fuzz 30

#!/usr/bin/env bash
# Script splitting of a two-hour script (18,000 words): statistics, split and picture counts, and the recording
# plan over 18,000 timed words, on one core.
set -euo pipefail
cd "$(dirname "$0")/../../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
exec taskset -c 0 npx vitest run --config vitest.bench.config.ts --reporter=verbose bench/ui-split

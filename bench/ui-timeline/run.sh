#!/usr/bin/env bash
# The timeline's benchmarks on one core: every *.bench.test.ts of this folder (derived lanes of a two-hour
# project: 720 scenes, 2,500 shots, 18,000 words; beat analysis of a four-minute track).
set -euo pipefail
cd "$(dirname "$0")/../../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
exec taskset -c 0 npx vitest run --config vitest.bench.config.ts --reporter=verbose bench/ui-timeline

#!/usr/bin/env bash
# Timeline work on one core: the music beat analysis of a four-minute track (and the timeline's own measurements).
set -euo pipefail
cd "$(dirname "$0")/../../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
exec taskset -c 0 npx vitest run --config vitest.bench.config.ts --reporter=verbose bench/ui-timeline

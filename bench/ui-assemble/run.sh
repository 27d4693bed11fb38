#!/usr/bin/env bash
# Render request assembly of a two-hour project (720 scenes, 2,200 shots, 18,000 words, 150 layer clips,
# 1,400 sound cues): the whole video and a one-scene preview, on one core.
set -euo pipefail
cd "$(dirname "$0")/../../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
exec taskset -c 0 npx vitest run --config vitest.bench.config.ts --reporter=verbose bench/ui-assemble

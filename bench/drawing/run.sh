#!/usr/bin/env bash
# Card drawing and frame encoding costs at 1920 x 1080 in headless Chromium (Debian's chromium).
set -euo pipefail
cd "$(dirname "$0")/../../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
exec npx vitest run --config vitest.drawbench.config.ts --reporter=verbose

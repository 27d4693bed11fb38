#!/usr/bin/env bash
# Card drawing and frame encoding costs at 1920 x 1080 in headless Chromium (Debian's chromium), then
# drawn clips through graphic_frame and graphic_finish in the real window under Xvfb (needs
# build/lumarro: cmake --build build -j2).
set -euo pipefail
cd "$(dirname "$0")/../.."
(cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error; } &&
  npx vitest run --config vitest.drawbench.config.ts --reporter=verbose)
if [ -x build/lumarro ]; then
  xvfb-run -a node bench/drawing/window_bench.mjs build/lumarro build/bench-drawing
else
  echo "bench drawing: build/lumarro is missing; the real-window part is skipped"
fi

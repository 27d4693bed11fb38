#!/usr/bin/env bash
# The real window end to end: the application under Xvfb, driven through
# WebKitGTK's WebDriver. Screenshots go to build/window-e2e/.
set -uo pipefail
cd "$(dirname "$0")/../.."
for tool in xvfb-run WebKitWebDriver node; do
  if ! command -v "$tool" >/dev/null; then
    echo "window: $tool is missing (scripts/setup installs it)"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
out=$(mktemp)
timeout 300 xvfb-run -a node tests/window/window_e2e.mjs build/lumarro build/window-e2e 2>&1 | tee "$out"
if ! grep -qE '^[0-9]+ passed, [0-9]+ failed' "$out"; then
  echo "window: the end-to-end run ended without a result"
  echo "0 passed, 1 failed"
fi
rm -f "$out"

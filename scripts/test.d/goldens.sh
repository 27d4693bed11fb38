#!/usr/bin/env bash
# The drawing goldens: ui/src/**/*.golden.test.ts in headless Chromium (Debian's chromium package)
# through Vitest browser mode, compared with the pictures under ui/goldens/.
set -uo pipefail
cd "$(dirname "$0")/../../ui"
if [ -z "${LUMARRO_CHROMIUM:-}" ] && ! command -v chromium >/dev/null; then
  echo "goldens: chromium is missing (scripts/setup installs it)"
  echo "0 passed, 1 failed"
  exit 1
fi
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
mkdir -p ../build/test-logs
rm -rf ../build/test-logs/goldens
report=../build/test-logs/goldens.json
rm -f "$report"
npx vitest run --config vitest.browser.config.ts --reporter=default --reporter=json --outputFile.json="$report"
if [ -f "$report" ]; then
  node ../scripts/vitest-summary.mjs "$report"
else
  echo "0 passed, 1 failed"
  exit 1
fi

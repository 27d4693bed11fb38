#!/usr/bin/env bash
# The interface's logic tests (Vitest, in Node).
set -uo pipefail
cd "$(dirname "$0")/../../ui"
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
mkdir -p ../build/test-logs
report=../build/test-logs/vitest.json
rm -f "$report"
npx vitest run --reporter=default --reporter=json --outputFile.json="$report"
if [ -f "$report" ]; then
  node ../scripts/vitest-summary.mjs "$report"
else
  echo "0 passed, 1 failed"
  exit 1
fi

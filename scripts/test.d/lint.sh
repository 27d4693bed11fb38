#!/usr/bin/env bash
# The house style checks (formatting and lint); see scripts/lint.
set -uo pipefail
cd "$(dirname "$0")/../.."
bash scripts/lint --all

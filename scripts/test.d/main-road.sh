#!/usr/bin/env bash
# The main road end to end in the real window (tests/window/main_road.mjs): a pasted script and a recording each
# made into an exported video, every remote service a loopback fake. Runs inside window.sh's private display,
# D-Bus session and keyring; ends "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
timeout 1200 bash scripts/test.d/window.sh tests/window/main_road.mjs

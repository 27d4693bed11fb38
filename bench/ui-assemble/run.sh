#!/usr/bin/env bash
# Render request assembly of a two-hour project (720 scenes, 2,200 shots, 18,000 words, 150 layer clips,
# 1,400 sound cues): the whole video and a one-scene preview, on one core.
# `--quick` checks no target.
# Usage: bench/ui-assemble/run.sh [--quick]
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/row.sh
ui_bench ui-assemble "render request of a two-hour project, "

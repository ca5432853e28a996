#!/usr/bin/env bash
# Grid benchmark: first screen and element count of the Videos view on a 100,000-item library.
set -euo pipefail
cd "$(dirname "$0")/.."
REELKEEP_BIN=${REELKEEP_BIN:-${BUILD_DIR:-build}/reelkeep} node bench/grid.mjs

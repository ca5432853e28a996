#!/usr/bin/env bash
# Window benchmark: how steadily the window draws while a registration batch holds the library.
set -euo pipefail
cd "$(dirname "$0")/.."
REELKEEP_BIN=${REELKEEP_BIN:-${BUILD_DIR:-build}/reelkeep} node bench/busy-library.mjs

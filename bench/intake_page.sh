#!/usr/bin/env bash
# The page's side of registration in the real window (see intake_page.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
REELKEEP_BIN=${REELKEEP_BIN:-${BUILD_DIR:-build}/reelkeep} node bench/intake_page.mjs

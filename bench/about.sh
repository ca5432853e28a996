#!/usr/bin/env bash
# About benchmark: time from the click to the view on screen, and frame times while its notices scroll.
set -euo pipefail
cd "$(dirname "$0")/.."
REELKEEP_BIN=${REELKEEP_BIN:-${BUILD_DIR:-build}/reelkeep} node bench/about.mjs

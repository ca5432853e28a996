#!/usr/bin/env bash
# Runs every benchmark under bench/ and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
for bench in bench/*.sh; do
  [[ -f $bench ]] || continue
  echo "== $bench"
  BUILD_DIR=$build_dir bash "$bench"
done

#!/usr/bin/env bash
# Page benchmark: filtering and sorting a 100,000-item library.
set -euo pipefail
cd "$(dirname "$0")/.."
npm run --silent bench --prefix ui

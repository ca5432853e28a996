#!/usr/bin/env bash
# Library benchmark: listing commands of a 100,000-record library, each next
# to the time of merely stepping through its queries' rows.
set -euo pipefail
cd "$(dirname "$0")/.."
"${BUILD_DIR:-build}/library_bench" "$@"

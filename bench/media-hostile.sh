#!/usr/bin/env bash
# Media server under hostile local clients: memory under a large tokenless
# POST, and valid range requests while other connections sit idle or send
# their head slowly. Goal: memory flat, and every range answered within 1 s.
set -euo pipefail
cd "$(dirname "$0")/.."
node bench/media-hostile.mjs "${BUILD_DIR:-build}/media_server_bench"

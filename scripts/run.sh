#!/usr/bin/env bash
# Installs what is missing, builds the app and runs it; arguments go to korvamo-ar.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvamo-ar
exec ./build/release/korvamo-ar "$@"

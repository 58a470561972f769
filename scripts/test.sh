#!/usr/bin/env bash
# Installs what is missing, builds the optimised preset and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset "${PRESET:-release}"
cmake --build --preset "${PRESET:-release}" -j "$(nproc)"
ctest --preset "${PRESET:-release}" -j "$(nproc)"

#!/usr/bin/env bash
# Builds everything and runs the whole test suite (unit and golden tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

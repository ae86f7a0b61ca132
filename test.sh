#!/usr/bin/env bash
# Usage: ./test.sh
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

tools/install-packages.sh g++ cmake make libgtest-dev libbenchmark-dev

echo "== optimised build"
cmake -S . -B build -DBUILD_TESTING=ON >/dev/null
cmake --build build -j "$jobs" >/dev/null
ctest --test-dir build --output-on-failure -j "$jobs"

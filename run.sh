#!/usr/bin/env bash
# Usage: ./run.sh [asym]
# Builds the programs and starts gaminimize (or gaminimize_asym) here, writing to plots/data/.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-packages.sh g++ cmake make
cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
mkdir -p plots/data
exec "build/gaminimize${1:+_$1}"

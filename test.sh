#!/usr/bin/env bash
# Usage: ./test.sh
# Installs what the tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

tools/install-packages.sh g++ cmake make libgtest-dev libbenchmark-dev valgrind gnuplot-nox
# The study tests: GNU parallel, the fixed clock and an sshd of their own.
tools/install-packages.sh parallel libfaketime openssh-server openssh-client

echo "== optimised build"
cmake -S . -B build -DBUILD_TESTING=ON >/dev/null
cmake --build build -j "$jobs" >/dev/null
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer, dialogue fuzz)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMINIMIZE_SANITIZE=ON \
  -DBUILD_TESTING=ON >/dev/null
cmake --build build-sanitize -j "$jobs" >/dev/null
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -E DialogueFuzz
ctest --test-dir build-sanitize --output-on-failure -R DialogueFuzz --verbose | grep -E 'fuzz:|% tests passed|Failure|with input'

#!/usr/bin/env bash
# Usage: ./run.sh [asym]
# Builds the programs and their companion commands into build/ and starts gaminimize (or,
# with asym, gaminimize_asym) in this folder, writing to plots/data/.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "Usage: ./run.sh [asym]"
  echo "Builds the two programs and the companion commands into build/ (installing g++, cmake"
  echo "and make, and what the plot and study commands need: gnuplot-nox, parallel and"
  echo "libfaketime, as root if missing), creates plots/data/ and starts gaminimize here; with"
  echo "asym it starts gaminimize_asym."
  echo "Example: ./run.sh asym"
}

program=gaminimize
case $# in
  0) ;;
  1)
    case $1 in
      asym) program=gaminimize_asym ;;
      -h | --help) usage; exit 0 ;;
      *) echo "run.sh: unknown argument '$1'; allowed: asym, --help or none" >&2; exit 2 ;;
    esac
    ;;
  *) echo "run.sh: at most one argument (asym or --help), got $#" >&2; exit 2 ;;
esac

tools/install-packages.sh g++ cmake make
# What the plot and study commands need when they run; the programs run without it.
tools/install-packages.sh gnuplot-nox parallel libfaketime ||
  echo "run.sh: gaminimize-plot and gaminimize-study need these packages; the programs do not" >&2
# Every option given, so that a folder configured otherwise before builds the same.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DGAMINIMIZE_BENCHMARKS=OFF \
  -DGAMINIMIZE_SANITIZE=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
mkdir -p plots/data
exec "build/$program"

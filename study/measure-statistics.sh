#!/usr/bin/env bash
# Usage: study/measure-statistics.sh [BUILD_FOLDER] [GROUPS]
# Measures what the study's statistics promise, by simulation with a known truth: the share of
# groups of settings that do not differ (4 and 12 settings, R = 30 and 100, runs correlated by
# seed) with any "worse", which must stay at most 5%; the coverage of the 95% ERT interval at
# success probabilities from 0.02 to 1, which must be at least 93%; then the power on the
# README's example study (its 13% and 78% settings must stay "worse"). Prints the figures for
# study/PERFORMANCE.md. Takes about five minutes on 15 cores.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
"$build/study/measure-statistics" "${2:-10000}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "the README's example study: each setting against the best"
"$build/study/gaminimize-study" --objective 0 --population 50,100,200 --children 50,100 \
  --generations 40 --runs 100 --no-pictures --out "$work/study-a" >/dev/null
cut -d, -f1,11,14,17,18,19 "$work/study-a/summary.csv" | column -t -s,

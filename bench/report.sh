#!/usr/bin/env bash
# Usage: bench/report.sh
# Runs the benchmarks and whole-process timings of the program, and writes
# docs/PERFORMANCE.md with a log-log plot docs/performance.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tools/install-packages.sh g++ cmake make libbenchmark-dev hyperfine gnuplot-nox
cmake -S . -B build-bench -DBUILD_TESTING=OFF -DGAMINIMIZE_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plots/data" docs

echo "benchmarks (median of 5 repetitions each, interleaved)..."
build-bench/bench/gaminimize_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_color=false >"$work/bench.txt" 2>&1

echo "whole runs with hyperfine..."
(
  cd "$work"
  hyperfine --style none --warmup 1 --runs 10 --export-csv presets.csv \
    "printf '0\n\n\n\n' | $root/build-bench/gaminimize >/dev/null"
  hyperfine --style none --warmup 1 --runs 5 --export-csv large.csv \
    "printf '0\n20000\n10000\n40\n' | $root/build-bench/gaminimize >/dev/null"
) >/dev/null

median_ms() {  # the median column of a hyperfine CSV, in milliseconds
  awk -F, 'NR == 2 { printf "%.1f", $4 * 1000 }' "$1"
}

# Lines "ratio N+M cycle floor cycle-file floor-file ratio ratio growth" from the benchmark.
grep '^ratio' "$work/bench.txt" | awk '{ print $2, $3, $4, $5, $6 }' >"$work/points.dat"

gnuplot <<PLOT
set terminal pngcairo size 800,560
set output "docs/performance.png"
set logscale xy
set xlabel "N + M (candidates per generation)"
set ylabel "time per generation (ms)"
set key top left
set grid
plot "$work/points.dat" using 1:2 with linespoints title "cycle", \
     "$work/points.dat" using 1:3 with linespoints title "floor", \
     "$work/points.dat" using 1:4 with linespoints title "cycle without file", \
     "$work/points.dat" using 1:5 with linespoints title "floor without file"
PLOT

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
memory=$(free -g | awk '/^Mem:/ { print $2 " GiB" }')
{
  echo "# Performance"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) by \`bench/report.sh\` on: $cpu, $(nproc) cores, $memory,"
  echo "$(uname -sr), $(g++ --version | head -n1)."
  echo
  echo "Figures vary between machines and from run to run on a shared one; the ratios are what"
  echo "to compare. The floor is the work that no implementation of a generation can avoid:"
  echo "40N + 43M calls of \`std::rand\`, N + M evaluations of the objective and N lines of two"
  echo "coordinates written through the stream with a flush each. The calls are the draws that"
  echo "a generation consumes: 40 for the mutation of each of the N members (20 Gray bits of"
  echo "two genes) and 43 for each of the M children (two parents, one crossover point and the"
  echo "40 of its own mutation). The cycle is the program's own generation: header, offspring,"
  echo "evaluation, selection, population file and statistics (objective 0)."
  echo
  echo "A ratio can come out a little under 1 although the cycle does all the floor's work and"
  echo "more: this machine is shared, so each measurement carries a few per cent of noise, and"
  echo "both sides are measured alternately so that the noise falls on both alike rather than"
  echo "on one."
  echo
  echo "## One generation (Google Benchmark, median of 5, repetitions interleaved)"
  echo
  echo "| N + M | cycle (ms) | floor (ms) | cycle / floor | cycle without file (ms) | floor without file (ms) | ratio without file | cycle µs per (N+M)·log2(N+M) |"
  echo "|---|---|---|---|---|---|---|---|"
  grep '^ratio' "$work/bench.txt" | awk '{ printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $7, $5, $6, $8, $9 }'
  echo
  echo "Targets: cycle / floor at most 1.3, without the file at most 1.6. The last column stays"
  echo "flat or falls as N + M grows a thousandfold, so the cost per generation grows no faster"
  echo "than (N + M) log (N + M). Where the cycle without its file stays above the floor at the"
  echo "largest size, the difference is mostly memory latency: parents are drawn at random among"
  echo "N separately allocated Individuals, which the floor does not touch (perf shows the"
  echo "crossover's loads of the parents' genes at the top after the draws). Debian's Google"
  echo "Benchmark library warns that it was built for debugging; that concerns its own timing"
  echo "loop, not the code measured."
  echo
  echo "![time per generation against N + M, log-log](performance.png)"
  echo
  echo "## Whole runs (hyperfine, median)"
  echo
  echo "| run | median (ms) |"
  echo "|---|---|"
  echo "| presets: objective 0, N = 200, M = 100, G = 40 | $(median_ms "$work/presets.csv") |"
  echo "| objective 0, N = 20000, M = 10000, G = 40 | $(median_ms "$work/large.csv") |"
  echo
  echo "## Operators"
  echo
  echo '```'
  grep -E '^BM_' "$work/bench.txt" | grep -E 'median' | grep -vE 'Cycle|Floor' | awk '{ print $1, $2, $3 }'
  echo '```'
  echo
  echo "## Commands"
  echo
  echo '```sh'
  echo "bench/report.sh                                   # all of this page"
  echo "build-bench/bench/gaminimize_bench                # the benchmarks alone"
  echo "printf '0\\n20000\\n10000\\n40\\n' | build-bench/gaminimize >/dev/null   # one large run"
  echo '```'
} >docs/PERFORMANCE.md
echo "wrote docs/PERFORMANCE.md and docs/performance.png"

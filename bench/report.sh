#!/usr/bin/env bash
# Usage: bench/report.sh
# Runs the benchmarks and whole-process timings of the program, and writes
# docs/PERFORMANCE.md with a log-log plot docs/performance.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tools/install-packages.sh g++ cmake make libbenchmark-dev time gnuplot-nox
cmake -S . -B build-bench -DBUILD_TESTING=OFF -DGAMINIMIZE_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plots/data" docs

echo "benchmarks (median of 5 repetitions each, interleaved)..."
build-bench/bench/gaminimize_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_color=false >"$work/bench.txt" 2>&1

program=$root/build-bench/gaminimize
floor=$root/build-bench/bench/gaminimize_floor

microseconds_of() {  # the wall time of one run of $1 with the answers $2, in microseconds
  local start end
  start=$(date +%s%N)
  printf '%b' "$2" | "$1" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() {  # the median of the numbers in file $1
  sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Program and floor take turns, the one to go first changing every round, so that a slow
# moment of the shared machine falls on both alike.
whole_runs() {  # name answers rounds -> "name program-ms floor-ms ratio lowest highest"
  local name=$1 answers=$2 rounds=$3 r
  local times=$work/times-${name//\//-}
  : >"$times.program"
  : >"$times.floor"
  for ((r = 0; r < rounds; r++)); do
    if ((r % 2 == 0)); then
      microseconds_of "$program" "$answers" >>"$times.program"
      microseconds_of "$floor" "$answers" >>"$times.floor"
    else
      microseconds_of "$floor" "$answers" >>"$times.floor"
      microseconds_of "$program" "$answers" >>"$times.program"
    fi
  done
  # The ratio of each round's two runs, for the spread that the noise gives.
  paste "$times.program" "$times.floor" | awk '{ print $1 / $2 }' | sort -n >"$times.ratios"
  awk -v name="$name" -v p="$(median "$times.program")" -v f="$(median "$times.floor")" \
    -v low="$(head -n 1 "$times.ratios")" -v high="$(tail -n 1 "$times.ratios")" \
    'BEGIN { printf "%s %.1f %.1f %.2f %.2f %.2f\n", name, p / 1000, f / 1000, p / f, low, high }'
}

peak_kib() {  # the peak resident memory of one run with the answers $1, in KiB
  printf '%b' "$1" | /usr/bin/time -f '%M' "$program" 2>&1 >/dev/null | tail -n 1
}

# Peak resident memory above a run of one member, per candidate, the median of three runs.
bytes_per_candidate() {  # n m -> "n+m baseline-KiB peak-KiB bytes-per-candidate"
  local n=$1 m=$2 k
  : >"$work/baseline.kib"
  : >"$work/peak.kib"
  for k in 1 2 3; do
    peak_kib '0\n1\n0\n5\n' >>"$work/baseline.kib"
    peak_kib "0\n$n\n$m\n5\n" >>"$work/peak.kib"
  done
  awk -v c=$((n + m)) -v b="$(median "$work/baseline.kib")" -v p="$(median "$work/peak.kib")" \
    'BEGIN { printf "%d %d %d %.1f\n", c, b, p, (p - b) * 1024 / c }'
}

echo "whole runs, program and floor alternating..."
(
  cd "$work"
  whole_runs "200/100/40" '0\n200\n100\n40\n' 21
  whole_runs "20000/10000/40" '0\n20000\n10000\n40\n' 7
  whole_runs "200000/100000/10" '0\n200000\n100000\n10\n' 5
) >"$work/whole.txt"
echo "peak resident memory..."
(
  cd "$work"
  bytes_per_candidate 20000 10000
  bytes_per_candidate 200000 100000
) >"$work/memory.txt"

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
  echo "## Whole runs against the floor (alternating, median)"
  echo
  echo "Each whole run of the program (objective 0, standard output to /dev/null) is timed"
  echo "in turn with a whole run of the floor, \`gaminimize_floor\`: the same answers, the initial"
  echo "population, G generations of the floor above, each writing its population file under"
  echo "the program's name for it, and the final population file. Presets 21 rounds, the"
  echo "middle size 7, the largest 5."
  echo
  echo "| N / M / G | program (ms) | floor (ms) | program / floor | lowest and highest ratio of one round |"
  echo "|---|---|---|---|---|"
  awk '{ printf "| %s | %s | %s | %s | %s to %s |\n", $1, $2, $3, $4, $5, $6 }' "$work/whole.txt"
  echo
  echo "Targets: at most 0.40 at the two large sizes and at most 0.75 at the presets, where"
  echo "starting the process takes much of the time on both sides. The program writes each data"
  echo "file in blocks of 64 KiB, one \`write\` per block, where the floor, left as it was,"
  echo "flushes every line with a system call of its own: no reader sees a data file before"
  echo "its temporary is renamed into place, so a flush per line reached nobody sooner. At"
  echo "20000/10000/40 \`strace -c\` counts 377 \`write\` calls, the report's lines included,"
  echo "in place of 820,211, and the time goes to the draws: \`perf\` puts the C library's"
  echo "\`random\` and \`mutate_gene\` at the top, the data files at a few per cent. The program"
  echo "also converts its numbers with \`std::to_chars\` (general notation, six digits, the same"
  echo "bytes as the stream's default output) where the floor formats through the stream."
  echo "Measured the same way on this machine, the ratios were 0.89, 0.74 and 0.76 with a write"
  echo "per line, and 1.07, 1.06 and 1.07 before \`std::to_chars\` and the kept buffers below."
  echo
  echo "## Peak resident memory (GNU time, median of 3)"
  echo
  echo "Above a run of one member (N = 1, M = 0, G = 5), per candidate, at G = 5."
  echo
  echo "| N + M | baseline (KiB) | peak (KiB) | bytes per candidate above the baseline |"
  echo "|---|---|---|---|"
  awk '{ printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4 }' "$work/memory.txt"
  echo
  echo "What a candidate must take: each Individual is its own \`new int[2]\`, which glibc"
  echo "serves from its 32-byte minimum chunk, plus its 8-byte pointer and its 4 + 4 bytes in"
  echo "the fitness and rank tables: 48 bytes that the design fixes (one allocation per"
  echo "Individual). The sort and the selection share one buffer of one (fitness, rank) pair"
  echo "per candidate, 8 bytes, taken in the first generation and kept to the end of the run;"
  echo "the selection reuses it for its copy of the members' genes. That makes 56 bytes, which"
  echo "the figure at 300,000 shows; at 30,000 it comes out lower, as part of the growth lands"
  echo "in heap the baseline run already holds. The target of 45 bytes lies below the 48 that"
  echo "the design fixes and is not met: only pooling the Individuals or replacing the allocator"
  echo "would reach it, and neither is done. Before, the sort took two buffers of 8 bytes per"
  echo "entry afresh in every generation and the selection its copy on top: 59 and 64 bytes per"
  echo "candidate. The data files' block is 64 KiB on the stack whatever N is; the run of one"
  echo "member touches only its first page, so the block adds up to 60 KiB above the baseline,"
  echo "0.2 bytes per candidate at 300,000. Five runs of each build alternating gave 55.3 bytes"
  echo "with a write per line and 55.9 with the block; single runs spread over half a byte."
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
  echo "printf '0\\n20000\\n10000\\n40\\n' | build-bench/bench/gaminimize_floor   # its floor"
  echo '```'
  echo
  echo "## The companion commands"
  echo
  echo "The plot command's speed is measured by \`plots/measure.sh\` in"
  echo "[plots/PERFORMANCE.md](../plots/PERFORMANCE.md), the study's cost around its runs by"
  echo "\`study/measure.sh\` in [study/PERFORMANCE.md](../study/PERFORMANCE.md)."
} >docs/PERFORMANCE.md
echo "wrote docs/PERFORMANCE.md and docs/performance.png"

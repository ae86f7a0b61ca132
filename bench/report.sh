#!/usr/bin/env bash
# Usage: bench/report.sh
# Runs the benchmarks and whole-process timings of the program, and writes
# docs/PERFORMANCE.md with a log-log plot docs/performance.png.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tools/install-packages.sh g++ cmake make libbenchmark-dev time gnuplot-nox valgrind
cmake -S . -B build-bench -DBUILD_TESTING=OFF -DGAMINIMIZE_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plots/data" docs

echo "benchmarks (median of 5 repetitions each, interleaved)..."
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
build-bench/bench/gaminimize_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_color=false >"$work/bench.txt" 2>&1

program=$root/build-bench/gaminimize
floor=$root/build-bench/bench/gaminimize_floor
draws=$root/build-bench/bench/gaminimize_draws
counter=$root/build-bench/bench/libgaminimize_count_draws.so

TIMEFORMAT='%3R %3U %3S'
times_of() {  # one run of $1 with the answers $2 -> "wall-ms cpu-ms", cpu being user + system
  local times
  times=$({ time printf '%b' "$2" | "$1" >/dev/null 2>&1; } 2>&1)
  echo "$times" | awk '{ printf "%.3f %.3f\n", $1 * 1000, ($2 + $3) * 1000 }'
}

median() {  # the median of the numbers in file $1
  sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

calls_of_rand() {  # the calls of rand that one run of $1 with the answers $2 makes
  printf '%b' "$2" | COUNT_DRAWS_FILE="$work/count" LD_PRELOAD="$counter" "$1" >/dev/null
  cat "$work/count"
}

# The draws reference must make the very calls of rand that the program makes.
check_draws() {  # answers
  local program_calls reference_calls
  program_calls=$(calls_of_rand "$program" "$1")
  reference_calls=$(calls_of_rand "$draws" "$1")
  if [ "$program_calls" != "$reference_calls" ]; then
    echo "report.sh: the program makes $program_calls calls of rand, the draws reference" \
      "$reference_calls, for the answers $1" >&2
    exit 1
  fi
  echo "$program_calls"
}

# Program, draws reference and floor take turns, the one to go first changing every round,
# so that a slow moment of the shared machine falls on all alike.
whole_runs() {  # name answers rounds -> "name calls rounds program-ms draws-ms floor-ms" and
  # the ratios of wall times to the draws and to the floor and of CPU times to the draws,
  # each as "median lowest highest"
  local name=$1 answers=$2 rounds=$3 r k calls
  local times=$work/times-${name//\//-}
  local binaries=("$program" "$draws" "$floor") columns=(program draws floor)
  calls=$(check_draws "$answers")
  for k in 0 1 2; do
    : >"$times.${columns[k]}"
  done
  for ((r = 0; r < rounds; r++)); do
    for k in 0 1 2; do
      local turn=$(((k + r) % 3))
      times_of "${binaries[turn]}" "$answers" >>"$times.${columns[turn]}"
    done
  done
  # The ratios of each round's runs, for the spread that the noise gives.
  paste "$times.program" "$times.draws" | awk '{ print $1 / $3 }' | sort -n >"$times.to-draws"
  paste "$times.program" "$times.floor" | awk '{ print $1 / $3 }' | sort -n >"$times.to-floor"
  paste "$times.program" "$times.draws" | awk '{ print $2 / $4 }' | sort -n >"$times.cpu"
  cut -d' ' -f1 "$times.program" >"$times.program-wall"
  cut -d' ' -f1 "$times.draws" >"$times.draws-wall"
  cut -d' ' -f1 "$times.floor" >"$times.floor-wall"
  local ratio fields=""
  for ratio in to-draws to-floor cpu; do
    fields="$fields $(median "$times.$ratio") $(head -n 1 "$times.$ratio") $(tail -n 1 "$times.$ratio")"
  done
  echo "$name $calls $rounds $(median "$times.program-wall") $(median "$times.draws-wall")" \
    "$(median "$times.floor-wall")$fields" |
    awk '{ printf "%s %s %s %.1f %.1f %.1f", $1, $2, $3, $4, $5, $6
           for (i = 7; i <= NF; ++i) printf " %.2f", $i
           printf "\n" }'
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

echo "whole runs, program, draws reference and floor alternating..."
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
(
  cd "$work"
  whole_runs "200/100/40" '0\n200\n100\n40\n' 21
  whole_runs "20000/10000/40" '0\n20000\n10000\n40\n' 11
  whole_runs "200000/100000/10" '0\n200000\n100000\n10\n' 11
) >"$work/whole.txt"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
echo "callgrind profile of a run at 20000/10000/40..."
(
  cd "$work"
  printf '0\n20000\n10000\n40\n' | valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$program" >/dev/null 2>"$work/callgrind.log"
)
# "step instructions function" for each function of the profile, by its own instructions,
# the function's name without its namespace, parameters and return type.
callgrind_annotate --threshold=100 "$work/callgrind.out" 2>/dev/null |
  awk '/^ *[0-9,]+ +\(/ && !/PROGRAM TOTALS/ {
         count = $1; gsub(",", "", count)
         name = $0; sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, "", name); sub(/ \[.*$/, "", name)
         sub(/^[^:]*:/, "", name); sub(/\(anonymous namespace\)::/, "", name)
         sub(/\(.*$/, "", name); sub(/^.* /, "", name)
         step = "other"
         if (name ~ /^(random_r|random|rand)$/) step = "draws"
         else if (name ~ /draw_mutation/) step = "mutation"
         else if (name ~ /erzeuge_naechste_generation/) step = "crossover"
         else if (name ~ /^target|__sin|__cos/) step = "evaluation"
         else if (name ~ /sortiere/) step = "ranking"
         else if (name ~ /speichern|format_coordinate|data_file|memcpy|memmove/) step = "files"
         else if (name ~ /^main$/) step = "main"
         else if (name ~ /ostream|basic_ios|to_chars|endl|flush/) step = "report"
         print step, count, name
       }' >"$work/profile.txt"
callgrind_annotate "$work/callgrind.out" 2>/dev/null |
  awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }' >"$work/total.txt"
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

# An awk function: the whole number n with its thousands set apart by commas.
grouped='
  function grouped(n, digits, out) {
    digits = sprintf("%.0f", n); out = ""
    while (length(digits) > 3) {
      out = "," substr(digits, length(digits) - 2) out
      digits = substr(digits, 1, length(digits) - 3)
    }
    return digits out
  }'
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
memory=$(free -g | awk '/^Mem:/ { print $2 " GiB" }')
cpus=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)
{
  echo "# Performance"
  echo
  echo "Measured on $(date -u +%Y-%m-%d) by \`bench/report.sh\` on: $cpu, $(nproc --all) cores, $memory,"
  echo "$(uname -sr), $(g++ --version | head -n1); on CPUs $cpus. The load average (1, 5 and"
  echo "15 minutes) was $load_start before the benchmarks, $load_before before the whole runs"
  echo "and $load_after after them."
  echo
  echo "Figures vary between machines and from run to run on a shared one; the ratios are what"
  echo "to compare, and each is taken between runs made one right after the other. Two"
  echo "references: the draws alone, \`gaminimize_draws\`, and the floor, \`gaminimize_floor\`."
  echo
  echo "The draws are fixed: the program makes one call of \`std::rand\` per random decision,"
  echo "in a fixed order, 40N for the initial population and then per generation 40 for the"
  echo "mutation of each of the N members (20 Gray bits of two genes) and 43 for each of the M"
  echo "children (two parents, one crossover point and the 40 of its own mutation). No run can"
  echo "be faster than these calls; \`gaminimize_draws\` makes exactly as many (131,000,000 at"
  echo "200000/100000/10), and nothing else. Before the timings, report.sh counts the calls of"
  echo "a run of the program and of the reference with a preloaded counter"
  echo "(\`libgaminimize_count_draws.so\`) and stops if they differ; the test"
  echo "\`DrawsReferenceCountsTheDraws\` does the same for odd and refused sizes. glibc's"
  echo "\`rand\` takes and releases a lock in every call (\`lock cmpxchg\`, \`xchg\`), and x86"
  echo "makes such an instruction wait for every earlier load and store, so the program's own"
  echo "work cannot hide behind the calls: whatever runs between two draws adds to them."
  echo
  echo "The floor, as this page first defined it, is the work of a generation that seemed"
  echo "unavoidable: the draws, N + M evaluations of the objective and N lines of two"
  echo "coordinates written through the stream with a flush each."
  echo
  echo "## Whole runs (alternating, median)"
  echo
  echo "Each whole run of the program (objective 0, standard output to /dev/null) is timed in"
  echo "turn with a run of the draws reference and one of the floor with the same answers, the"
  echo "one to go first changing every round. The spread is that of the ratios of single rounds."
  echo "The times are wall times; the last ratio is of CPU times (user and system, as bash's"
  echo "\`time\` gives them), which leave out the moments a run waited for its core: on a loaded"
  echo "machine the wall time's ratio mixes in who else ran there."
  echo
  echo "| N / M / G | calls of rand | rounds | program (ms) | draws (ms) | floor (ms) | program / draws | its spread | program / floor | its spread | CPU time, program / draws | its spread |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
  awk '{ printf "| %s | %s | %s | %s | %s | %s | %s | %s to %s | %s | %s to %s | %s | %s to %s |\n",
         $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15 }' "$work/whole.txt"
  echo
  echo "Targets: at the two large sizes at most 1.6 times the draws and at most 0.35 of the"
  echo "floor. At the presets starting the process takes much of the time on all sides. The"
  echo "spread is wide on a shared machine: one slow moment in a round moves its ratio, which"
  echo "is why each table row is a median; for numbers that a neighbour's load does not move,"
  echo "see the instruction counts below. Pinned to one core that others leave alone"
  echo "(\`taskset -c 12 bench/report.sh\` here), the runs do not wander between cores; on a"
  echo "core that another job is pinned to as well, they wait for it, which the CPU times show."
  echo
  echo "## What each step costs (Google Benchmark, median of 5)"
  echo
  echo "One generation's steps, each on its own over run storage laid out as the program lays"
  echo "it out (\`BM_Step*\`). Each timed step with draws is followed by a loop of as many calls"
  echo "of \`rand\`, timed too, so that step and draws see the same moment of the machine: the"
  echo "draws' column is their count at the loop's time per call, the last column the median of"
  echo "the repetitions' differences between step and loop, the step's own work. Mutation is"
  echo "the members' measured and the children's at the same cost per Individual; crossover is"
  echo "the rest of \`erzeuge_naechste_generation\`: the children's parents and points, the"
  echo "loads of the parents' genes and the crossovers. Ranking is \`selektion\` with its sort,"
  echo "on a copy of a generation's tables (the copy included); the file is one population file."
  echo
  echo "| N / M | step | ms per generation | draws | their ms | ms beyond the draws |"
  echo "|---|---|---|---|---|---|"
  grep '^step' "$work/bench.txt" | awk '{ printf "| %s/%s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6, $7, $8 }'
  echo
  echo "The report, four lines on standard output per generation, costs too little to time on"
  echo "its own; the profile below counts its instructions."
  echo
  echo "## Profile (callgrind, one run at 20000/10000/40)"
  echo
  echo "\`perf stat\` has no hardware counters on this machine, so the profile is valgrind's"
  echo "callgrind: the instructions of one whole run, which the machine's load does not change,"
  echo "by the function they run in (its own, not its callees'). Functions that the compiler"
  echo "inlined count in their caller: \`main\` holds the initial population, the members'"
  echo "mutation loop, the evaluation and selection loops and the statistics."
  echo
  echo "| step | instructions | of the run | its functions of 0.5 % of the run or more |"
  echo "|---|---|---|---|"
  awk -v total="$(cat "$work/total.txt")" "$grouped"'
    { sum[$1] += $2
      if ($2 >= total / 200) names[$1] = names[$1] (names[$1] == "" ? "" : ", ") "`" $3 "`"
      else smaller[$1]++ }
    END {
      for (step in sum) {
        rest = smaller[step] ? smaller[step] " smaller" : ""
        list = names[step] (names[step] != "" && rest != "" ? ", " : "") rest
        printf "%.0f|| %s | %s | %.1f %% | %s |\n", sum[step], step, grouped(sum[step]),
               100 * sum[step] / total, list
      }
    }' "$work/profile.txt" | sort -t'|' -k1,1 -rn | cut -d'|' -f2-
  echo
  awk -v total="$(cat "$work/total.txt")" "$grouped"'
    $1 == "draws" { draws += $2 }
    END { printf "In all %s instructions, %s of them in the draws: %.2f times the draws.\n",
                 grouped(total), grouped(draws), total / draws }' "$work/profile.txt"
  echo
  echo "## What changed, and why"
  echo
  echo "Issue 29 asked for the whole run within 1.6 times its draws. Measured as above on this"
  echo "machine before the changes (the old program alternating with the draws reference), it"
  echo "took 2.08 to 2.32 times its draws at 200000/100000/10 and 1.81 to 2.02 at 20000/10000/40"
  echo "(medians of 7 to 11 rounds in five and four sessions), about 0.33 and 0.31 of the floor;"
  echo "callgrind counted 5,119 million instructions at 20000/10000/40, 2,594 million of them in"
  echo "the draws (1.97 times), where the program now takes 3,820 million (1.47 times). In the"
  echo "same sessions the present program took 1.29 to 1.50 times its draws at 20000/10000/40"
  echo "and 1.36 to 1.60 at 200000/100000/10, the medians of 21 rounds 1.50 and 1.41; four"
  echo "runs of report.sh gave 1.40 to 1.74 and 1.39 to 1.49, with load averages from 1 to 45."
  echo "The draws and their order are untouched, and so is every output byte: the presets,"
  echo "20000/10000/40, 200000/100000/10 and odd sizes of both programs and all objectives"
  echo "under a fixed clock were compared after each step."
  echo
  echo "- **Draws first, then the work on them.** \`erzeuge_individuum\` and \`mutation\` take an"
  echo "  Individual's 40 draws into an array in a row and only then compute, so that nothing"
  echo "  waits between two locked calls. Mutation's flipped bits are computed without a branch"
  echo "  (which bits flip is random, a branch per bit was often mispredicted), and with each"
  echo "  bit's \`1 << j\` taken from a table GCC computes a gene's 20 remainders and comparisons"
  echo "  four at a time with SSE2."
  echo "- **Children in blocks of 256.** First the block's draws (parents, point, mutation),"
  echo "  then a short loop that only loads the parents' genes, then the crossovers. Parents lie"
  echo "  anywhere among N separate allocations; in the old loop each child's loads waited for"
  echo "  the next draw's lock, now many are under way at once."
  echo "- **The initial gene as a XOR of masks.** Setting each drawn Gray bit and decoding after"
  echo "  every one is linear over XOR, so a gene is the XOR of one precomputed mask per drawn"
  echo "  bit: no chain of 20 dependent decodings, no branch."
  echo "- **Coordinates from the gene's digits.** A coordinate is gene / 10000, a decimal of at"
  echo "  most three integer and four fraction digits; \`format_coordinate\` writes those digits"
  echo "  two at a time from a table, where converting the double took over 600 instructions."
  echo "  Only a gene from 1000000 on whose last digit is a 5, where the double's own rounding"
  echo "  decides the sixth digit, still goes through \`format_number\`; \`coordinate_text_tests\`"
  echo "  compares the two for every gene."
  echo
  echo "Tried and left out: a radix sort on fitness minus the lowest value in 11-bit digits"
  echo "(two passes instead of four for a generation's values) was at best 10 % faster in"
  echo "\`BM_StepRanking\`, within the noise of the shared machine. What is left beyond the"
  echo "draws is mostly the evaluations' \`sin\` and \`cos\`, which the output fixes bit for bit."
  echo
  echo "## One generation (Google Benchmark, median of 5, repetitions interleaved)"
  echo
  echo "The cycle is the program's own generation: header, offspring, evaluation, selection,"
  echo "population file and statistics (objective 0); the floor's generation as above."
  echo
  echo "| N + M | cycle (ms) | floor (ms) | cycle / floor | cycle without file (ms) | floor without file (ms) | ratio without file | cycle µs per (N+M)·log2(N+M) |"
  echo "|---|---|---|---|---|---|---|---|"
  grep '^ratio' "$work/bench.txt" | awk '{ printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $7, $5, $6, $8, $9 }'
  echo
  echo "The last column stays flat or falls as N + M grows a thousandfold, so the cost per"
  echo "generation grows no faster than (N + M) log (N + M). Debian's Google Benchmark library"
  echo "warns that it was built for debugging; that concerns its own timing loop, not the code"
  echo "measured."
  echo
  echo "![time per generation against N + M, log-log](performance.png)"
  echo
  echo "The program writes each data file in blocks of 64 KiB, one \`write\` per block, where"
  echo "the floor flushes every line with a system call of its own: no reader sees a data file"
  echo "before its temporary is renamed into place, so a flush per line reached nobody sooner."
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
  echo "in heap the baseline run already holds. The data files' block (64 KiB) and the"
  echo "children's block of draws and parents' genes (9 KiB) are on the stack whatever N is."
  echo
  echo "## Operators"
  echo
  echo '```'
  grep -E '^BM_' "$work/bench.txt" | grep -E 'median' | grep -vE 'Cycle|Floor|Step' | awk '{ print $1, $2, $3 }'
  echo '```'
  echo
  echo "## Commands"
  echo
  echo '```sh'
  echo "taskset -c 12 bench/report.sh                     # all of this page, pinned to one core"
  echo "build-bench/bench/gaminimize_bench                # the benchmarks alone"
  echo "printf '0\\n20000\\n10000\\n40\\n' | build-bench/gaminimize >/dev/null   # one large run"
  echo "printf '0\\n20000\\n10000\\n40\\n' | build-bench/bench/gaminimize_draws  # its draws"
  echo "printf '0\\n20000\\n10000\\n40\\n' | build-bench/bench/gaminimize_floor   # its floor"
  echo "printf '0\\n20000\\n10000\\n40\\n' | COUNT_DRAWS_FILE=/dev/stderr \\"
  echo "  LD_PRELOAD=build-bench/bench/libgaminimize_count_draws.so build-bench/gaminimize >/dev/null"
  echo '```'
  echo
  echo "## The companion commands"
  echo
  echo "The plot command's speed is measured by \`plots/measure.sh\` in"
  echo "[plots/PERFORMANCE.md](../plots/PERFORMANCE.md), the study's cost around its runs by"
  echo "\`study/measure.sh\` in [study/PERFORMANCE.md](../study/PERFORMANCE.md)."
} >docs/PERFORMANCE.md
echo "wrote docs/PERFORMANCE.md and docs/performance.png"

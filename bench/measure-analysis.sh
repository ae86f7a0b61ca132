#!/usr/bin/env bash
# Usage: bench/measure-analysis.sh [BUILD_FOLDER [ROUNDS [TABLE...]]]
# Times the analysis against the work it cannot avoid, made by the same build (bench/bare_work.cpp),
# the real work and its reference taking turns over ROUNDS rounds (default 5), each with its
# spread, CPU time, peak memory, threads and the machine's load:
#  - the summary of a study of 100,000 runs x 40 generations (two settings of 50,000, with the
#    ladder, the budgets, the robustness ranking and the picture data) against the bare read of
#    its reports plus the bare write of runs.csv and iohanalyzer.csv;
#  - gaminimize-analyse of that runs.csv (--no-pictures) against the bare read of the table plus
#    the bare write of its results;
#  - gaminimize-analyse of tables of one-run settings (bench/one_run_table.cpp, 10 generations)
#    against the bare read of the table plus the bare write of its results (five times the
#    table), and against the bare read alone, three rounds each. A TABLE is
#    SETTINGS/PER_OBJECTIVE: that many settings, PER_OBJECTIVE of them on each objective (one
#    group of settings compared with each other); default 10000/10 30000/10 100000/10 1000/1000
#    2000/2000 4000/4000.
# Needs about 3 GB in TMPDIR and, with the defaults, about 20 minutes.
set -euo pipefail
if [ "${1:-}" = --help ]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
shift $(($# > 2 ? 2 : $#))
tables=("$@")
[ ${#tables[@]} -gt 0 ] || tables=(10000/10 30000/10 100000/10 1000/1000 2000/2000 4000/4000)
work=$(mktemp -d "${TMPDIR:-/tmp}/measure-analysis.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/measuring.sh
source "$root/bench/measuring.sh"

bare=$build/bench/gaminimize_bare
analyse=$build/analyse/gaminimize-analyse
study=$work/study

echo "machine: $(nproc) cores; load before: $(load_now)"
start=$(date +%s.%N)
"$build/study/gaminimize-study" --runs 50000 --children 50,100 --no-pictures --out "$study" \
  >/dev/null
echo "the study of 100,000 runs x 40 generations: $(awk -v a="$start" -v b="$(date +%s.%N)" \
  'BEGIN { printf "%.1f", b - a }') s; load after: $(load_now)"
echo "  runs/ $(du -sm "$study/runs" | cut -f1) MiB, runs.csv $(du -m "$study/runs.csv" | cut -f1)" \
  "MiB, iohanalyzer.csv $(du -m "$study/iohanalyzer.csv" | cut -f1) MiB, iohprofiler/" \
  "$(du -sm "$study/iohprofiler" | cut -f1) MiB"

summary() {
  rm -rf "$work/plot-data" && mkdir "$work/plot-data"
  measure "$build/study/gaminimize-study-summarise" "$study" --plot-data "$work/plot-data"
}
bare_reports() {
  measure "$bare" reports "$study"
}
bare_tables() {
  mkdir -p "$work/tables"
  measure "$bare" tables "$study" "$work/tables"
}
alternate "$rounds" summary bare_tables bare_reports
echo
echo "summary of 100,000 runs x 40 generations with the picture data, $rounds alternating rounds:"
echo "  summary:                       $(described summary)"
echo "  reference, bare read of the reports and bare write of runs.csv and iohanalyzer.csv:"
echo "                                 $(described bare_tables)"
echo "  of it the bare read alone:     $(described bare_reports)"
echo "  summary / reference: wall $(ratio_of 1 summary bare_tables), CPU $(ratio_of 2 summary bare_tables)"

analysis() {
  measure "$analyse" "$study/runs.csv" --out "$work/analysis-out" --no-pictures
}
bare_table() {
  measure "$bare" table "$study/runs.csv"
}
bare_results() {
  rm -rf "$work/results"
  measure "$bare" files "$work/analysis-out" "$work/results"
}
analysis >/dev/null  # its results, for the first bare write
alternate "$rounds" analysis bare_table bare_results
echo
echo "gaminimize-analyse of that runs.csv, --no-pictures, $rounds alternating rounds:"
echo "  analysis:                      $(described analysis)"
echo "  bare read of runs.csv:         $(described bare_table)"
echo "  bare write of its results ($(find "$work/results" -type f | wc -l) files," \
  "$(du -sk "$work/results" | cut -f1) KiB): $(described bare_results)"
echo "  analysis / reference: wall $(ratio_of 1 analysis bare_table bare_results)," \
  "CPU $(ratio_of 2 analysis bare_table bare_results)"
rm -rf "$study" "$work/tables" "$work/plot-data"

for table in "${tables[@]}"; do
  settings=${table%/*}
  per_objective=${table#*/}
  file=$work/one-run.csv
  "$build/bench/gaminimize_one_run_table" "$file" "$settings" 10 $((settings / per_objective))
  one_run_analysis() {
    rm -rf "$work/one-run"
    measure "$analyse" "$file" --known-optimum 0 --out "$work/one-run" --no-pictures
  }
  one_run_read() {
    measure "$bare" table "$file"
  }
  one_run_write() {
    rm -rf "$work/one-run-results"
    measure "$bare" files "$work/one-run" "$work/one-run-results"
  }
  one_run_analysis >/dev/null  # its results, for the first bare write
  alternate 3 one_run_analysis one_run_read one_run_write
  echo
  echo "gaminimize-analyse of $settings one-run settings of 10 generations," \
    "$per_objective per objective ($(du -m "$file" | cut -f1) MiB), 3 alternating rounds:"
  echo "  analysis:   $(described one_run_analysis)"
  echo "  bare read:  $(described one_run_read)"
  echo "  bare write of its results ($(du -sm "$work/one-run-results" | cut -f1) MiB):" \
    "$(described one_run_write)"
  echo "  analysis / (bare read + write): wall" \
    "$(ratio_of 1 one_run_analysis one_run_read one_run_write)," \
    "CPU $(ratio_of 2 one_run_analysis one_run_read one_run_write)"
  echo "  analysis / bare read: wall $(ratio_of 1 one_run_analysis one_run_read)," \
    "CPU $(ratio_of 2 one_run_analysis one_run_read)"
done
echo
echo "load after: $(load_now)"

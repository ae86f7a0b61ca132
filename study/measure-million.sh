#!/usr/bin/env bash
# Usage: study/measure-million.sh [BUILD_FOLDER [WORK_FOLDER [--keep]]]
# Measures a study of a million short runs: 100 settings of objective 0 (N and M each 10 to 100
# in steps of 10, G = 20) x 10,000 runs, 8 at a time (the machine is shared). Prints the whole
# study's time, then the summariser alone (wall and CPU time, peak memory, most threads at once,
# the load) in two rounds that alternate with the reference of its unavoidable work (the bare
# read of the reports and the bare write of runs.csv and iohanalyzer.csv, bench/bare_work.cpp),
# the sizes of the study folder's files, and the same for the study with --no-generation-tables,
# made from the same reports (hard links) so that only the summary and what follows it run
# again. Needs about 11 GB in WORK_FOLDER and about 40 minutes. The studies are made in a
# temporary folder there (default: in TMPDIR), removed at the end unless --keep is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/million.XXXXXX")
if [ "${3:-}" = --keep ]; then
  echo "the studies are kept in $work"
else
  trap 'rm -rf "$work"' EXIT
fi
# shellcheck source=bench/measuring.sh
source "$root/bench/measuring.sh"
study=$build/study/gaminimize-study
summarise=$build/study/gaminimize-study-summarise
bare=$build/bench/gaminimize_bare
grid=(--objective 0 --population "10,20,30,40,50,60,70,80,90,100"
  --children "10,20,30,40,50,60,70,80,90,100" --generations 20 --runs 10000 --jobs 8)

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# The study command on FOLDER with the extra options, timed, with the load before and after.
timed_study() {
  local folder=$1 start load
  shift
  load=$(load_now)
  start=$(now)
  "$study" "${grid[@]}" --out "$folder" "$@" >"$work/out" 2>"$work/err" || {
    cat "$work/err" >&2
    exit 1
  }
  echo "$(seconds "$start" "$(now)") s (load $load before, $(load_now) after)"
}

# The size of one file or folder of the study on disk, in MiB, or "none".
size_of() {
  if [ -e "$1" ]; then echo "$(du -sm "$1" | cut -f1) MiB"; else echo none; fi
}
sizes() {
  echo "runs/ $(size_of "$1/runs") in $(find "$1/runs" -type f | wc -l) reports," \
    "runs.csv $(size_of "$1/runs.csv"), iohanalyzer.csv $(size_of "$1/iohanalyzer.csv")," \
    "the rest $(du -sm --exclude=runs --exclude=runs.csv --exclude=iohanalyzer.csv "$1" | cut -f1) MiB"
}

# The summariser alone on $folder as the study calls it, and the references of its work.
summariser() {
  rm -rf "$work/plot-data" && mkdir "$work/plot-data"
  measure "$summarise" "$folder" --plot-data "$work/plot-data"
}
bare_tables() {
  rm -rf "$work/tables" && mkdir "$work/tables"
  measure "$bare" tables "$folder" "$work/tables"
}
bare_reports() {
  measure "$bare" reports "$folder"
}
summaries() {
  alternate 2 summariser bare_tables bare_reports
  rm -rf "$work/tables"
  echo "  summariser alone, 2 rounds:  $(described summariser)"
  echo "  bare read of the reports and bare write of the tables: $(described bare_tables)"
  echo "  bare read of the reports:    $(described bare_reports)"
  echo "  summariser / reference: wall $(ratio_of 1 summariser bare_tables)," \
    "CPU $(ratio_of 2 summariser bare_tables)"
}

echo "machine: $(nproc) cores; load before: $(load_now)"
folder=$work/with
took=$(timed_study "$folder")  # an assignment, so that a failed study stops the script
echo "a million runs, the whole study: $took"
echo "  files: $(sizes "$folder")"
took=$(timed_study "$folder")
echo "  the same command again, every run done: $took"
summaries

# The same reports as a study without the generation tables: its study.conf is the first
# one's with the option's line, which comes last.
mkdir "$work/without"
cp -al "$work/with/runs" "$work/without/runs"
cp "$work/with/settings.csv" "$work/without/"
{ cat "$work/with/study.conf"; echo no-generation-tables=yes; } >"$work/without/study.conf"
folder=$work/without
took=$(timed_study "$folder" --no-generation-tables)
echo "with --no-generation-tables, every run done: $took"
echo "  files: $(sizes "$folder")"
rm -rf "$work/plot-data" && mkdir "$work/plot-data"
took=$(measure "$summarise" "$folder" --plot-data "$work/plot-data")
echo "  summariser alone: $took" \
  "(wall s, CPU s, peak MiB, threads, load)"
echo "load after: $(load_now)"

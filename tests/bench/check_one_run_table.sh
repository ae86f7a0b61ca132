#!/usr/bin/env bash
# Usage: check_one_run_table.sh ONE_RUN_TABLE ANALYSE
# The table of one-run settings, once small: a row per setting and generation in runs.csv's
# layout, the configurations of N and M on every objective, a best-so-far that never rises,
# a table gaminimize-analyse reads and ranks across the objectives; bad usage is status 2.
set -euo pipefail
generator=$1
analyse=$2
directory=$(mktemp -d)
trap 'rm -rf "$directory"' EXIT
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"

table=$directory/table.csv
"$generator" "$table" 6 3 2
expect "header" "$(head -n 1 "$table")" \
  "setting,objective,program,population,children,generations,seed,generation,evaluations,mean_fitness,best_fitness,best_so_far,best_x,best_y"
expect "settings" "$(tail -n +2 "$table" | cut -d, -f1 | uniq | tr '\n' ' ')" \
  "o1-bench-n10-m10-g3 o1-bench-n10-m11-g3 o1-bench-n10-m12-g3 o2-bench-n10-m10-g3 o2-bench-n10-m11-g3 o2-bench-n10-m12-g3 "
expect "rows of generations 1 to 3, evaluations (N + M) per generation" \
  "$(tail -n +2 "$table" | awk -F, '$8 != (NR - 1) % 3 + 1 || $9 != $8 * ($4 + $5)' | wc -l)" 0
expect "best-so-far rising within a run" \
  "$(tail -n +2 "$table" | awk -F, '$8 > 1 && $12 > last { print } { last = $12 }' | wc -l)" 0

"$analyse" "$table" --known-optimum 0 --out "$directory/analysis" --no-pictures >/dev/null
expect "settings analysed" "$(($(wc -l <"$directory/analysis/summary.csv") - 1))" 6
expect "configurations ranked across both objectives" \
  "$(tail -n +2 "$directory/analysis/robustness.csv" | cut -d, -f5 | sort -u)" "1 2"

for arguments in "" "$table" "$table 0 3" "$table 5 0" "$table 5 3 0" "$table 5 3 1 1"; do
  status=0
  # shellcheck disable=SC2086
  "$generator" $arguments 2>/dev/null || status=$?
  expect "status of '$arguments'" "$status" 2
done

[ "$failures" -eq 0 ] && echo "the table of one-run settings is a table of runs"

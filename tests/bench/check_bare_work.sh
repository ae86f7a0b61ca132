#!/usr/bin/env bash
# Usage: check_bare_work.sh STUDY BARE
# The reference of the analysis's unavoidable work, once on small inputs: it reads every report
# of a small study, writes that study's runs.csv and iohanalyzer.csv byte for byte, parses every
# field of a table (quotes, CRLF and empty fields included), writes a folder's files anew, and
# refuses a mode it does not know with status 2.
set -euo pipefail
study_command=$1
bare=$2
directory=$(mktemp -d)
trap 'rm -rf "$directory"' EXIT
# shellcheck source=expect.sh
source "$(dirname "$0")/expect.sh"

study=$directory/study
"$study_command" --runs 3 --population 20 --children 10,20 --generations 5 --no-pictures \
  --out "$study" >/dev/null 2>&1

expect "reports" "$("$bare" reports "$study" | cut -d, -f1-2)" "6 reports, 30 generations"

mkdir "$directory/tables"
"$bare" tables "$study" "$directory/tables" >/dev/null
for table in runs.csv iohanalyzer.csv; do
  cmp -s "$study/$table" "$directory/tables/$table" || {
    echo "tables: $table differs from the study's"
    failures=$((failures + 1))
  }
done

# 30 rows of 14 fields, of which setting and program are not numbers.
expect "table of runs.csv" "$("$bare" table "$study/runs.csv" | cut -d, -f1-3)" \
  "30 rows, 420 fields, 360 numbers"
printf 'a,b,c\r\n"x,y",1,"q""r"\r\n2,,3.5e2\n"4",-1e-3,text\n' >"$directory/quoted.csv"
expect "table of quoted fields" "$("$bare" table "$directory/quoted.csv")" \
  "3 rows, 9 fields, 5 numbers, sum 356.999"

"$bare" files "$study" "$directory/copy" >/dev/null
diff -r --exclude=.lock "$study" "$directory/copy" >/dev/null || {
  echo "files: the copy differs from the study folder"
  failures=$((failures + 1))
}

status=0
"$bare" sums "$study" 2>/dev/null || status=$?
expect "an unknown mode's status" "$status" 2

[ "$failures" -eq 0 ] && echo "the reference reads and writes what the analysis does"

#!/usr/bin/env bash
# Usage: check_draws.sh PROGRAM DRAWS_REFERENCE COUNT_LIBRARY
# For a set of answers, the calls of rand that a run of PROGRAM makes, the calls that the draws
# reference makes and the number it prints must be one number; each run is counted by the
# preloaded COUNT_LIBRARY.
set -euo pipefail
program=$1
reference=$2
library=$3
directory=$(mktemp -d)
trap 'rm -rf "$directory"' EXIT
mkdir -p "$directory/plots/data"
cd "$directory"

counted() {  # command answers -> the calls of rand one run made, "none" if it wrote none
  rm -f "$directory/count"
  printf '%b' "$2" | COUNT_DRAWS_FILE="$directory/count" LD_PRELOAD="$library" "$1" \
    >"$directory/stdout" 2>/dev/null || true
  cat "$directory/count" 2>/dev/null || echo none
}

failures=0
for answers in '0\n200\n100\n40\n' '0\n\n' '1\n7\n3\n5\n' '2\n13\n29\n11\n' '0\n1\n0\n3\n' \
  '0\n3\n1\n0\n' '0\n0\n5\n0\n' '0\n0\n5\n2\n' '0\n-1\n5\n5\n' '1\n20\n-3\n5\n' '1\n200\nabc\n' \
  '3\n' 'x\n' '2\n2000\n1000\n4\n'; do
  program_calls=$(counted "$program" "$answers")
  reference_calls=$(counted "$reference" "$answers")
  printed=$(cut -d' ' -f1 "$directory/stdout")
  if [ "$program_calls" != "$reference_calls" ] || [ "$printed" != "$reference_calls" ]; then
    echo "answers '$answers': program $program_calls calls, reference $reference_calls, printed $printed"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "the draws reference makes the program's calls of rand"

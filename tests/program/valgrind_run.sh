#!/usr/bin/env bash
# Usage: valgrind_run.sh PROGRAM
# A preset run under memcheck: no error, nothing definitely or indirectly lost.
set -euo pipefail
program=$1
directory=$(mktemp -d)
trap 'rm -rf "$directory"' EXIT
mkdir -p "$directory/plots/data"
cd "$directory"
printf '0\n\n\n\n' | valgrind --quiet --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
  "$program" >/dev/null
ls plots/data | wc -l | grep -qx 42
echo "valgrind: clean preset run of $program"

#!/usr/bin/env bash
# Usage: tools/check-layers.sh [--edges]
# Checks the layers of the sources by their includes: the ground is src/ (the programs) and
# common/ (the shared layer of the companions), which include nothing above them; each
# product folder (landscape/, plots/, report/, study/) may include common/ and itself, and
# landscape/ the programs' src/ too, but never another product. bench/ and tests/ stand
# outside. --edges prints every include between two folders as "FROM -> TO" instead.
# Exit status 0 when every include keeps to its layer, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

sources() {  # the source files matching the patterns, as paths from the root
  local pattern names=()
  for pattern in "$@"; do
    names+=(-o -name "$pattern")
  done
  find . \( -path './build*' -o -name node_modules -o -path ./.git \) -prune -o -type f \
    \( "${names[@]:1}" \) -print | sed 's|^\./||' | sort
}

declare -A folder_of_header
while IFS= read -r header; do
  folder_of_header[$(basename "$header")]=${header%%/*}
done < <(sources '*.h')

allowed() {  # from to
  [ "$1" = "$2" ] && return 0
  case $1 in
    src | common) return 1 ;;
    landscape) [ "$2" = common ] || [ "$2" = src ] ;;
    plots | report | study) [ "$2" = common ] ;;
    *) return 0 ;;
  esac
}

edges=$(sources '*.cpp' '*.h' '*.cpp.in' | while IFS= read -r file; do
  from=${file%%/*}
  sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while IFS= read -r included; do
    to=${folder_of_header[$(basename "$included")]:-}
    if [ -n "$to" ] && [ "$to" != "$from" ]; then
      echo "$from -> $to $file $included"
    fi
  done
done | sort -u)

if [ "${1:-}" = --edges ]; then
  awk '{ print $1, $2, $3 }' <<<"$edges" | sort -u
  exit 0
fi
status=0
while read -r from _ to file included; do
  [ -z "$from" ] && continue
  if ! allowed "$from" "$to"; then
    echo "$file includes $included of $to/: $from/ may not reach $to/" >&2
    status=1
  fi
done <<<"$edges"
if [ $status -eq 0 ]; then
  echo "layers kept: each include stays in its folder or reaches down to common/ (landscape/ also to src/)"
fi
exit $status

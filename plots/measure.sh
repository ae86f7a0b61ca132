#!/usr/bin/env bash
# Usage: plots/measure.sh [BUILD_DIR [REPEATS]]
# Times gaminimize-plot side by side with the plot command it replaced (plots/plot.sh of
# commit 6a635a9) on the same runs: the presets of each objective, 20000/10000/40 and
# 200000/100000/10. Prints a Markdown table of median wall-clock seconds. Defaults: build, 3.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
repeats=${2:-3}
tools/install-packages.sh libfaketime gnuplot-nox
faketime_library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
mkdir "$work/old"
git archive 6a635a9 plots | tar -x -C "$work/old"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() {  # COMMAND...: wall-clock seconds of one call
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f\n", b - a }'
}

echo "| objective, N/M/G | old plots/plot.sh (s) | gaminimize-plot (s) | ratio |"
echo "|---|---|---|---|"
for case in "0 200 100 40" "1 200 100 40" "2 200 100 40" "0 20000 10000 40" \
  "0 200000 100000 10"; do
  read -r objective n m g <<<"$case"
  run=$work/run-${case// /-}
  mkdir -p "$run/plots/data"
  (cd "$run" && printf '%s\n' "$objective" "$n" "$m" "$g" |
    LD_PRELOAD=$faketime_library FAKETIME_FMT=%s FAKETIME=1766275200 "$build/gaminimize" >/dev/null)
  old=()
  new=()
  for ((r = 0; r < repeats; r++)); do
    old+=("$(seconds bash "$work/old/plots/plot.sh" --objective "$objective" \
      --data "$run/plots/data" --out "$run/old")")
    new+=("$(seconds "$build/plots/gaminimize-plot" --data "$run/plots/data" --out "$run/new")")
  done
  old_median=$(printf '%s\n' "${old[@]}" | median)
  new_median=$(printf '%s\n' "${new[@]}" | median)
  echo "| $objective, $n/$m/$g | $old_median | $new_median |" \
    "$(awk -v a="$new_median" -v b="$old_median" 'BEGIN { printf "%.2f", a / b }') |"
  rm -rf -- "$run"
done

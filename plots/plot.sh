#!/usr/bin/env bash
# Usage: plots/plot.sh [--objective 0|1|2] [--build gaminimize|gaminimize_asym]
#                      [--data DIR] [--out DIR]
# Turns the data files of a run into fitness.png, population_<g>.png for the first, a middle
# and the last population file, and evolution.gif. Defaults: objective 0, gaminimize,
# plots/data, plots/out. Pictures appear only when all of them were drawn.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)

objective=0
build=gaminimize
data=plots/data
out=plots/out

fail() {
  echo "plot: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case $1 in
    --objective) objective=${2-}; shift 2 || fail "--objective needs 0, 1 or 2" ;;
    --build) build=${2-}; shift 2 || fail "--build needs gaminimize or gaminimize_asym" ;;
    --data) data=${2-}; shift 2 || fail "--data needs a folder" ;;
    --out) out=${2-}; shift 2 || fail "--out needs a folder" ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) fail "unknown option '$1' (see --help)" ;;
  esac
done

case $objective in 0|1|2) ;; *) fail "--objective must be 0, 1 or 2, not '$objective'" ;; esac
case $build in
  gaminimize) x_root=25 ;;
  gaminimize_asym) x_root=25.001 ;;
  *) fail "--build must be gaminimize or gaminimize_asym, not '$build'" ;;
esac
command -v gnuplot >/dev/null || fail "gnuplot is missing; install the Debian package gnuplot-nox"
[ -d "$data" ] || fail "no data folder '$data'"

# The population files in generation order, each line "x<TAB>y" with two numbers.
mapfile -t generations < <(find "$data" -maxdepth 1 -type f -name 'generation_*' -printf '%f\n' |
  sed -n 's/^generation_\([0-9][0-9]*\)$/\1/p' | sort -n)
[ ${#generations[@]} -gt 0 ] || fail "no population file (generation_<number>) in '$data'"
number='-?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?'
for g in "${generations[@]}"; do
  bad=$(grep -n -v -E -m1 "^$number"$'\t'"$number\$" "$data/generation_$g" | cut -d: -f1 || true)
  [ -z "$bad" ] || fail "malformed line $bad in '$data/generation_$g' (expected x<TAB>y)"
done
history_lines=0
if [ -f "$data/avfitness" ]; then
  bad=$(grep -n -v -E -m1 "^$number\$" "$data/avfitness" | cut -d: -f1 || true)
  [ -z "$bad" ] || fail "malformed line $bad in '$data/avfitness' (expected one number)"
  history_lines=$(wc -l <"$data/avfitness")
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/.plot-XXXXXX")
trap 'rm -rf "$work"' EXIT
data=$(cd "$data" && pwd)

# The best member is line 1 of each file; file g holds the population after generation g+1.
if [ "$history_lines" -gt 0 ]; then
  for g in "${generations[@]}"; do
    [ "$g" -lt "$history_lines" ] && printf '%d\t%s\n' $((g + 1)) "$(head -n1 "$data/generation_$g")"
  done
else
  printf '0\t%s\n' "$(head -n1 "$data/generation_${generations[0]}")"
fi | grep -v $'\t$' >"$work/best.dat" || true

case $objective$x_root in
  0*) printf '54.737 87.8527\n' ;;
  1*) printf '50 50\n' ;;
  2"25") printf '32.3223 32.3223\n67.6777 32.3223\n32.3223 67.6777\n67.6777 67.6777\n' ;;
  2*) printf '67.6777 32.3223\n67.6777 67.6777\n' ;;
esac >"$work/minima.dat"
printf '%s\n' "${generations[@]}" >"$work/frames.txt"

settings="objective=$objective; x_root=$x_root; work='$work'; data='$data'; minima='$work/minima.dat'"
run_gnuplot() {  # SCRIPT SETTINGS...
  local script=$1
  shift
  (cd "$scripts" && gnuplot -e "$settings; $*" "$script") 2>"$work/gnuplot.log" ||
    fail "gnuplot failed on $script: $(tail -n 3 "$work/gnuplot.log")"
}

run_gnuplot fitness.gp "history='$data/avfitness'; best='$work/best.dat';" \
  "with_history=$([ "$history_lines" -gt 0 ] && echo 1 || echo 0); output='$work/fitness.png'"
last=$((${#generations[@]} - 1))
pictures=(fitness.png evolution.gif)
for index in 0 $((last / 2)) $last; do
  g=${generations[$index]}
  [ -f "$work/population_$g.png" ] && continue
  run_gnuplot population.gp "snapshot=$g; output='$work/population_$g.png'"
  pictures+=("population_$g.png")
done
run_gnuplot population.gp "frames='$work/frames.txt'; output='$work/evolution.gif'"

for picture in "${pictures[@]}"; do
  mv -f "$work/$picture" "$out/$picture"
done
echo "plot: wrote ${pictures[*]} to $out"

#!/usr/bin/env bash
# Usage: study/measure-statistics.sh [BUILD_FOLDER] [GROUPS] [ANALYSE]
# Measures what the analysis promises, by simulation with a known truth, through
# gaminimize-analyse (ANALYSE, by default the build's; another build's to compare) on synthetic
# tables of runs that study/measure_statistics.cpp writes, GROUPS groups (or pairs, programs,
# replicates) per case, 100 to a table:
#   - the comparison with the best: the share of groups with a false "worse" (a setting of the
#     best quality called worse) where no setting differs (4, 12 and 25 settings, R = 10, 30 and
#     100) and where a third do not and the others are far worse; its power, the share of the
#     worse settings of a gradient called worse, by their true A12 against the best; and beside
#     the best of groups that do not differ, the share of the others whose A12 interval lies
#     above one half;
#   - the coverage of the true A12 by its 95% interval, for continuous, discrete and study-like
#     values at R = 10, 30 and 100;
#   - the same false "worse" and power of groups whose runs are not paired by seed (every
#     other setting missing a tenth of the seeds; independent runs of unequal counts and seeds
#     of their own), compared as independent samples;
#   - the ranking across objectives: the share of programs with a false "worse" in
#     robustness.csv where no setting of N differs (3, 5 and 10 objectives, 4, 12 and 36
#     settings), and where the first half is best and the rest worse, with the power there;
#   - programs compared as programs (--compare programs): the share of tables with two alike
#     programs called distinguishable, where all are alike (3 and 6 programs, 3, 5 and 10
#     objectives) and where the first half is better, with the pairs found there;
#   - the coverage of the true ERT by its 95% interval at success probabilities from 0.02 to 1;
#   - the race (gaminimize-analyse --race) beside the textbook race (a Friedman test at 0.05 at
#     every look from 5 seeds, measure_statistics.cpp's frace) on null groups, one setting
#     shifted, a third tied at the top and ties in the values: the groups that lost a top
#     setting, the worse settings found and the runs each race made; then races on three real
#     grids (RACE_REPETITIONS each, 20 by default, with each plan FIRST,STEP of RACE_PLANS,
#     "default" by default), their survivors against the whole grid's verdict and their share
#     of its runs; RACE_ONLY=1 measures the races alone, RACE_GRIDS_ONLY=1 the real grids alone;
# each rate with its 95% Wilson interval. Then the README's example study (its 13% and 78%
# settings must stay "worse") and the time the command takes for 100,000 runs of 40
# generations. Prints the figures for study/PERFORMANCE.md. Takes about an hour at 2000 on 15
# cores, the races' part a quarter of an hour more at 1000. MEASURE_JOBS (5 by default) runs
# at once.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
groups=${2:-1000}
analyse=${3:-$build/analyse/gaminimize-analyse}
tables=$build/study/measure-statistics
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
batch=100
jobs=${MEASURE_JOBS:-5}
# One target and one budget: the ladder and the budgets are not measured here.
options="--no-pictures --targets 0.001 --budgets 30"
export tables analyse work batch options

# A table of the generator's arguments analysed: its folder, named by them.
analysed() {
  local name
  name=$work/$(echo "$*" | tr ' ' '-')
  "$tables" "$@" >"$name.csv"
  # shellcheck disable=SC2086
  "$analyse" "$name.csv" --out "$name" $options >/dev/null
  rm "$name.csv"
  echo "$name"
}

# awk with the columns of a CSV file by name: column["comparison"] is its number.
by_name='NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }'

# Groups of settings: per batch, "groups N", "false N" (groups with a top setting called
# worse), per role "ROLE N" and "worse-ROLE N", and beside the best of null groups "others N"
# and "above N" (a12_low above one half).
groups_batch() {
  groups_counts "$(analysed groups "$@")"
}
# The same of groups whose runs are not paired by seed (unpaired MODE DESIGN ...).
unpaired_batch() {
  groups_counts "$(analysed unpaired "$@")"
}
groups_counts() {
  local folder=$1
  awk -F, "$by_name"'
    { role = $1; sub(/.*-/, "", role); group = $column["objective"]
      groups[group] = 1; count[role]++
      if ($column["comparison"] == "worse") { worse[role]++; if (role == "top") wrong[group] = 1 }
      if ($column["comparison"] != "best") { others++; above += $column["a12_low"] > 0.5 } }
    END { print "groups", length(groups); print "false", length(wrong)
          for (r in count) { print r, count[r]; print "worse-" r, worse[r] + 0 }
          print "others", others + 0; print "above", above + 0 }' "$folder/summary.csv"
  rm -r "$folder"
}

# Pairs a, b: per batch "pairs N" and "covered N" (the interval, turned to a against b where b
# came out best, holds the truth) and "width W" (their sum).
pairs_batch() {
  pairs_counts "$(analysed pairs "$@")" "$1" "$2"
}
# The same of pairs whose runs are independent and unequal in number (unpaired-pairs KIND ...).
unpaired_pairs_batch() {
  pairs_counts "$(analysed unpaired-pairs "$@")" "$1" "$2"
}
pairs_counts() {
  local folder=$1 truth
  truth=$("$tables" truth "$2" "$3")
  awk -F, -v truth="$truth" "$by_name"'
    $column["comparison"] != "best" {
      low = $column["a12_low"]; high = $column["a12_high"]
      if ($1 ~ /-a$/) { t = 1 - high; high = 1 - low; low = t }
      pairs++; covered += low <= truth && truth <= high; width += high - low }
    END { print "pairs", pairs; print "covered", covered + 0; print "width", width }' \
    "$folder/summary.csv"
  rm -r "$folder"
}

# Programs ranked across objectives: per batch "programs N", "false N" (programs with a top
# setting called worse), "top N", "worse N" and "found N" (worse settings called worse).
ranking_batch() {
  local folder
  folder=$(analysed ranking "$@")
  awk -F, "$by_name"'
    { split($column["settings"], ids, " "); role = ids[1]; sub(/.*-/, "", role)
      programs[$column["program"]] = 1; count[role]++
      if ($column["comparison"] == "worse") {
        if (role == "top") wrong[$column["program"]] = 1; else found++ } }
    END { print "programs", length(programs); print "false", length(wrong)
          print "top", count["top"] + 0; print "worse", count["worse"] + 0
          print "found", found + 0 }' "$folder/robustness.csv"
  rm -r "$folder"
}
# Programs compared as programs, one table a replicate: per batch "replicates N", "false N"
# (replicates with two top programs, or where all are alike any two, called distinguishable),
# "across N" and "found N" (pairs of a top and a worse program, and those called distinguishable).
programs_batch() {
  local design=$1 programs=$2 objectives=$3 runs=$4 first=$5 r name
  for ((r = first; r < first + batch; r++)); do
    name=$work/programs-$design-$programs-$objectives-$runs-$r
    "$tables" programs "$design" "$programs" "$objectives" "$runs" "$r" >"$name.csv"
    # shellcheck disable=SC2086
    "$analyse" "$name.csv" --out "$name" --compare programs $options >/dev/null
    awk -F, -v r="$r" "$by_name"'
      { a = $column["program"] ~ /-top$/; b = $column["other"] ~ /-top$/
        called = $column["verdict"] == "distinguishable"
        if (a == b) { if (called) wrong = 1 } else { across++; found += called } }
      END { print "replicates", 1; print "false", wrong + 0
            print "across", across + 0; print "found", found + 0 }' "$name/program-pairs.csv"
    rm -r "$name" "$name.csv"
  done
}
export -f analysed groups_batch unpaired_batch groups_counts pairs_batch unpaired_pairs_batch \
  pairs_counts ranking_batch programs_batch
export by_name

# Every batch of a case in parallel, their counts summed: "NAME TOTAL" lines.
summed() {
  local kind=$1 count=$2
  shift 2
  seq 0 "$batch" $((count - 1)) | xargs -P "$jobs" -I{} bash -c "${kind}_batch $* {}" |
    awk '{ total[$1] += $2 } END { for (name in total) print name, total[name] }'
}

# "k of n" as a rate with its 95% Wilson interval.
rate() {
  awk -v k="$1" -v n="$2" 'BEGIN {
    if (n == 0) { printf "-"; exit }
    z = 1.959963984540054; p = k / n; shrink = 1 + z * z / n
    centre = (p + z * z / (2 * n)) / shrink
    half = z / shrink * sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    low = centre - half; high = centre + half
    if (low < 0) low = 0
    if (high > 1) high = 1
    printf "%.4f [%.4f, %.4f]", p, low, high }'
}

# The value of NAME in the summed counts.
value() {
  awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print 0 }'
}

# Races on groups: per batch "groups N", "false N" (groups that lost a top setting), "runs N"
# (all the race's runs), "shifted N" and "found N" (the settings worse than the top, and those
# that left). race_batch: the project's race, its first round and step given; frace_batch: the
# textbook race.
race_batch() {
  local design=$1 settings=$2 runs=$3 first_round=$4 step=$5 count=$6 first=$7 name
  name=$work/race-$design-$settings-$runs-$first_round-$step-$first
  "$tables" groups "$design" "$settings" "$runs" "$count" "$first" >"$name.csv"
  # shellcheck disable=SC2086
  "$analyse" "$name.csv" --out "$name" $options --race --race-first "$first_round" \
    --race-step "$step" >/dev/null
  rm "$name.csv"
  awk -F, "$by_name"'
    { role = $1; sub(/.*-/, "", role); group = $column["objective"]; groups[group] = 1
      runs += $column["runs"]; left = $column["left_race_in_round"] != ""
      if (role == "top") { if (left) wrong[group] = 1 } else { shifted++; found += left } }
    END { print "groups", length(groups); print "false", length(wrong); print "runs", runs
          print "shifted", shifted + 0; print "found", found + 0 }' "$name/summary.csv"
  rm -r "$name"
}
frace_batch() {
  "$tables" frace "$@"
}
export -f race_batch frace_batch

race_line() {
  local counts=$1 settings=$2 runs=$3
  local line
  line="false $(rate "$(value false <<<"$counts")" "$(value groups <<<"$counts")")"
  line+=", runs $(awk -v r="$(value runs <<<"$counts")" -v n="$(value groups <<<"$counts")" \
    -v all=$((settings * runs)) 'BEGIN { printf "%.4f", r / n / all }')"
  if [ "$(value shifted <<<"$counts")" != 0 ]; then
    line+=", found $(rate "$(value found <<<"$counts")" "$(value shifted <<<"$counts")")"
  fi
  echo "$line"
}
# Each grid with the race's plans: the first round and the step. RACE_GRIDS_ONLY=1 skips them
# for the real grids alone.
designs="null one partial ties"
if [ -n "${RACE_GRIDS_ONLY:-}" ]; then
  designs=""
else
  echo "races ($groups groups per case; rates with 95% Wilson intervals; runs: the mean share of" \
    "every seed of every setting)"
fi
for design in $designs; do
  for grid_plans in "4 30 3,2 5,5" "12 30 3,2 5,5" "4 100 3,2 5,5"; do
    read -r settings runs plans <<<"$grid_plans"
    echo "  $design, $settings settings, R = $runs:"
    for plan in $plans; do
      first_round=${plan%,*}
      step=${plan#*,}
      counts=$(summed race "$groups" "$design" "$settings" "$runs" "$first_round" "$step" "$batch")
      echo "    race, first $first_round, step $step: $(race_line "$counts" "$settings" "$runs")"
    done
    counts=$(summed frace "$groups" "$design" "$settings" "$runs" "$batch")
    echo "    textbook race: $(race_line "$counts" "$settings" "$runs")"
  done
done
# The race on real grids: the grid studied whole at seeds 1..R, then raced again and again on
# other seeds (--first-seed 1 + k R): the races whose survivors hold a setting of the whole
# grid's verdicts (best or not distinguishable), and the share of the whole grid's runs each
# made (mean and largest).
race_efficiency() {
  local name=$1 runs=$2 repetitions=$3 plan=$4 found=0 shares="" k good folder plan_options=""
  shift 4
  [ "$plan" = default ] || plan_options="--race-first ${plan%,*} --race-step ${plan#*,}"
  "$build/study/gaminimize-study" "$@" --runs "$runs" --jobs "$jobs" --no-pictures \
    --no-generation-tables --out "$work/whole" >/dev/null
  good=$(awk -F, "$by_name"'$column["comparison"] != "worse" { print $1 }' \
    "$work/whole/summary.csv")
  for k in $(seq 1 "$repetitions"); do
    folder=$work/race-$k
    # shellcheck disable=SC2086
    "$build/study/gaminimize-study" "$@" --runs "$runs" --jobs "$jobs" --race $plan_options \
      --first-seed $((1 + k * runs)) --no-pictures --no-generation-tables --out "$folder" >/dev/null
    if awk -F, "$by_name"'$column["left_race_in_round"] == "" { print $1 }' \
      "$folder/summary.csv" | grep -qxF "$good"; then
      found=$((found + 1))
    fi
    shares+=" $(awk -F, -v runs="$runs" "$by_name"'{ made += $column["runs"]; n++ }
      END { printf "%.4f", made / (n * runs) }' "$folder/summary.csv")"
    rm -r "$folder"
  done
  rm -r "$work/whole"
  echo "  $name, plan $plan: survivors with the whole grid's best or one not distinguishable" \
    "from it $(rate "$found" "$repetitions"); runs $(echo "$shares" | tr ' ' '\n' | awk 'NF {
      sum += $1; n++; if ($1 > most) most = $1 }
      END { printf "%.4f of the whole grid'"'"'s on average, %.4f at the most", sum / n, most }')"
}
repetitions=${RACE_REPETITIONS:-20}
echo "the race on real grids ($repetitions races each on other seeds, each plan of RACE_PLANS:" \
  "FIRST,STEP or default)"
for plan in ${RACE_PLANS:-default}; do
  race_efficiency "README's example grid, R = 100" 100 "$repetitions" "$plan" --objective 0 \
    --population 50,100,200 --children 50,100 --generations 40
  for objective in 1 2; do
    race_efficiency "objective $objective, 5 x 5 x 2, R = 30" 30 "$repetitions" "$plan" \
      --objective "$objective" --population 10,20,50,100,200 --children 10,20,50,100,200 \
      --generations 10,40
  done
done
if [ -n "${RACE_ONLY:-}" ]; then
  exit 0
fi

echo "the comparison with the best ($groups groups per case; rates with 95% Wilson intervals)"
echo "  where no setting differs: groups with a false 'worse'; beside the best, others with a12_low above 0.5"
for settings in 4 12 25; do
  for runs in 10 30 100; do
    counts=$(summed groups "$groups" null "$settings" "$runs" "$batch")
    echo "    $settings settings, R = $runs: false worse $(rate "$(value false <<<"$counts")" \
      "$(value groups <<<"$counts")"), above 0.5 $(rate "$(value above <<<"$counts")" \
      "$(value others <<<"$counts")")"
  done
done
echo "  a third alike and best, the others far worse (true A12 about 0.85): groups with a false 'worse'; the others found"
for settings in 4 12 25; do
  for runs in 10 30; do
    counts=$(summed groups "$groups" partial "$settings" "$runs" "$batch")
    echo "    $settings settings, R = $runs: false worse $(rate "$(value false <<<"$counts")" \
      "$(value groups <<<"$counts")"), found $(rate "$(value worse-large <<<"$counts")" \
      "$(value large <<<"$counts")")"
  done
done
echo "  a gradient from the best to 2 worse: the worse settings called worse, by their true A12"
for settings in 4 12 25; do
  for runs in 10 30; do
    counts=$(summed groups "$groups" gradient "$settings" "$runs" "$batch")
    line="    $settings settings, R = $runs:"
    for role in small medium large; do
      line+=" $role $(rate "$(value "worse-$role" <<<"$counts")" "$(value "$role" <<<"$counts")")"
    done
    echo "$line; false worse $(rate "$(value false <<<"$counts")" "$(value groups <<<"$counts")")"
  done
done

# The same cases with runs not paired by seed, compared as independent samples.
for mode in missing disjoint; do
  echo "  runs unpaired ($mode): where no setting differs, groups with a false 'worse'"
  for settings in 4 12 25; do
    line="    $settings settings:"
    for runs in 10 30 100; do
      counts=$(summed unpaired "$groups" "$mode" null "$settings" "$runs" "$batch")
      line+=" R = $runs $(rate "$(value false <<<"$counts")" "$(value groups <<<"$counts")")"
    done
    echo "$line"
  done
  echo "  runs unpaired ($mode): a third alike and best, the others far worse: false 'worse'; the others found"
  for settings in 4 12 25; do
    for runs in 10 30; do
      counts=$(summed unpaired "$groups" "$mode" partial "$settings" "$runs" "$batch")
      echo "    $settings settings, R = $runs: false worse $(rate "$(value false <<<"$counts")" \
        "$(value groups <<<"$counts")"), found $(rate "$(value worse-large <<<"$counts")" \
        "$(value large <<<"$counts")")"
    done
  done
done

echo "A12 interval coverage of the true A12 ($groups pairs per case; mean width)"
for kind in continuous discrete study; do
  for shift_correlation in "0 0.5" "0.8 0.5" "1.5 0.5" "0.8 0"; do
    read -r shift correlation <<<"$shift_correlation"
    line="  $kind, A12 $("$tables" truth "$kind" "$shift"), seed share $correlation:"
    for runs in 10 30 100; do
      counts=$(summed pairs "$groups" "$kind" "$shift" "$correlation" "$runs" "$batch")
      line+=" R = $runs $(rate "$(value covered <<<"$counts")" "$(value pairs <<<"$counts")")"
      line+=" ($(awk -v w="$(value width <<<"$counts")" -v n="$groups" 'BEGIN { printf "%.3f", w / n }'))"
    done
    echo "$line"
  done
done

echo "A12 interval coverage of runs not paired by seed (b's a fifth fewer; mean width)"
for kind in continuous discrete study; do
  for shift in 0 0.8 1.5; do
    line="  $kind, A12 $("$tables" truth "$kind" "$shift"):"
    for runs in 10 30 100; do
      counts=$(summed unpaired_pairs "$groups" "$kind" "$shift" "$runs" "$batch")
      line+=" R = $runs $(rate "$(value covered <<<"$counts")" "$(value pairs <<<"$counts")")"
      line+=" ($(awk -v w="$(value width <<<"$counts")" -v n="$groups" 'BEGIN { printf "%.3f", w / n }'))"
    done
    echo "$line"
  done
done

echo "the ranking across objectives ($groups programs per case)"
for design in null half; do
  for objectives in 3 5 10; do
    for configurations in 4 12 36; do
      counts=$(summed ranking "$groups" "$design" "$objectives" "$configurations" 3 "$batch")
      line="  $design, $objectives objectives, $configurations settings: false worse"
      line+=" $(rate "$(value false <<<"$counts")" "$(value programs <<<"$counts")")"
      if [ "$design" = half ]; then
        line+=", found $(rate "$(value found <<<"$counts")" "$(value worse <<<"$counts")")"
      fi
      echo "$line"
    done
  done
done

echo "programs compared as programs, every pair across objectives ($groups tables per case)"
for design in null half; do
  for programs in 3 6; do
    for objectives in 3 5 10; do
      counts=$(summed programs "$groups" "$design" "$programs" "$objectives" 10)
      line="  $design, $programs programs, $objectives objectives: false distinguishable"
      line+=" $(rate "$(value false <<<"$counts")" "$(value replicates <<<"$counts")")"
      if [ "$design" = half ]; then
        line+=", found $(rate "$(value found <<<"$counts")" "$(value across <<<"$counts")")"
      fi
      echo "$line"
    done
  done
done

# Runs of 20 generations of 30 evaluations whose first success is uniform in 1..20: the true
# ERT is 30 * 21 / 2 + (1 - p) / p * 600.
ert_coverage() {
  local rate=$1 runs=$2 folder
  folder=$(analysed ert "$rate" "$runs" "$groups")
  awk -F, -v p="$rate" "$by_name"'{
      truth = 315 + (1 - p) / p * 600
      high = $column["ert_high"] == "inf" ? 1e308 : $column["ert_high"]
      covered += $column["ert_low"] <= truth && truth <= high; n++ }
    END { print covered, n }' "$folder/summary.csv"
}
echo "ERT interval coverage of the true ERT ($groups replicates)"
for p in 0.02 0.05 0.1 0.2 0.5 0.8 0.95 1; do
  line="  p = $p:"
  for runs in 30 100; do
    read -r covered n <<<"$(ert_coverage "$p" "$runs")"
    line+=" R = $runs $(rate "$covered" "$n")"
  done
  echo "$line"
done

echo "the README's example study: each setting against the best"
"$build/study/gaminimize-study" --objective 0 --population 50,100,200 --children 50,100 \
  --generations 40 --runs 100 --no-pictures --out "$work/study-a" >/dev/null
"$analyse" "$work/study-a/runs.csv" --out "$work/study-a-again" --no-pictures >/dev/null
cut -d, -f1,11,14,17,18,19,20,21 "$work/study-a-again/summary.csv" | column -t -s,

# 100,000 runs of 40 generations: 250 null groups of 4 settings of 100 runs, each run carried
# on for 20 more generations at its final best-so-far.
"$tables" groups null 4 100 250 0 | awk -F, '
  function carry_on(  i, last, row) {
    split(rows[n - 1], last, ",")
    for (i = 0; i < n; i++) print rows[i]
    for (i = 0; i < n; i++) {
      split(rows[i], row, ",")
      print row[1] "," row[2] "," row[3] "," row[4] "," row[5] "," row[6] + 600 "," last[7] "," row[8]
    }
    n = 0
  }
  NR == 1 { print; next }
  { run = $1 "," $5; if (n > 0 && run != previous) carry_on(); previous = run; rows[n++] = $0 }
  END { carry_on() }' >"$work/speed.csv"
start=$(date +%s.%N)
"$analyse" "$work/speed.csv" --out "$work/speed" --no-pictures >/dev/null
echo "gaminimize-analyse of 100,000 runs x 40 generations ($(du -m "$work/speed.csv" | cut -f1) MB):" \
  "$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s"

# shellcheck shell=bash
# The measuring that bench/measure-analysis.sh and study/measure-million.sh share; sourced, with
# $work set to a folder of the caller's. A measure line is "wall cpu peak threads load": wall and
# CPU (user + system) seconds, peak resident MiB, the most threads the process ran at once and
# the 1-minute load average as it started.
: "${work:?the caller sets work to a folder of its own}"

# The load average of the last 1, 5 and 15 minutes.
load_now() {
  cut -d' ' -f1-3 /proc/loadavg
}

# The most threads that process $1 runs at once, looked at every 20 ms until process $2 ends.
most_threads() {
  local pid=$1 watched=$2 most=0 key value
  while kill -0 "$watched" 2>/dev/null; do
    while read -r key value; do
      if [ "$key" = Threads: ]; then
        [ "$value" -gt "$most" ] && most=$value
        break
      fi
    done 2>/dev/null <"/proc/$pid/status" || true
    sleep 0.02
  done
  echo "$most"
}

# Runs the command once, its standard output to /dev/null, and prints its measure line; stops
# the script with the command's standard error when it fails. The wall time is the clock's
# around GNU time (which gives only hundredths), its start included.
measure() {
  local load child="" start end
  load=$(cut -d' ' -f1 /proc/loadavg)
  start=$(date +%s%N)
  /usr/bin/time -f '%e %U %S %M' -o "$work/measure.time" "$@" >/dev/null 2>"$work/measure.err" &
  local timer=$!
  # GNU time's child is the command.
  while [ -z "$child" ] && kill -0 "$timer" 2>/dev/null; do
    read -r child _ 2>/dev/null <"/proc/$timer/task/$timer/children" || true
  done
  echo 0 >"$work/measure.threads"
  [ -n "$child" ] && most_threads "$child" "$timer" >"$work/measure.threads" &
  local poller=$! status=0
  wait "$timer" || status=$?
  end=$(date +%s%N)
  wait "$poller" || true
  if [ "$status" -ne 0 ]; then
    echo "failed: $*" >&2
    cat "$work/measure.err" >&2
    exit 1
  fi
  awk -v wall=$((end - start)) -v most="$(cat "$work/measure.threads")" -v load="$load" \
    '{ printf "%.3f %.2f %.0f %d %s\n", wall / 1e9, $2 + $3, $4 / 1024, most, load }' \
    "$work/measure.time"
}

# Runs the functions named for $1 rounds, appending each one's output to $work/NAME; every round
# starts one further along the list, so that a slow moment of a shared machine falls on all.
alternate() {
  local rounds=$1 r k name
  shift
  local names=("$@")
  for name in "${names[@]}"; do
    : >"$work/$name"
  done
  for ((r = 0; r < rounds; r++)); do
    for ((k = 0; k < ${#names[@]}; k++)); do
      name=${names[(k + r) % ${#names[@]}]}
      "$name" >>"$work/$name"
    done
  done
}

# "median lowest highest" of the numbers on standard input, one a line.
spread() {
  sort -g | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.3g (%.3g to %.3g)", m, v[1], v[NR] }'
}

# The measure lines of $work/NAME in a few words: wall and CPU seconds with their spread, the
# highest peak memory and thread count and the range of the load.
described() {
  local file=$work/$1
  echo "wall $(cut -d' ' -f1 "$file" | spread) s, CPU $(cut -d' ' -f2 "$file" | spread) s," \
    "peak $(cut -d' ' -f3 "$file" | sort -n | tail -n 1) MiB," \
    "up to $(cut -d' ' -f4 "$file" | sort -n | tail -n 1) threads," \
    "load $(cut -d' ' -f5 "$file" | sort -g | head -n 1) to $(cut -d' ' -f5 "$file" | sort -g | tail -n 1)"
}

# Round by round, the times of $work/$1 over the sum of those of the others (field 1: wall,
# 2: CPU), then their median and spread: "FIELD-ratio median (lowest to highest)".
ratio_of() {
  local field=$1 measured=$2
  shift 2
  local files=("$work/$measured")
  for name in "$@"; do
    files+=("$work/$name")
  done
  paste -d' ' "${files[@]}" |
    awk -v f="$field" -v n="${#files[@]}" '{ r = 0; for (i = 1; i < n; ++i) r += $(f + 5 * i)
                                              print $f / r }' | spread
}

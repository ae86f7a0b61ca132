# Sourced by the benchmarks' run-once checks: expect NAME GOT WANTED counts a mismatch in
# failures and says it.
failures=0

expect() {
  if [ "$2" != "$3" ]; then
    echo "$1: got '$2', wanted '$3'"
    failures=$((failures + 1))
  fi
}

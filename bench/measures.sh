# The measures every benchmark prints; sourced by bench/run.sh and
# bench/beside_split.sh.

# Runs the command $@ after a sync and prints its wall time in seconds;
# fails as the command fails.
seconds_of() {
  local start end
  sync
  start=$(date +%s%N)
  "$@" || return
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints a measure beside its target and whether it was met; a missed
# target sets `missed`, which the benchmark's exit status gives.
missed=0
check() {  # name, value, operator, limit
  local verdict=met
  awk -v v="$2" -v l="$4" "BEGIN { exit !(v $3 l) }" || { verdict=MISSED; missed=1; }
  printf '  %-36s %10s   target %s %s   %s\n' "$1" "$2" "$3" "$4" "$verdict"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

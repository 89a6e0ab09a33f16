# What the benchmarks of the companion programs share; sourced by
# bench/map.sh, bench/diff.sh, bench/rebuild.sh, bench/merge.sh and
# bench/manifest.sh, which define `timed`
# (it runs a case, `split DIR` among them, and prints its wall time),
# `rounds` and `work` first.

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Times the case $1 beside the split over `rounds` rounds, alternating
# which runs first, each split into a fresh directory; with SPLIT_SECONDS
# (bench/run.sh passes the median of its fresh splits of the same dump, from
# the same run) the split is not timed again. Sets med_split and med_case.
time_beside_split() {
  local case=$1 split_times=${SPLIT_SECONDS:-} case_times= round
  for ((round = 0; round < rounds; round++)); do
    if [[ -n ${SPLIT_SECONDS:-} ]]; then
      case_times+="$(timed "$case") "
    elif ((round % 2)); then
      case_times+="$(timed "$case") " split_times+="$(timed split "$work/split-$round") "
    else
      split_times+="$(timed split "$work/split-$round") " case_times+="$(timed "$case") "
    fi
  done
  med_split=$(tr ' ' '\n' <<<"$split_times" | grep . | median)
  med_case=$(tr ' ' '\n' <<<"$case_times" | grep . | median)
}

missed=0
check() {  # name, value, operator, limit
  local verdict=met
  awk -v v="$2" -v l="$4" "BEGIN { exit !(v $3 l) }" || { verdict=MISSED; missed=1; }
  printf '  %-30s %10s   target %s %s   %s\n' "$1" "$2" "$3" "$4" "$verdict"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

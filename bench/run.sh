#!/usr/bin/env bash
# The split benchmark: the tool against the one-thread floor
# (bench/floor_writer.cc), on a 64 MiB dump of 256 units whose block numbers
# are all distinct and on a 256 MiB dump of 1024 units whose numbers recur
# about four times, as in a real flash file system.
#
#   bench/run.sh            # ROUNDS=4 by default; keep it even
#
# Each round times the tool and the floor side by side, the one first in
# even rounds and the other in odd ones, every run after a sync:
#   fresh      the 256-unit dump into a directory that does not exist
#   warm       the same again over that output, its data still in memory
#   cold       the same again, the old files' data dropped from memory first
#   recurring  the 1024-unit dump into a directory that does not exist
# The tool runs with standard output to a file and standard input empty.
# Prints the medians and, as ratios of medians taken in this one run, each
# measure against its target, with the system calls per written block and
# the peak memory; exits 1 if a target is missed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
rounds=${ROUNDS:-4}
source "$root/bench/measures.sh"

need=()
command -v strace >/dev/null || need+=(strace)
[[ -x /usr/bin/time ]] || need+=(time)
if ((${#need[@]})); then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j >/dev/null
for helper in floor_writer drop_cached_data; do
  g++ -O2 -std=c++20 -o "$build/$helper" "$root/bench/$helper.cc"
done

work=$build/bench-work
rm -rf "$work" && mkdir -p "$work"
"$build/make_dump" "$work/dump.raw" 256 >/dev/null
"$build/make_dump" "$work/recurring.raw" 1024 >/dev/null
image_kib=$(( $(stat -c %s "$work/dump.raw") / 1024 ))

# Runs `tool` or `floor` on dump $2 in directory $3 (output in $3/_$2) and
# prints its wall time in seconds.
timed() {
  local what=$1 dump=$2 dir=$3
  mkdir -p "$dir"
  ln -sf "../$dump" "$dir/$dump"
  seconds_of "run_$what" "$dump" "$dir"
}
run_tool() { (cd "$2" && "$build/quarnix3" "$1" </dev/null >out.txt); }
run_floor() { "$build/floor_writer" "$work/$1" "$2/_$1"; }

# Removes directories side by side: on a file system mounted with discard
# each unlinked file waits for the device, and one tree takes seconds.
remove_trees() {
  local dir
  for dir in "$@"; do rm -rf "$dir" & done
  wait
}


declare -A times
for ((round = 0; round < rounds; round++)); do
  order=(tool floor)
  if ((round % 2)); then order=(floor tool); fi
  remove_trees "$work"/tool "$work"/floor "$work"/tool-recurring "$work"/floor-recurring
  for what in "${order[@]}"; do
    times[${what}_fresh]+="$(timed "$what" dump.raw "$work/$what") "
  done
  for what in "${order[@]}"; do
    times[${what}_warm]+="$(timed "$what" dump.raw "$work/$what") "
  done
  for what in "${order[@]}"; do
    sync
    "$build/drop_cached_data" "$work/$what/_dump.raw"
    times[${what}_cold]+="$(timed "$what" dump.raw "$work/$what") "
  done
  for what in "${order[@]}"; do
    times[${what}_recurring]+="$(timed "$what" recurring.raw "$work/$what-recurring") "
  done
  line="round $((round + 1)) of $rounds, ${order[0]} first; tool / floor, s:"
  for measure in fresh warm cold recurring; do
    tool_times=(${times[tool_$measure]}) floor_times=(${times[floor_$measure]})
    line+="  $measure ${tool_times[round]} / ${floor_times[round]}"
  done
  echo "$line" >&2
done

measures=(fresh warm cold recurring)
for what in tool floor; do
  for measure in "${measures[@]}"; do
    declare "med_${what}_$measure=$(tr ' ' '\n' <<<"${times[${what}_$measure]}" | grep . | median)"
  done
done
blocks=$(find "$work/tool/_dump.raw" -type f | wc -l)

# System calls per written block, standard output to a file, into a fresh
# directory and again over its output; then the peak resident memory of a
# whole run. The "total" line reads: % seconds usecs/call calls [errors] total.
probe=$work/probe
mkdir "$probe" && ln -s ../dump.raw "$probe/dump.raw"
calls_per_block() {
  (cd "$probe" && strace -c -f -o ../strace.txt "$build/quarnix3" dump.raw </dev/null >out.txt)
  awk -v blocks="$blocks" '$NF == "total" { printf "%.4f", $4 / blocks }' "$work/strace.txt"
}
calls_fresh=$(calls_per_block)
calls_rerun=$(calls_per_block)
peak_kib=$(cd "$probe" && /usr/bin/time -f %M "$build/quarnix3" dump.raw </dev/null 2>&1 >out.txt | tail -1)

report() { printf '  %-36s %10s\n' "$1" "$2"; }

echo
echo "dumps: 256 units, $((image_kib / 1024)) MiB, $blocks files written per run; 1024 units whose numbers recur; $rounds rounds"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "file system: $(findmnt -n -o FSTYPE,OPTIONS --target "$work")"
echo
printf '  %-12s %10s %10s\n' "median, s" tool floor
for measure in "${measures[@]}"; do
  tool_var=med_tool_$measure floor_var=med_floor_$measure
  printf '  %-12s %10s %10s\n' "$measure" "${!tool_var}" "${!floor_var}"
done
echo
check "tool / floor, fresh" "$(ratio "$med_tool_fresh" "$med_floor_fresh")" "<=" 1.05
check "tool / floor, warm rerun" "$(ratio "$med_tool_warm" "$med_floor_warm")" "<=" 1.05
check "tool / floor, recurring numbers" "$(ratio "$med_tool_recurring" "$med_floor_recurring")" "<=" 1.05
check "tool warm rerun / tool fresh" "$(ratio "$med_tool_warm" "$med_tool_fresh")" "<=" 0.5
report "tool / floor, cold rerun" "$(ratio "$med_tool_cold" "$med_floor_cold")"
report "tool cold rerun / tool fresh" "$(ratio "$med_tool_cold" "$med_tool_fresh")"
check "system calls per block, fresh" "$calls_fresh" "<=" 4.02
check "system calls per block, rerun" "$calls_rerun" "<=" 4.02
check "peak memory, KiB" "$peak_kib" "<=" "$((image_kib + 4096))"
remove_trees "$work"/tool "$work"/floor "$work"/tool-recurring "$work"/floor-recurring "$probe"
rm -rf "$work"
# quarnix3-map's text report beside the split, on the same dump.
SPLIT_SECONDS=$med_tool_fresh "$root/bench/map.sh" || missed=1
# quarnix3-diff's check of a tree against its dump, on the same dump.
SPLIT_SECONDS=$med_tool_fresh "$root/bench/diff.sh" || missed=1
# quarnix3-rebuild with one edited block beside the split, on the same dump.
SPLIT_SECONDS=$med_tool_fresh "$root/bench/rebuild.sh" || missed=1
# quarnix3-merge of three reads beside the split, on the same dump.
SPLIT_SECONDS=$med_tool_fresh "$root/bench/merge.sh" || missed=1
# quarnix3-map --manifest beside the split and sha256sum, on the same dump.
SPLIT_SECONDS=$med_tool_fresh "$root/bench/manifest.sh" || missed=1
exit $missed

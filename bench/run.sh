#!/usr/bin/env bash
# The split benchmark: the tool against `split -b 1024` and against the
# one-thread floor (bench/floor_writer.cc), on a 64 MiB dump of 256 units.
#
#   bench/run.sh            # ROUNDS=7 by default
#
# Each round times, in rotating order and each into a fresh directory:
#   tool   quarnix3, standard output to a file, standard input empty
#   split  split -b 1024 on the same dump
#   floor  floor_writer: create, write, close per used block, nothing else
# then the rewrite scenario: tool and floor again over their own output.
# Prints the medians, the ratios, the system calls per written block and the
# peak memory, each against its target; exits 1 if a target is missed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
rounds=${ROUNDS:-7}
units=256

need=()
command -v strace >/dev/null || need+=(strace)
[[ -x /usr/bin/time ]] || need+=(time)
if ((${#need[@]})); then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARNIX3_TESTS=OFF >/dev/null
cmake --build "$build" -j >/dev/null
g++ -O2 -std=c++20 -o "$build/floor_writer" "$root/bench/floor_writer.cc"

work=$build/bench-work
rm -rf "$work" && mkdir -p "$work"
"$build/make_dump" "$work/dump.raw" "$units" >/dev/null
image_kib=$(( $(stat -c %s "$work/dump.raw") / 1024 ))

# Runs one case in directory $2 and prints its wall time in seconds.
timed() {
  local what=$1 dir=$2 start end
  mkdir -p "$dir"
  sync
  start=$(date +%s%N)
  case $what in
    tool) (cd "$dir" && ln -sf ../dump.raw dump.raw && "$build/quarnix3" dump.raw </dev/null >out.txt) ;;
    split) (cd "$dir" && split -a 4 -b 1024 ../dump.raw) ;;
    floor) "$build/floor_writer" "$work/dump.raw" "$dir/_dump.raw" ;;
  esac
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times
order=(tool split floor)
for ((round = 0; round < rounds; round++)); do
  rm -rf "$work"/tool "$work"/split "$work"/floor
  for ((k = 0; k < 3; k++)); do
    what=${order[(round + k) % 3]}
    times[$what]+="$(timed "$what" "$work/$what") "
  done
  rewrite_order=(tool floor)  # the rewrite scenario, over their own output
  if ((round % 2)); then rewrite_order=(floor tool); fi
  for what in "${rewrite_order[@]}"; do
    times[${what}_rewrite]+="$(timed "$what" "$work/$what") "
  done
  echo "round $((round + 1)) of $rounds done" >&2
done

for what in tool split floor tool_rewrite floor_rewrite; do
  declare "med_$what=$(tr ' ' '\n' <<<"${times[$what]}" | grep . | median)"
done
blocks=$(find "$work/tool/_dump.raw" -type f | wc -l)

# System calls per written block, standard output to a file.
rm -rf "$work/strace" && mkdir "$work/strace" && ln -s ../dump.raw "$work/strace/dump.raw"
(cd "$work/strace" && strace -c -f -o ../strace.txt "$build/quarnix3" dump.raw </dev/null >out.txt)
# The "total" line reads: % seconds usecs/call calls [errors] total.
calls=$(awk '$NF == "total" { print $4 }' "$work/strace.txt")

# Peak resident memory of a whole run.
rm -rf "$work/memory" && mkdir "$work/memory" && ln -s ../dump.raw "$work/memory/dump.raw"
peak_kib=$(cd "$work/memory" && /usr/bin/time -f %M "$build/quarnix3" dump.raw </dev/null 2>&1 >out.txt | tail -1)

missed=0
check() {  # name, value, operator, limit
  local verdict=met
  awk -v v="$2" -v l="$4" "BEGIN { exit !(v $3 l) }" || { verdict=MISSED; missed=1; }
  printf '  %-30s %10s   target %s %s   %s\n' "$1" "$2" "$3" "$4" "$verdict"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo
echo "dump: $units units, $((image_kib / 1024)) MiB, $blocks files written per run; $rounds rounds"
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(df -T "$work" | awk 'NR == 2 { print $2 }')"
echo
printf '  %-14s %8s s\n' "tool" "$med_tool" "split" "$med_split" "floor" "$med_floor" \
  "tool, rewrite" "$med_tool_rewrite" "floor, rewrite" "$med_floor_rewrite"
echo
check "tool / floor" "$(ratio "$med_tool" "$med_floor")" "<=" 1.05
check "tool / floor, rewrite" "$(ratio "$med_tool_rewrite" "$med_floor_rewrite")" "<=" 1.05
check "tool / split" "$(ratio "$med_tool" "$med_split")" "<=" 0.55
check "system calls per block" "$(ratio "$calls" "$blocks")" "<=" 3.02
check "peak memory, KiB" "$peak_kib" "<=" "$((image_kib + 4096))"
rm -rf "$work"
# quarnix3-map's text report beside the split, on the same dump.
"$root/bench/map.sh" || missed=1
exit $missed

# What the benchmarks of the companion programs share; sourced by
# bench/map.sh, bench/diff.sh, bench/rebuild.sh, bench/merge.sh and
# bench/manifest.sh, which set `rounds`, call set_up_beside_split, and
# define `timed` (it runs one of their cases and prints its wall time, most
# often through seconds_of) before they time anything.

source "$(dirname "${BASH_SOURCE[0]}")/measures.sh"

# Builds the Release tree of the benchmarks (without GoogleTest) and makes
# the 64 MiB dump of 256 units, whose block numbers are all distinct, in a
# fresh folder $build/$1-work; sets root, build, units, work and image_kib.
set_up_beside_split() {
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=$root/build-bench
  units=256
  [[ -x /usr/bin/time ]] || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time; }
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j >/dev/null
  work=$build/$1-work
  rm -rf "$work" && mkdir -p "$work"
  "$build/make_dump" "$work/dump.raw" "$units" >/dev/null
  image_kib=$(( $(stat -c %s "$work/dump.raw") / 1024 ))
}

# Splits the dump into the fresh directory $1, standard output to a file
# and standard input empty, and prints the split's wall time in seconds.
# Trees are removed together at the end: on a file system mounted with
# discard every unlinked file waits for the device.
timed_split() {
  mkdir -p "$1" && ln -s ../dump.raw "$1/dump.raw"
  seconds_of split_into "$1"
}
split_into() { (cd "$1" && "$build/quarnix3" dump.raw </dev/null >out.txt); }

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
      case_times+="$(timed "$case") " split_times+="$(timed_split "$work/split-$round") "
    else
      split_times+="$(timed_split "$work/split-$round") " case_times+="$(timed "$case") "
    fi
  done
  med_split=$(tr ' ' '\n' <<<"$split_times" | grep . | median)
  med_case=$(tr ' ' '\n' <<<"$case_times" | grep . | median)
}

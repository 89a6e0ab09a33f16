#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for the
# given number of seconds (default 60), from seeds made of the tests' dumps
# and of make_dump's (make_fuzz_seeds), and from the corpus earlier runs
# kept in build-fuzz/corpus/TARGET/. A crash, a sanitizer report or a
# broken check fails its target: the input that caused it is kept in
# build-fuzz/crashes/TARGET/, and the script names it and fails once every
# target has run. The other targets run all the same.
#
#   fuzz/run.sh [seconds] [target...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=$root/build-fuzz

# Each target with the longest input it takes. The model's own targets
# touch no file and try a thousand inputs a second and more, the page's
# exports driven as the page calls them among them; split_fuzzer runs the
# programs' code over trees of files, a few inputs a second.
targets=(
  "dump_map_fuzzer 8192"
  "split_comparison_fuzzer 16384"
  "read_vote_fuzzer 20000"
  "exports_fuzzer 4096"
  "split_fuzzer 790529"
)
if (($# > 0)); then
  chosen=()
  for name in "$@"; do
    found=
    for target in "${targets[@]}"; do [[ ${target%% *} == "$name" ]] && found=$target; done
    [[ -n $found ]] || { echo "fuzz/run.sh: no fuzz target $name" >&2; exit 2; }
    chosen+=("$found")
  done
  targets=("${chosen[@]}")
fi

CXX=clang++ cmake -S "$root" -B "$build" -DQUARNIX3_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 >/dev/null

# The seeds, made afresh: the tests' fixture dumps and make_dump's.
seeds=$build/seeds
rm -rf "$seeds" "$build/seed-dumps"
mkdir -p "$build/seed-dumps"
for dump in "made-short 0 700" "made-one-unit 1" "made-unit-and-a-cut-block 1 3000" "made-two-units 2"; do
  set -- $dump
  "$build/make_dump" "$build/seed-dumps/$1.raw" "$2" "${3:-0}" >/dev/null
done
"$build/make_fuzz_seeds" "$seeds" "$build"/seed-dumps/*.raw

# split_fuzzer writes its trees in the current directory: a scratch
# directory, in memory where there is room. A crashing run ends libFuzzer
# without returning, so the trap removes it.
memory=/dev/shm
[[ -d $memory && -w $memory ]] || memory=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$memory/quarnix3-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
  set -- $target
  name=$1 longest=$2
  corpus=$build/corpus/$name crashes=$build/crashes/$name log=$build/logs/$name.log
  mkdir -p "$corpus" "$crashes" "$build/logs"
  started=$scratch/started-$name
  touch "$started"
  status=0
  (cd "$scratch" && "$build/$name" -artifact_prefix="$crashes/" -max_total_time="$seconds" \
    -max_len="$longest" -timeout=30 -print_final_stats=1 "$corpus" "$seeds/$name") >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "$name: ${runs:-?} inputs in ${seconds} s, ${rate:-?} a second"
  if ((status != 0)); then
    grep -E '^(fuzz check failed|==[0-9]+==ERROR|SUMMARY)' "$log" | head -n 5 >&2 || true
    kept=$(find "$crashes" -type f -newer "$started" ! -name 'slow-unit-*')
    echo "$name: failed (status $status); the input is kept in: ${kept:-$crashes/}; the log in $log" >&2
    failed+=("$name")
  fi
done
if ((${#failed[@]} > 0)); then
  echo "fuzz/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi

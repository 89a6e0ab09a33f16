#!/usr/bin/env bash
# Builds the splitter's fuzz target with clang and libFuzzer and runs it for
# the given number of seconds (default 60), starting from seed dumps made by
# make_dump. A crash, a sanitizer report or a difference from
# the model fails the run and leaves the input that caused it in the
# directory the script was started from (crash-*). The target writes its
# trees in a scratch directory of this script's, removed at the end.
#
#   fuzz/run.sh [seconds]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz

CXX=clang++ cmake -S "$root" -B "$build" -DQUARNIX3_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j >/dev/null

corpus=$build/corpus
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$corpus" "$seeds"
: >"$seeds/empty"
# Raw images (first byte even), made by make_dump.
for dump in "short 0 700" "one-unit 1" "unit-and-a-cut-block 1 3000" "two-units 2"; do
  set -- $dump
  "$build/make_dump" "$build/$1.raw" "$2" "${3:-0}" >/dev/null
  { printf '\x00'; cat "$build/$1.raw"; } >"$seeds/raw-$1"
done
# Compact images (first byte odd): a length, then the unit headers.
header() { dd if="$build/two-units.raw" bs=1024 skip="$1" count=1 status=none; }
{ printf '\x01\x00\x00\x08'; header 0; header 256; } >"$seeds/compact-two-units"
{ printf '\x01\x00\x60\x04'; header 0; } >"$seeds/compact-cut"

# Block files go to a scratch directory, in memory where there is room. A
# crashing run ends libFuzzer without returning, so the trap removes it.
caller=$PWD
memory=/dev/shm
[[ -d $memory && -w $memory ]] || memory=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$memory/quarnix3-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && "$build/split_fuzzer" -artifact_prefix="$caller/" -max_total_time="$seconds" \
  -max_len=790529 -timeout=30 -print_final_stats=1 "$corpus" "$seeds")

#!/usr/bin/env bash
# The merge benchmark: quarnix3-merge of three reads beside the split, on
# the same 64 MiB dump of 256 units as bench/run.sh, which calls this script.
#
#   bench/merge.sh          # MERGE_ROUNDS=3 by default
#
# The three reads are the dump, once with 64 bytes flipped in 64 blocks, as
# a flaky cable reads it, and twice as it is. Each round times, in rotating
# order, the split (quarnix3 into a fresh directory) and the merge into an
# output that does not exist (the last round's is removed first, untimed),
# each with standard output to a file and standard input empty, after a
# sync. Prints the medians, their ratio, the merge's peak memory and what it
# wrote, each against its target; exits 1 if a target is missed. With
# SPLIT_SECONDS set (bench/run.sh passes the median of its fresh splits of
# the same dump, from the same run) the split is not timed again.
set -euo pipefail

source "$(dirname "$0")/beside_split.sh"
rounds=${MERGE_ROUNDS:-3}
flipped=64
set_up_beside_split merge
cp "$work/dump.raw" "$work/read1.raw"
cp "$work/dump.raw" "$work/read2.raw"
cp "$work/dump.raw" "$work/read3.raw"
# One byte in each of 64 blocks spread over the dump, a header among them,
# each made its complement.
for ((k = 0; k < flipped; k++)); do
  at=$((k * 1048573))
  byte=$(od -An -tu1 -j "$at" -N1 "$work/read2.raw")
  printf "\\x$(printf %02x $((255 - byte)))" | dd of="$work/read2.raw" bs=1 seek="$at" conv=notrunc status=none
done

# Times the merge into an output that does not exist; status 1, reads that
# differ, is its success here.
timed() { rm -f "$work/out.raw"; seconds_of merge_reads; }
merge_reads() {
  (cd "$work" && "$build/quarnix3-merge" -o out.raw read1.raw read2.raw read3.raw </dev/null >report.txt || (($? == 1)))
}

time_beside_split merge
med_merge=$med_case

rm -f "$work/out.raw"
peak_kib=$(cd "$work" && { /usr/bin/time -f %M "$build/quarnix3-merge" -o out.raw read1.raw read2.raw read3.raw </dev/null 2>&1 >/dev/null || true; } | tail -1)
report_lines=$(wc -l <"$work/report.txt")
same=0
cmp -s "$work/out.raw" "$work/dump.raw" && same=1

echo
echo "merge: three reads of $units units, $((image_kib / 1024)) MiB each, one with $flipped bytes flipped; $rounds rounds"
printf '  %-14s %8s s\n' "split" "$med_split" "merge" "$med_merge"
check "merge / split" "$(ratio "$med_merge" "$med_split")" "<=" 0.1
# A unit of each read and 4 MiB: the reads are gone through a unit at a
# time, and each piece of the output written as it is voted.
check "merge peak memory, KiB" "$peak_kib" "<=" "$((3 * 256 + 4096))"
check "output is the clean dump" "$same" "==" 1
check "report lines" "$report_lines" "==" "$((flipped + 1))"
for tree in "$work"/split-*; do rm -rf "$tree" & done
wait
rm -rf "$work"
exit $missed

#!/usr/bin/env bash
# The rebuild benchmark: quarnix3-rebuild beside the split, on the same
# 64 MiB dump of 256 units as bench/run.sh, which calls this script.
#
#   bench/rebuild.sh        # REBUILD_ROUNDS=3 by default
#
# The dump is split once, untimed, and one block file of its tree edited.
# Each round then times, in rotating order, the split (quarnix3 into a fresh
# directory) and the rebuild of the dump from that tree into an output that
# does not exist (the last round's is removed first, untimed), each with
# standard output to a file and standard input empty, after a sync. Prints
# the medians, their ratio, the rebuild's peak memory and what it wrote,
# each against its target; exits 1 if a target is missed. With
# SPLIT_SECONDS set (bench/run.sh passes the median of its fresh splits of
# the same dump, from the same run) the split is not timed again.
set -euo pipefail

source "$(dirname "$0")/beside_split.sh"
rounds=${REBUILD_ROUNDS:-3}
set_up_beside_split rebuild
(cd "$work" && "$build/quarnix3" dump.raw </dev/null >/dev/null)
files=$(find "$work/_dump.raw" -type f | wc -l)
# One byte of block 0100, which the dump holds at 00040800.
printf '\x5A' | dd of="$work/_dump.raw/0100" bs=1 seek=7 conv=notrunc status=none

# Times the rebuild into an output that does not exist.
timed() { rm -f "$work/out.raw"; seconds_of rebuild_tree; }
rebuild_tree() { (cd "$work" && "$build/quarnix3-rebuild" -o out.raw dump.raw </dev/null >report.txt); }

time_beside_split rebuild
med_rebuild=$med_case

rm -f "$work/out.raw"
peak_kib=$(cd "$work" && /usr/bin/time -f %M "$build/quarnix3-rebuild" -o out.raw dump.raw </dev/null 2>&1 >/dev/null | tail -1)
report=$(cat "$work/report.txt")
changed=$({ cmp -l "$work/dump.raw" "$work/out.raw" || true; } | wc -l)


echo
echo "rebuild: $units units, $((image_kib / 1024)) MiB, a tree of $files files, one block edited; $rounds rounds"
printf '  %-14s %8s s\n' "split" "$med_split" "rebuild" "$med_rebuild"
check "rebuild / split" "$(ratio "$med_rebuild" "$med_split")" "<=" 0.3
# The image, the tree's names as the listing holds them (a string and a
# tree node each, about 128 bytes), and 4 MiB.
check "rebuild peak memory, KiB" "$peak_kib" "<=" "$((image_kib + files * 128 / 1024 + 4096))"
check "bytes changed in the output" "$changed" "==" 1
check "report lines" "$(wc -l <<<"$report")" "==" 2
for tree in "$work"/split-* "$work/_dump.raw"; do rm -rf "$tree" & done
wait
rm -rf "$work"
exit $missed

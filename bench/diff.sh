#!/usr/bin/env bash
# The diff benchmark: quarnix3-diff's check of a tree against its dump
# beside the split, on the same 64 MiB dump of 256 units as bench/run.sh,
# which calls this script.
#
#   bench/diff.sh           # DIFF_ROUNDS=3 by default
#
# The dump is split once into _dump.raw, the tree every round compares
# with. Each round times, in rotating order: the split (quarnix3 into a
# fresh directory, standard output to a file, standard input empty) and the
# check (quarnix3-diff dump.raw _dump.raw, standard output to a file), every
# run after a sync. Prints the medians, their ratio and the check's peak
# memory, each against its target; exits 1 if a target is missed or the
# check finds a difference. With SPLIT_SECONDS set (bench/run.sh passes the
# median of its fresh splits of the same dump, from the same run) the split
# is not timed again. Another measure on the same tree goes in `timed` and
# the checks at the end.
set -euo pipefail

source "$(dirname "$0")/beside_split.sh"
rounds=${DIFF_ROUNDS:-3}
set_up_beside_split diff
(cd "$work" && "$build/quarnix3" dump.raw </dev/null >split.txt)
files=$(find "$work/_dump.raw" -type f | wc -l)

# Times the check of the tree against the dump.
timed() { seconds_of check_tree; }
check_tree() {
  (cd "$work" && "$build/quarnix3-diff" dump.raw _dump.raw </dev/null >check.txt) ||
    { echo "quarnix3-diff exited with $?: the tree is not the dump's" >&2; return 1; }
}

time_beside_split check
med_check=$med_case

peak_kib=$(cd "$work" && /usr/bin/time -f %M "$build/quarnix3-diff" dump.raw _dump.raw </dev/null 2>&1 >/dev/null | tail -1)
# The names of both sides, the dump's split worked out in memory and the
# folder's listing as read and as sorted, about 100 bytes a name each:
# 256 bytes a file.
names_kib=$((files * 256 / 1024))


echo
echo "diff: $units units, $((image_kib / 1024)) MiB, a tree of $files files; $rounds rounds"
printf '  %-14s %8s s\n' "split" "$med_split" "dump vs tree" "$med_check"
check "dump vs tree / split" "$(ratio "$med_check" "$med_split")" "<=" 0.3
check "dump vs tree peak memory, KiB" "$peak_kib" "<=" "$((image_kib + names_kib + 4096))"
for tree in "$work"/split-* "$work/_dump.raw"; do rm -rf "$tree" & done
wait
rm -rf "$work"
exit $missed

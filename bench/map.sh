#!/usr/bin/env bash
# The map benchmark: quarnix3-map's text report beside the split, on the
# same 64 MiB dump of 256 units as bench/run.sh, which calls this script.
#
#   bench/map.sh            # MAP_ROUNDS=3 by default
#
# Each round times, in rotating order: the split (quarnix3 into a fresh
# directory, standard output to a file, standard input empty) and the text
# report (quarnix3-map, standard output to a file). Prints the medians, their
# ratio, the report's peak memory and the picture's size, each against its
# target; exits 1 if a target is missed. With SPLIT_SECONDS set (bench/run.sh
# passes the median of its fresh splits of the same dump, from the same run)
# the split is not timed again.
set -euo pipefail

source "$(dirname "$0")/beside_split.sh"
rounds=${MAP_ROUNDS:-3}
set_up_beside_split map

# Times the text report.
timed() { seconds_of text_report; }
text_report() { (cd "$work" && "$build/quarnix3-map" dump.raw </dev/null >report.txt); }

time_beside_split map
med_map=$med_case

peak_kib=$(cd "$work" && /usr/bin/time -f %M "$build/quarnix3-map" dump.raw </dev/null 2>&1 >/dev/null | tail -1)
(cd "$work" && "$build/quarnix3-map" --svg dump.svg dump.raw </dev/null >/dev/null)
svg_bytes=$(stat -c %s "$work/dump.svg")


echo
echo "map: $units units, $((image_kib / 1024)) MiB; $rounds rounds"
printf '  %-14s %8s s\n' "split" "$med_split" "text report" "$med_map"
check "text report / split" "$(ratio "$med_map" "$med_split")" "<" 0.1
# The image and 4 MiB, and the pages of the system's crypto library that
# quarnix3-map links for its SHA-256 (about 1.6 MiB, mapped at the start,
# shared with every other program that maps it).
check "report peak memory, KiB" "$peak_kib" "<=" "$((image_kib + 4096 + 2048))"
check "picture, bytes" "$svg_bytes" "<" 1000000
for tree in "$work"/split-*; do rm -rf "$tree" & done
wait
rm -rf "$work"
exit $missed

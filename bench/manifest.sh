#!/usr/bin/env bash
# The manifest benchmark: quarnix3-map --manifest beside the split and beside
# sha256sum, on the same 64 MiB dump of 256 units as bench/run.sh, which
# calls this script.
#
#   bench/manifest.sh       # MANIFEST_ROUNDS=3 by default
#
# Each round times, in rotating order, the split (quarnix3 into a fresh
# directory) and the manifest (quarnix3-map --manifest into a file that does
# not exist, the report to a file); then, again in rotating order, the
# manifest and sha256sum over the bytes the manifest hashes: the dump, and
# its blocks once more, which the split's files hold (sha256sum of the dump
# twice). Every run comes after a sync, with standard input empty. Prints the
# medians, their ratios, the manifest's lines and peak memory, each against
# its target; exits 1 if a target is missed. With SPLIT_SECONDS set
# (bench/run.sh passes the median of its fresh splits of the same dump, from
# the same run) the split is not timed again.
set -euo pipefail

source "$(dirname "$0")/beside_split.sh"
rounds=${MANIFEST_ROUNDS:-3}
set_up_beside_split manifest

# Times case $1: the manifest into a file that does not exist, or
# sha256sum over the bytes it hashes.
timed() { rm -f "$work/dump.sha256"; seconds_of "case_$1"; }
case_manifest() { (cd "$work" && "$build/quarnix3-map" --manifest dump.sha256 dump.raw </dev/null >report.txt); }
case_sha256sum() { (cd "$work" && sha256sum dump.raw dump.raw </dev/null >sums.txt); }

time_beside_split manifest
med_manifest=$med_case
manifest_times= sum_times=
for ((round = 0; round < rounds; round++)); do
  if ((round % 2)); then
    sum_times+="$(timed sha256sum) " manifest_times+="$(timed manifest) "
  else
    manifest_times+="$(timed manifest) " sum_times+="$(timed sha256sum) "
  fi
done
med_beside_sum=$(tr ' ' '\n' <<<"$manifest_times" | grep . | median)
med_sum=$(tr ' ' '\n' <<<"$sum_times" | grep . | median)

peak_kib=$(cd "$work" && /usr/bin/time -f %M "$build/quarnix3-map" --manifest dump.sha256 dump.raw </dev/null 2>&1 >/dev/null | tail -1)
(cd "$work" && "$build/quarnix3" dump.raw </dev/null >/dev/null)
files=$(find "$work/_dump.raw" -type f | wc -l)
checked=0
(cd "$work" && sha256sum --check --quiet dump.sha256 >/dev/null) && checked=1

echo
echo "manifest: $units units, $((image_kib / 1024)) MiB, $files files the split writes; $rounds rounds"
printf '  %-22s %8s s\n' "split" "$med_split" "manifest" "$med_manifest" \
  "manifest beside sha256sum" "$med_beside_sum" "sha256sum, dump twice" "$med_sum"
check "manifest / split" "$(ratio "$med_manifest" "$med_split")" "<=" 0.1
check "manifest / sha256sum" "$(ratio "$med_beside_sum" "$med_sum")" "<=" 1.5
check "manifest lines" "$(wc -l <"$work/dump.sha256")" "==" "$((files + 1))"
check "sha256sum -c passes" "$checked" "==" 1
# The image, the names and digests of the files, the text, and 4 MiB.
check "manifest peak memory, KiB" "$peak_kib" "<=" "$((image_kib + files * 256 / 1024 + 4096))"
for tree in "$work"/split-* "$work/_dump.raw"; do rm -rf "$tree" & done
wait
rm -rf "$work"
exit $missed

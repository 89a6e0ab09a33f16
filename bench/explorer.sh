#!/usr/bin/env bash
# The explorer page's benchmark, in headless Chromium through the tests'
# page driver (tests/explorer/page_driver.mjs, its packages installed by
# npm ci from the tests' lockfile), every measure in one browser and one
# run:
#   open    from choosing the 64 MiB dump of bench/run.sh (256 units) to its
#           map drawn, beside quarnix3-map --json on the same dump (output
#           dropped), alternating which runs first, over EXPLORER_ROUNDS
#           rounds (5 by default); the figure is the median of the rounds'
#           own ratios, target <= 4;
#   search  a search of that dump for 4 hex bytes, from its start to its
#           end, once a round (a pattern of its own each time), against
#           the median open: target <= 1;
#   redraw  the cost of redrawing the map after a scroll, for a dump of
#           8,191 units (2 GiB less a unit) against the 256-unit one: the
#           median of 60 redraws each, target within 1.5x;
#   key     the dump beside a copy with 27,000 of its blocks changed: a key
#           in the list of their 27,000 differences, from the key to the
#           frame that shows the difference it chooses, 60 times: target a
#           median under 50 ms;
#   vote    the dump and two copies with bits flipped, three 64 MiB reads,
#           dropped and voted, then the merged dump saved (the page's marks,
#           from the drop to the vote shown, and from the click to the file
#           handed to the browser), beside quarnix3-merge on them: target
#           <= 4;
#   save    the dump with one byte typed over, saved (from the click to the
#           file handed to the browser), beside quarnix3-rebuild with that
#           block's file in a --blocks folder and an empty tree: target <= 4;
#   tree    the split's tree of the dump, 64,768 files, picked with the
#           folder button and compared with the dump (from the pick to the
#           list shown), beside quarnix3-diff DUMP TREE: target <= 4; and
#           once, the browser alone giving that folder's files, each
#           file's size and bytes (the floor of any page's reading of it):
#           the page's median against it, reported.
# Each side by side, alternating which runs first, over the rounds; each
# figure is the median of the rounds' own ratios. Exits 1 if a target is
# missed.
#
#   bench/explorer.sh            # as root; installs chromium, esbuild, npm where missing
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
rounds=${EXPLORER_ROUNDS:-5}

need=()
command -v chromium >/dev/null || need+=(chromium)
command -v esbuild >/dev/null || need+=(esbuild)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]})); then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j >/dev/null
driver=$build/page-driver
mkdir -p "$driver"
cp "$root"/tests/explorer/package.json "$root"/tests/explorer/package-lock.json "$root"/tests/explorer/page_driver.mjs "$driver"
(cd "$driver" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)

work=$build/explorer-work
rm -rf "$work" && mkdir -p "$work"
"$build/make_dump" "$work/dump.raw" 256 >/dev/null
"$build/make_dump" "$work/largest.raw" 8191 >/dev/null
# The copy: a byte changed in each of the first 27,000 blocks make_dump
# numbers (every block but the headers and the free ones, 252 a unit).
node -e '
const fs = require("fs");
const bytes = fs.readFileSync(process.argv[1]);
let changed = 0;
for (let position = 0; changed < 27000; ++position)
  if (position % 256 !== 0 && position % 64 !== 0) { bytes[position * 1024 + 100] ^= 1; ++changed; }
fs.writeFileSync(process.argv[2], bytes);' "$work/dump.raw" "$work/changed.raw"
# The reads: the dump, and two copies with a bit flipped every 1 MiB and
# every 1.5 MiB; the split's tree; the rebuild's --blocks file of the byte
# the page types (5A at 00080407) and its empty tree.
node -e '
const fs = require("fs");
const dump = fs.readFileSync(process.argv[1]);
const flipped = (stride, first) => { const copy = Buffer.from(dump); for (let at = first; at < copy.length; at += stride) copy[at] ^= 1; return copy; };
fs.writeFileSync(process.argv[2] + "/r2.raw", flipped(1 << 20, 100));
fs.writeFileSync(process.argv[2] + "/r3.raw", flipped(3 << 19, 200));
const block = Buffer.from(dump.subarray(0x80400, 0x80800));
block[7] = 0x5a;
const number = (dump[0x80004] | dump[0x80005] << 8).toString(16).toUpperCase().padStart(4, "0");
fs.mkdirSync(process.argv[2] + "/edits");
fs.mkdirSync(process.argv[2] + "/empty");
fs.writeFileSync(`${process.argv[2]}/edits/${number}@00080400`, block);' "$work/dump.raw" "$work"
(cd "$work" && echo | "$build/quarnix3" dump.raw >/dev/null && rm dump.raw.log)

# The plan: the rounds of opening, each with a search; the redraws of each
# dump at the smallest zoom, where the frame shows the most rows; then the
# dump beside its changed copy, and the keys in their list.
steps=""
for ((round = 0; round < rounds; ++round)); do
  map="{\"time_command\": [\"$build/quarnix3-map\", \"--json\", \"$work/dump.raw\"]}"
  page="{\"timed_open\": \"$work/dump.raw\"}"
  if ((round % 2)); then steps+="$page, $map, "; else steps+="$map, $page, "; fi
  steps+="{\"timed_search\": {\"kind\": 0, \"text\": \"DE AD BE $(printf %02X $round)\", \"kept\": false}}, "
done
redraw='{"redraws": {"count": 60, "by": 240}}'
zoom_out='{"press": "-", "count": 3}'
steps+="$zoom_out, $redraw, {\"timed_open\": \"$work/largest.raw\"}, $redraw, "
steps+="{\"open\": [\"$work/dump.raw\"]}, {\"open\": [\"$work/changed.raw\"], \"input\": \"#file-b\"}, "
steps+='{"text": "#differences .count"}, {"focus": "#difference-list"}, {"key_times": "ArrowDown", "count": 60}, '
# Then the way back, each side by side with its program.
Pair() {  # Pair ROUND PROGRAM PAGE: the two in the round's order
  if (($1 % 2)); then steps+="$3, $2, "; else steps+="$2, $3, "; fi
}
for ((round = 0; round < rounds; ++round)); do
  Pair $round "{\"time_command\": [\"$build/quarnix3-merge\", \"--force\", \"-o\", \"$work/merged.raw\", \"$work/dump.raw\", \"$work/r2.raw\", \"$work/r3.raw\"], \"exits\": [1]}" \
    "{\"timed\": {\"drop\": [\"$work/dump.raw\", \"$work/r2.raw\", \"$work/r3.raw\"]}, \"measure\": \"quarnix3 vote shown\"}, {\"timed\": {\"save\": \"#save-merged\", \"bytes\": false}, \"measure\": \"quarnix3 merged saved\"}"
done
steps+="{\"open\": [\"$work/dump.raw\"]}, {\"type\": {\"selector\": \"#offset\", \"text\": \"0x80407\"}}, {\"keys\": [\"5\", \"a\"]}, "
for ((round = 0; round < rounds; ++round)); do
  Pair $round "{\"time_command\": [\"$build/quarnix3-rebuild\", \"--force\", \"--tree\", \"$work/empty\", \"--blocks\", \"$work/edits\", \"-o\", \"$work/rebuilt.raw\", \"$work/dump.raw\"]}" \
    "{\"timed\": {\"save\": \"#save-dump\", \"bytes\": false}, \"measure\": \"quarnix3 dump saved\"}"
done
for ((round = 0; round < rounds; ++round)); do
  Pair $round "{\"time_command\": [\"$build/quarnix3-diff\", \"$work/dump.raw\", \"$work/_dump.raw\"]}" \
    "{\"timed\": {\"open\": [\"$work/_dump.raw\"], \"input\": \"#tree-folder\"}, \"measure\": \"quarnix3 tree shown\"}"
done
steps+="{\"read_folder\": \"$work/_dump.raw\"}, "
steps+='{"text": "#tree-heading"}'
plan="{\"viewport\": {\"width\": 1600, \"height\": 1200, \"deviceScaleFactor\": 1}, \"steps\": [$steps]}"
node "$driver/page_driver.mjs" --browser "$(command -v chromium)" --page "$build/quarnix3-explorer.html" \
  --scratch "$work" <<<"$plan" >"$work/result.json"
status=0
node "$root/bench/explorer_figures.mjs" "$rounds" <"$work/result.json" || status=$?
rm -rf "$work"
exit $status

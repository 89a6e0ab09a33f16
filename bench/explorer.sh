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
#           median under 50 ms.
# Exits 1 if a target is missed.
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
steps+='{"text": "#differences .count"}, {"focus": "#difference-list"}, {"key_times": "ArrowDown", "count": 60}'
plan="{\"viewport\": {\"width\": 1600, \"height\": 1200, \"deviceScaleFactor\": 1}, \"steps\": [$steps]}"
node "$driver/page_driver.mjs" --browser "$(command -v chromium)" --page "$build/quarnix3-explorer.html" \
  --scratch "$work" <<<"$plan" >"$work/result.json"
status=0
node "$root/bench/explorer_figures.mjs" "$rounds" <"$work/result.json" || status=$?
rm -rf "$work"
exit $status

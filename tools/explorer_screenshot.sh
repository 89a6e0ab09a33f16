#!/usr/bin/env bash
# Makes doc/quarnix3-explorer.png, the README's picture of the explorer
# page: the README's example dump beside a later read of it, where the phone
# rewrote a block and a header entry, with the first difference chosen and
# its bytes in A and B side by side. It uses a build with the tests (their
# page driver): by default build/.
#
#   tools/explorer_screenshot.sh [BUILD]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
driver=$build/page-driver/page_driver.mjs
[[ -f $driver ]] || { echo "no page driver in $build: build it with -DBUILD_TESTING=ON" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's example dump, then the later read.
"$build/make_dump" "$work/example.raw" 2 3000 >/dev/null
patch() { printf "$2" | dd of="$1" bs=1 seek=$(($3)) conv=notrunc status=none; }
patch "$work/example.raw" '\x07\x00\x00\x00\x07\x00\x00\x00' 0x40004
patch "$work/example.raw" '\x01\x01\x00\x00' 0x80004
cp "$work/example.raw" "$work/later.raw"
patch "$work/later.raw" 'QUARNIX3' 0x40840
patch "$work/later.raw" '\xff\xff\xff\xff' 0x400F0

plan=$(cat <<PLAN
{"viewport": {"width": 1400, "height": 760, "deviceScaleFactor": 1},
 "steps": [{"open": ["$work/example.raw"]}, {"open": ["$work/later.raw"], "input": "#file-b"},
           {"press": "n"}, {"screenshot": {"path": "$root/doc/quarnix3-explorer.png"}}]}
PLAN
)
node "$driver" --browser "$(command -v chromium)" --page "$build/quarnix3-explorer.html" --scratch "$work" <<<"$plan" >/dev/null
echo "wrote doc/quarnix3-explorer.png"

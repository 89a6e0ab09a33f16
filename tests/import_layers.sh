#!/usr/bin/env bash
# Checks that the folders of src/ import one way: each program's folder
# (driver/, map/, and any other) may include split/, cli/, core/, text/ and
# platform/, but no other program's; split/ and cli/ only core/ and below;
# core/ only text/ and platform/; those two nothing of the project's.
# Prints every include that breaks this and exits 1 if there is one.
set -euo pipefail
src=${1:?the src folder}
allowed() {  # the folders the folder $1 may include
  case $1 in
    text | platform) echo "" ;;
    core) echo "text platform" ;;
    split | cli) echo "core text platform" ;;
    *) echo "split cli core text platform" ;;
  esac
}
status=0
for folder in "$src"/*/; do
  name=$(basename "$folder")
  may=" $(allowed "$name") "
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -n 's|.*#include "\([a-z_]*\)/.*|\1|p' <<<"$line")
    [[ -z $target || $target == "$name" || $may == *" $target "* ]] && continue
    echo "$file: $name/ may not include $target/: ${line#*:}"
    status=1
  done < <(grep -H '#include "' "$folder"*.h "$folder"*.cc 2>/dev/null || true)
done
exit $status

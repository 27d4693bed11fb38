#!/bin/sh
# Renders the logo, icons and look previews a second time and compares them
# byte for byte with the build's own.
# Usage: reproducible_test.sh <source folder> <build's assets folder>
set -u
src=$1
built=$2
again=$(mktemp -d)
trap 'rm -rf "$again"' EXIT
failed=0

sh "$src/tools/render_icons.sh" "$src/assets/logo.svg" "$again" || { echo "FAIL: render_icons.sh"; exit 1; }
(cd "$src/ui" && node scripts/look-previews.mjs "$again/public/looks") || { echo "FAIL: look-previews.mjs"; exit 1; }

count=0
for f in logo.png public/favicon.png public/favicon.ico icons/32x32.png icons/128x128.png icons/256x256.png \
         window_icon.rgba $(cd "$again" && ls public/looks/*.jpg); do
  count=$((count + 1))
  cmp -s "$again/$f" "$built/$f" || { echo "FAIL: $f differs from the build's"; failed=1; }
done
[ "$count" -ge 25 ] || { echo "FAIL: only $count files rendered"; failed=1; }
[ "$failed" -eq 0 ] && echo "$count files the same on a second run"
exit "$failed"

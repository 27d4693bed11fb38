#!/bin/sh
# The picture generators of the build: a second run gives the build's files
# byte for byte, and a generator that fails says so with its exit status and
# leaves the files of the earlier run in place.
# Usage: generators_test.sh <source folder> <build's assets folder>
set -u
src=$1
built=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

icons() { sh "$src/tools/render_icons.sh" "$@"; }
looks() { (cd "$src/ui" && node scripts/look-previews.mjs "$@"); }

# Same bytes on a second run.
again=$scratch/again
icons "$src/assets/logo.svg" "$again" || fail "render_icons.sh"
looks "$again/public/looks" || fail "look-previews.mjs"
count=0
for f in logo.png public/favicon.png public/favicon.ico icons/32x32.png icons/128x128.png icons/256x256.png \
         window_icon.rgba $(cd "$again" && ls public/looks/*.jpg); do
  count=$((count + 1))
  cmp -s "$again/$f" "$built/$f" || fail "$f differs from the build's"
done
[ "$count" -eq 25 ] || fail "$count files rendered, not 25"

# A broken logo source fails the icon step, and the earlier logo stays.
printf '<svg xmlns="http://www.w3.org/2000/svg"><rect' >"$scratch/broken.svg"
if icons "$scratch/broken.svg" "$again" 2>/dev/null; then fail "render_icons.sh passed a broken SVG"; fi
cmp -s "$again/logo.png" "$built/logo.png" || fail "a failed icon run replaced the logo"

# An ffmpeg that fails fails the look step, and the earlier previews stay.
mkdir "$scratch/bin"
printf '#!/bin/sh\necho "no ffmpeg here" >&2\nexit 1\n' >"$scratch/bin/ffmpeg"
chmod +x "$scratch/bin/ffmpeg"
if PATH="$scratch/bin:$PATH" looks "$again/public/looks" 2>/dev/null; then fail "look-previews.mjs passed without ffmpeg"; fi
cmp -s "$again/public/looks/noir-wide.jpg" "$built/public/looks/noir-wide.jpg" || fail "a failed look run replaced the previews"

[ "$failed" -eq 0 ] && echo "$count files the same on a second run; failures reported"
exit "$failed"

#!/bin/sh
# Installs the build into a temporary prefix and checks what lands there: the
# program and the link to it, its sounds and music, a valid desktop entry and
# its icons.
# Usage: install_test.sh <build folder>
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log"; rm -f "$prefix.log"
  echo "FAIL: cmake --install"; exit 1
fi
rm -f "$prefix.log"

app=$prefix/lib/lumarro/lumarro
[ -f "$app" ] && [ -x "$app" ] || fail "no program at lib/lumarro/lumarro"
[ -f "$prefix/lib/lumarro/tts-sidecar" ] && [ -x "$prefix/lib/lumarro/tts-sidecar" ] || fail "no speech companion at lib/lumarro/tts-sidecar"
[ -f "$prefix/lib/lumarro/resources/sfx/CREDITS.txt" ] || fail "no sound-effect library at lib/lumarro/resources/sfx"
[ "$(ls "$prefix/lib/lumarro/resources/sfx" | grep -c '\.wav$')" -eq 114 ] || fail "the sound-effect library is not 114 sounds"
[ "$(ls "$prefix/lib/lumarro/resources/music" | grep -c '\.mp3$')" -eq 5 ] || fail "the music is not 5 tracks"
[ -L "$prefix/bin/lumarro" ] || fail "bin/lumarro is not a link"
[ "$(readlink -f "$prefix/bin/lumarro")" = "$(readlink -f "$app")" ] || fail "bin/lumarro does not lead to the program"

entry=$prefix/share/applications/com.lumarro.app.desktop
if [ -f "$entry" ]; then
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  grep -qx 'Icon=com.lumarro.app' "$entry" || fail "the entry names another icon"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ -x "$prefix/bin/${exec_line%% *}" ] || fail "the entry's Exec ($exec_line) is not in bin/"
else
  fail "no desktop entry"
fi

# A PNG's width and height are the big-endian numbers at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d %d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for s in 32 128 256; do
  icon=$prefix/share/icons/hicolor/${s}x${s}/apps/com.lumarro.app.png
  if [ -f "$icon" ]; then
    [ "$(png_size "$icon")" = "$s $s" ] || fail "$icon is $(png_size "$icon")"
  else
    fail "no ${s}x${s} icon"
  fi
done

[ "$failed" -eq 0 ] && echo "install tree ok"
exit "$failed"

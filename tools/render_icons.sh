#!/bin/sh
# Renders every picture of the application's identity from the logo source:
#   <out>/logo.png                 1254 × 1254, the interface's logo
#   <out>/public/favicon.png       512 × 512
#   <out>/public/favicon.ico       16, 24, 32, 48, 64 and 256 px (the largest as PNG)
#   <out>/icons/NxN.png            desktop icons, 32, 128 and 256 px
#   <out>/window_icon.rgba         the 32 px icon as raw 8-bit RGBA rows (4,096 bytes)
# The same source gives the same bytes on every run: rsvg-convert, icotool and
# ffmpeg (in bit-exact mode) write no dates or random data.
# Usage: render_icons.sh <logo.svg> <output folder>
set -eu
if [ $# -ne 2 ]; then
  echo "usage: render_icons.sh <logo.svg> <output folder>" >&2
  exit 2
fi
svg=$1
out=$2
for tool in rsvg-convert icotool ffmpeg; do
  command -v "$tool" >/dev/null || { echo "render_icons: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

mkdir -p "$out/public" "$out/icons"
work=$(mktemp -d "$out/.render.XXXXXX")
trap 'rm -rf "$work"' EXIT

png() {  # png <size> <file>
  rsvg-convert --width "$1" --height "$1" --keep-aspect-ratio --format png --output "$2" "$svg"
}

png 1254 "$work/logo.png"
png 512 "$work/favicon.png"
for s in 16 24 32 48 64 256; do png "$s" "$work/ico-$s.png"; done
icotool --create --output "$work/favicon.ico" \
  "$work/ico-16.png" "$work/ico-24.png" "$work/ico-32.png" "$work/ico-48.png" "$work/ico-64.png" \
  --raw "$work/ico-256.png"
png 128 "$work/icon-128.png"
ffmpeg -nostdin -hide_banner -loglevel error -y -i "$work/ico-32.png" \
  -f rawvideo -pix_fmt rgba -fflags +bitexact "$work/window_icon.rgba"
size=$(wc -c <"$work/window_icon.rgba")
if [ "$size" -ne 4096 ]; then
  echo "render_icons: the window icon holds $size bytes, not 4096" >&2
  exit 1
fi

# Moved into place only when every picture was made, so a failed run leaves
# no half-new set behind.
mv "$work/logo.png" "$out/logo.png"
mv "$work/favicon.png" "$out/public/favicon.png"
mv "$work/favicon.ico" "$out/public/favicon.ico"
cp "$work/ico-32.png" "$out/icons/32x32.png"
mv "$work/icon-128.png" "$out/icons/128x128.png"
cp "$work/ico-256.png" "$out/icons/256x256.png"
mv "$work/window_icon.rgba" "$out/window_icon.rgba"

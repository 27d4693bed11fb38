#!/usr/bin/env bash
# Writes COUNT photographs-like JPEG pictures of 4000 × 3000 pixels (12 MP),
# each different, into FOLDER (kept when it already holds them).
# Usage: bench/thumbs/make_pictures.sh FOLDER [COUNT]
set -euo pipefail
dir=$1
count=${2:-200}
mkdir -p "$dir"
have=$(find "$dir" -maxdepth 1 -name 'pic_*.jpg' | wc -l)
if [ "$have" -ge "$count" ]; then exit 0; fi
ffmpeg -loglevel error -nostdin -y -f lavfi -i "testsrc2=size=4000x3000:rate=25" \
  -vf "noise=alls=12:allf=t" -frames:v "$count" -q:v 3 "$dir/pic_%03d.jpg"

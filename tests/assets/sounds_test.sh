#!/bin/sh
# The sound script of the build: run again, it writes the same sound files
# as the build's and the committed table of the interface byte for byte;
# every sound is a 16-bit stereo 44.1 kHz PCM WAV file of the table's length,
# and the looped beds join end to start without a seam.
# Usage: sounds_test.sh <source folder> <build's resources folder>
set -u
src=$1
built=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

node "$src/tools/sounds/make.mjs" "$scratch" --table "$scratch/library.json" --no-music || fail "make.mjs"
cmp -s "$scratch/library.json" "$src/ui/src/sound/library.json" ||
  fail "ui/src/sound/library.json differs from what tools/sounds/make.mjs writes (run it with --table to update)"
count=0
for f in "$scratch"/sfx/*.wav; do
  count=$((count + 1))
  name=$(basename "$f")
  cmp -s "$f" "$built/sfx/$name" || fail "$name differs from the build's"
done
[ "$count" -eq 114 ] || fail "$count sounds written, not 114"
cmp -s "$scratch/sfx/CREDITS.txt" "$built/sfx/CREDITS.txt" || fail "CREDITS.txt differs from the build's"

node --input-type=module - "$scratch" "$src/ui/src/sound/library.json" <<'JS' || fail "the sound files do not match the table"
import { readFileSync } from "node:fs";
const [dir, tableFile] = process.argv.slice(2);
const table = JSON.parse(readFileSync(tableFile, "utf8"));
let bad = 0;
for (const s of table) {
    const b = readFileSync(`${dir}/sfx/${s.file}`);
    const format = [b.toString("ascii", 0, 4), b.toString("ascii", 8, 12), b.readUInt16LE(20), b.readUInt16LE(22), b.readUInt32LE(24), b.readUInt16LE(34)];
    const n = b.readUInt32LE(40) / 4;
    if (format.join() !== "RIFF,WAVE,1,2,44100,16") { console.log(`${s.id}: format ${format}`); bad++; }
    if (Math.round((n * 1000) / 44100) !== s.durationMs) { console.log(`${s.id}: ${n} frames for ${s.durationMs} ms`); bad++; }
    if (s.loop) {
        // The jump from the last frame to the first is no bigger than the jumps inside the bed.
        const left = (i) => b.readInt16LE(44 + i * 4);
        let typical = 0;
        for (let i = 1; i < n; i++) typical += Math.abs(left(i) - left(i - 1));
        typical /= n - 1;
        const seam = Math.abs(left(0) - left(n - 1));
        if (seam > 6 * typical + 50) { console.log(`${s.id}: a seam of ${seam} against ${typical.toFixed(1)}`); bad++; }
    }
}
process.exit(bad ? 1 : 0);
JS
[ "$failed" -eq 0 ] && echo "sounds: same files and table, formats and loops right"
exit $failed

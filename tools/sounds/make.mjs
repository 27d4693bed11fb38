#!/usr/bin/env node
// Writes the shipped sounds and music, all synthesised here (nothing is
// downloaded), and the interface's table of the sounds, read back from the
// files written.
//
//   node tools/sounds/make.mjs OUT [--table FILE] [--no-music]
//
// OUT/sfx/{id}.wav      16-bit stereo 44.1 kHz PCM, and OUT/sfx/CREDITS.txt
// OUT/music/*.mp3       the five music tracks at -18 LUFS, and their CREDITS.txt
// --table FILE          the sound table as JSON (ui/src/sound/library.json)
// --no-music            sounds only (the table does not depend on the music)

import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { catalogue, MUSIC, SAMPLE_RATE, SOURCE } from "./catalogue.mjs";
import { synthesiseTrack } from "./music.mjs";
import { loudestMomentMs, readWav, synthesise, wavBytes } from "./synth.mjs";

const MUSIC_LUFS = -18;

function fail(message) {
  process.stderr.write(`make sounds: ${message}\n`);
  process.exit(1);
}

function writeSounds(dir) {
  mkdirSync(dir, { recursive: true });
  const table = [];
  for (const entry of catalogue()) {
    const { L, R } = synthesise(entry);
    const file = `${entry.id}.wav`;
    writeFileSync(join(dir, file), wavBytes(L, R));
    // The table is read back from the file, as the player will hear it.
    const back = readWav(readFileSync(join(dir, file)));
    const durationMs = Math.round((back.L.length * 1000) / SAMPLE_RATE);
    const peakMs = entry.bed ? 0 : loudestMomentMs(back.L, back.R);
    if (entry.exact && peakMs !== entry.peakMs)
      fail(
        `${entry.id} is loudest at ${peakMs} ms, made for ${entry.peakMs} ms`,
      );
    if (durationMs !== entry.ms)
      fail(`${entry.id} lasts ${durationMs} ms, made for ${entry.ms} ms`);
    const row = {
      id: entry.id,
      category: entry.category,
      label: entry.label,
      file,
      durationMs,
      peakMs,
      source: SOURCE,
      license: entry.license,
    };
    if (entry.bed) row.loop = true;
    table.push(row);
  }
  const credits = [
    "Lumarro sound effects",
    "",
    "Every sound in this folder was synthesised by Lumarro's sound script (tools/sounds/make.mjs)",
    "from seeded noise and tones. Nothing was recorded or downloaded.",
    "",
    "Licence: CC0 1.0 (public domain). The sounds named made-* are marked",
    '"CC0 1.0 (public domain) — made by Lumarro".',
    "",
    ...table.map((row) => `${row.file}\t${row.label}\t${row.license}`),
    "",
  ];
  writeFileSync(join(dir, "CREDITS.txt"), credits.join("\n"));
  return table;
}

/** The integrated loudness of a file in LUFS, measured by ffmpeg's EBU R128 filter. */
export function integratedLufs(file) {
  const r = spawnSync(
    "ffmpeg",
    [
      "-hide_banner",
      "-nostats",
      "-i",
      file,
      "-af",
      "ebur128=framelog=verbose",
      "-f",
      "null",
      "-",
    ],
    {
      encoding: "utf8",
    },
  );
  // The summary's integrated loudness is the last "I:" printed.
  const all = [...(r.stderr ?? "").matchAll(/I:\s+(-?[0-9.]+) LUFS/g)];
  if (r.status !== 0 || all.length === 0)
    fail(`could not measure the loudness of ${file}`);
  return Number(all[all.length - 1][1]);
}

function writeMusic(dir) {
  mkdirSync(dir, { recursive: true });
  const scratch = join(tmpdir(), `lumarro-music-${process.pid}`);
  mkdirSync(scratch, { recursive: true });
  try {
    for (const track of MUSIC) {
      const { L, R } = synthesiseTrack(track);
      let max = 0;
      for (let i = 0; i < L.length; i++)
        max = Math.max(max, Math.abs(L[i]), Math.abs(R[i]));
      for (let i = 0; i < L.length; i++) {
        L[i] *= 0.5 / max;
        R[i] *= 0.5 / max;
      }
      const wav = join(scratch, track.file.replace(/\.mp3$/, ".wav"));
      writeFileSync(wav, wavBytes(L, R));
      const gain = MUSIC_LUFS - integratedLufs(wav);
      execFileSync(
        "ffmpeg",
        [
          "-hide_banner",
          "-loglevel",
          "error",
          "-y",
          "-i",
          wav,
          "-af",
          `volume=${gain.toFixed(2)}dB,alimiter=limit=0.95`,
          "-c:a",
          "libmp3lame",
          "-b:a",
          "160k",
          "-map_metadata",
          "-1",
          "-fflags",
          "+bitexact",
          join(dir, track.file),
        ],
        { stdio: ["ignore", "inherit", "inherit"] },
      );
    }
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
  const credits = [
    "Lumarro music",
    "",
    "Every track in this folder was synthesised by Lumarro's sound script (tools/sounds/make.mjs):",
    "drums, bass and pads at fixed tempi, mastered to -18 LUFS. Nothing was recorded or downloaded.",
    "Licence: CC0 1.0 (public domain).",
    "",
    ...MUSIC.map(
      (t) =>
        `${t.file}\t${t.title}\t${t.bpm ? `${t.bpm} BPM` : "no beat"}\t${t.seconds} s`,
    ),
    "",
  ];
  writeFileSync(join(dir, "CREDITS.txt"), credits.join("\n"));
}

const args = process.argv.slice(2);
const out = args[0];
if (!out || out.startsWith("--"))
  fail("usage: make.mjs OUT [--table FILE] [--no-music]");
const tableAt = args.indexOf("--table");
const table = writeSounds(join(out, "sfx"));
if (tableAt > 0) {
  if (!args[tableAt + 1]) fail("--table needs a file");
  writeFileSync(args[tableAt + 1], `${JSON.stringify(table, null, 4)}\n`);
}
if (!args.includes("--no-music")) writeMusic(join(out, "music"));

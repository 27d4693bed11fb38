// Long sound files made at run time for the window tests and benchmarks (never committed): a click at 120 bpm, 40 ms
// of a 900 Hz tone every 500 ms from 250 ms, repeated for hours. The hours are copied, not encoded, so that a six-hour
// file takes seconds: a WAV of 16-bit mono at 8 kHz (six hours are 346 MB) and an MP3 of 32 kbit/s mono.
import { execFileSync } from "node:child_process";
import path from "node:path";

const ffmpeg = (...args) => execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);

/** One minute of clicks at 120 bpm, 16-bit mono at 8 kHz. */
function clickMinute(dir) {
  const file = path.join(dir, "click-minute.wav");
  const click = "0.6*sin(2*PI*900*t)*lt(mod(t-0.25\\,0.5)\\,0.04)*gte(t\\,0.25)";
  ffmpeg("-f", "lavfi", "-i", `aevalsrc='${click}':s=8000:d=60`, "-c:a", "pcm_s16le", file);
  return file;
}

/** `hours` of clicks as a WAV in `dir`; answers its path. */
export function longWav(dir, hours, name = `clicks-${hours}h.wav`) {
  const file = path.join(dir, name);
  ffmpeg("-stream_loop", "-1", "-i", clickMinute(dir), "-t", String(hours * 3600), "-c", "copy", file);
  return file;
}

/** `hours` of clicks as an MP3 in `dir`; answers its path. */
export function longMp3(dir, hours, name = `clicks-${hours}h.mp3`) {
  const minute = path.join(dir, "click-minute.mp3");
  ffmpeg("-i", clickMinute(dir), "-c:a", "libmp3lame", "-b:a", "32k", minute);
  const file = path.join(dir, name);
  ffmpeg("-stream_loop", "-1", "-i", minute, "-t", String(hours * 3600), "-c", "copy", file);
  return file;
}

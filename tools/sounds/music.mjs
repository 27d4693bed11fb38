// The five music tracks: short loops of drums, bass and pads at fixed tempi
// (they double as beat fixtures), and a beatless drone for horror. Written
// as WAV here; the script encodes them to MP3 at a fixed loudness.

import { SAMPLE_RATE } from "./catalogue.mjs";
import { random } from "./synth.mjs";

const hz = (midi) => 440 * Math.pow(2, (midi - 69) / 12);

/** Chord steps (semitones above the root) of a four-chord progression, two bars each. */
const PROGRESSION = [
  [0, 7, 12, 16],
  [-3, 4, 9, 12],
  [-7, 0, 5, 9],
  [-5, 2, 7, 11],
];

export function synthesiseTrack(track) {
  const n = Math.round(track.seconds * SAMPLE_RATE);
  const L = new Float32Array(n);
  const R = new Float32Array(n);
  const rnd = random(0x5eed ^ track.bpm ^ (track.root << 8));
  if (track.bpm === 0) {
    drone(track, rnd, L, R);
    return { L, R };
  }
  const beat = 60 / track.bpm;
  const bar = 4 * beat;
  const driving = track.quietBars > 0;
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const barIndex = Math.floor(t / bar);
    const loud = barIndex >= track.quietBars;
    const chord = PROGRESSION[Math.floor(barIndex / 2) % PROGRESSION.length];
    const inBeat = t % beat;
    const beatIndex = Math.floor(t / beat);
    // Kick on every beat: a falling sine, the beat the analysis finds.
    const kickF = 45 + 90 * Math.exp(-inBeat * 30);
    const kick =
      Math.sin(2 * Math.PI * kickF * inBeat) *
      Math.exp(-inBeat * (driving ? 14 : 9));
    // Hat between beats on the driving track.
    const off = (t + beat / 2) % beat;
    const hat = driving ? (rnd() * 2 - 1) * Math.exp(-off * 60) * 0.25 : 0;
    // Bass on the root of the chord, plucked on each beat.
    const bass =
      Math.sin(2 * Math.PI * hz(track.root - 12 + chord[0]) * t) *
      Math.exp(-inBeat * 4) *
      0.5;
    // A pad of the chord, slowly breathing.
    let pad = 0;
    for (let k = 0; k < chord.length; k++) {
      const f = hz(track.root + chord[k]);
      pad +=
        Math.sin(2 * Math.PI * f * t + k) +
        0.3 * Math.sin(2 * Math.PI * f * 2.003 * t);
    }
    pad *= 0.09 * (0.8 + 0.2 * Math.sin((2 * Math.PI * t) / (bar * 2)));
    const accent = beatIndex % 4 === 0 ? 1 : 0.75;
    const drums = loud ? kick * accent * 0.9 + hat : kick * 0.12;
    const gain = loud ? 1 : 0.3;
    const left = drums + gain * (bass + pad * 1.1);
    const right = drums + gain * (bass * 0.9 + pad);
    L[i] = left;
    R[i] = right;
  }
  fadeEnds(L, R, 1.5);
  return { L, R };
}

/** Low detuned tones and swelling noise, without a beat. */
function drone(track, rnd, L, R) {
  const n = L.length;
  let low = 0;
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const f = hz(track.root - 12);
    const tone =
      Math.sin(2 * Math.PI * f * t) +
      0.7 * Math.sin(2 * Math.PI * f * 1.059 * t) +
      0.4 * Math.sin(2 * Math.PI * f * 1.414 * t + Math.sin(t * 0.3));
    low += 0.02 * (rnd() * 2 - 1 - low);
    const swellA = 0.5 + 0.5 * Math.sin((2 * Math.PI * t) / 13.7);
    const swellB = 0.5 + 0.5 * Math.sin((2 * Math.PI * t) / 9.1 + 1);
    L[i] = 0.3 * tone * swellA + 2.5 * low * swellB;
    R[i] = 0.3 * tone * swellB + 2.5 * low * swellA;
  }
  fadeEnds(L, R, 3);
}

function fadeEnds(L, R, seconds) {
  const k = Math.min(L.length >> 1, Math.round(seconds * SAMPLE_RATE));
  for (let i = 0; i < k; i++) {
    const g = i / k;
    L[i] *= g;
    R[i] *= g;
    L[L.length - 1 - i] *= g;
    R[R.length - 1 - i] *= g;
  }
}

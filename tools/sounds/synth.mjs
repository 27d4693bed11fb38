// Sound synthesis for the shipped library: seeded noise, simple filters and
// envelopes, one recipe per kind of sound. Everything is a pure function of
// the sound's entry, so the same script always writes the same files.

import { SAMPLE_RATE } from "./catalogue.mjs";

/** Mulberry32: a small seeded generator in [0, 1). */
export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const framesOf = (ms) => Math.round((ms * SAMPLE_RATE) / 1000);
const frameAt = (ms) => Math.floor((ms * SAMPLE_RATE) / 1000);

/** A state-variable filter run sample by sample; `cutoff` may change every sample. */
function svf() {
  let low = 0;
  let band = 0;
  return (x, cutoff, q) => {
    const f =
      2 * Math.sin((Math.PI * Math.min(cutoff, SAMPLE_RATE / 6)) / SAMPLE_RATE);
    low += f * band;
    const high = x - low - q * band;
    band += f * high;
    return { low, band, high };
  };
}

const logLerp = (a, b, u) => a * Math.pow(b / a, Math.min(1, Math.max(0, u)));

/** An envelope rising as (t/p)^rise to 1 at the peak and falling as exp after it. */
function swell(t, p, end, rise, fall) {
  if (t <= p) return p <= 0 ? 1 : Math.pow(t / p, rise);
  return Math.exp((-fall * (t - p)) / Math.max(1e-3, end - p));
}

/** A short fade at both ends so no sound starts or stops with a click. */
function edges(L, R) {
  const n = L.length;
  const k = Math.min(Math.floor(n / 4), framesOf(3));
  for (let i = 0; i < k; i++) {
    const g = i / k;
    L[i] *= g;
    R[i] *= g;
    L[n - 1 - i] *= g;
    R[n - 1 - i] *= g;
  }
}

function recipeSweep(s, rnd, L, R) {
  const n = L.length;
  const T = n / SAMPLE_RATE;
  const P = s.peakMs / 1000;
  const f = svf();
  const harsh = /coarse|harsh|metal/.test(s.id) ? 0.45 : 0.2;
  const low = 180 + rnd() * 250;
  const high = 1800 + rnd() * 2600;
  const pan0 = rnd() < 0.5 ? 0.15 : 0.85;
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const u = t <= P ? t / P : 1 - (t - P) / Math.max(1e-3, T - P);
    const cutoff = logLerp(low, high, u);
    const y = f(rnd() * 2 - 1, cutoff, 0.6);
    const x = (y.band + harsh * y.high) * swell(t, P, T, 2.2, 4.5);
    const pan = pan0 + (1 - 2 * pan0) * Math.min(1, t / T);
    L[i] = x * Math.cos((pan * Math.PI) / 2);
    R[i] = x * Math.sin((pan * Math.PI) / 2);
  }
}

function recipeSwish(s, rnd, L, R) {
  const n = L.length;
  const T = n / SAMPLE_RATE;
  const P = s.peakMs / 1000;
  const f = svf();
  const cutoff = 1200 + rnd() * 1800;
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const y = f(rnd() * 2 - 1, cutoff * (0.7 + 0.6 * (t / T)), 1.0);
    const x = y.low * swell(t, P, T, 1.6, 3.5);
    L[i] = x;
    R[i] = x * 0.9;
  }
}

function recipeRise(s, rnd, L, R) {
  const n = L.length;
  const T = n / SAMPLE_RATE;
  const P = s.peakMs / 1000;
  const f = svf();
  const f0 = 70 + rnd() * 80;
  const f1 = 500 + rnd() * 900;
  const stutter = /stutter|tremolo|sliced/.test(s.id) ? 10 + rnd() * 8 : 0;
  let phase = 0;
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const u = Math.min(1, t / P);
    const freq = logLerp(f0, f1, u);
    phase += (2 * Math.PI * freq) / SAMPLE_RATE;
    const tone = Math.sin(phase) + 0.35 * Math.sin(2.01 * phase);
    const y = f(rnd() * 2 - 1, logLerp(300, 5000, u), 0.7);
    const trem = stutter
      ? 0.6 + 0.4 * Math.sign(Math.sin(2 * Math.PI * stutter * t))
      : 1;
    const x = (0.55 * tone + 0.6 * y.band) * swell(t, P, T, 3, 7) * trem;
    L[i] = x;
    R[i] = x * (0.8 + 0.2 * u);
  }
}

function recipeHit(s, rnd, L, R) {
  const n = L.length;
  const T = n / SAMPLE_RATE;
  const P = s.peakMs / 1000;
  const f = svf();
  const top = 90 + rnd() * 80;
  const bottom = 30 + rnd() * 20;
  const ring = /glass/.test(s.id) ? 2400 + rnd() * 800 : 0;
  let phase = 0;
  let ringPhase = 0;
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    let x;
    if (t < P) {
      // A short swell of air leading into the hit.
      x = 0.15 * f(rnd() * 2 - 1, 900, 0.8).band * Math.pow(t / P, 3);
    } else {
      const d = t - P;
      const freq = bottom + (top - bottom) * Math.exp(-d * 9);
      phase += (2 * Math.PI * freq) / SAMPLE_RATE;
      const body =
        Math.sin(phase) * Math.exp((-3.2 * d) / Math.max(0.1, T - P));
      const crack = (rnd() * 2 - 1) * Math.exp(-d * 45);
      ringPhase += (2 * Math.PI * ring) / SAMPLE_RATE;
      const glass = ring ? 0.3 * Math.sin(ringPhase) * Math.exp(-d * 5) : 0;
      x = 0.9 * body + 0.5 * crack + glass;
    }
    L[i] = x;
    R[i] = x;
  }
}

function recipeClick(s, rnd, L, R) {
  const n = L.length;
  const P = s.peakMs / 1000;
  const f = svf();
  const second = P + 0.035 + rnd() * 0.05;
  const pitch = 1800 + rnd() * 2200;
  const flash = /flash/.test(s.id);
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const a = t >= P ? Math.exp(-(t - P) * 180) : 0;
    const b = t >= second ? 0.6 * Math.exp(-(t - second) * 220) : 0;
    const whine =
      flash && t < P
        ? 0.12 * Math.sin(2 * Math.PI * logLerp(2000, 7000, t / P) * t)
        : 0;
    const y = f(rnd() * 2 - 1, pitch, 0.3);
    const x = (a + b) * (0.6 * y.band + 0.4 * y.high) + whine;
    L[i] = x;
    R[i] = x;
  }
}

function recipeBlip(s, rnd, L, R) {
  const n = L.length;
  const T = n / SAMPLE_RATE;
  const P = s.peakMs / 1000;
  const notes = 1 + Math.floor(rnd() * 3);
  const base = 520 + rnd() * 900;
  const off = /off|back/.test(s.id);
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    let x = 0;
    for (let k = 0; k < notes; k++) {
      const start = P + (k * (T - P)) / (notes + 1);
      if (t < start) continue;
      const freq = base * Math.pow(off ? 0.8 : 1.25, k);
      x +=
        Math.sin(2 * Math.PI * freq * (t - start)) *
        Math.exp(-(t - start) * (18 + 6 * k)) *
        (k === 0 ? 1 : 0.5);
    }
    if (t < P) x = 0.2 * Math.sin(2 * Math.PI * base * t) * (t / P);
    L[i] = x;
    R[i] = x;
  }
}

function recipeThump(s, rnd, L, R) {
  const n = L.length;
  const P = s.peakMs / 1000;
  const freq = 55 + rnd() * 35;
  const f = svf();
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const env = t < P ? Math.pow(t / P, 2) : Math.exp(-(t - P) * 11);
    const x =
      env *
      (Math.sin(2 * Math.PI * freq * t) + 0.25 * f(rnd() * 2 - 1, 400, 1).low);
    L[i] = x;
    R[i] = x;
  }
}

/** Pen strokes: narrow-band scratching in short strokes, the loudest stroke at the peak. */
function recipeStrokes(s, rnd, L, R, centre, q) {
  const n = L.length;
  const T = n / SAMPLE_RATE;
  const P = s.peakMs / 1000;
  const f = svf();
  const strokes = [];
  for (let t = 0.02 + rnd() * 0.05; t < T - 0.05; t += 0.08 + rnd() * 0.09)
    strokes.push(t);
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    let env = 0;
    for (const st of strokes) {
      const d = (t - st) / 0.07;
      if (d > -1 && d < 1)
        env = Math.max(env, 0.35 * (0.5 + 0.5 * Math.cos(Math.PI * d)));
    }
    env = Math.max(env, 0.8 * Math.exp(-Math.pow((t - P) / 0.04, 2)));
    const y = f(rnd() * 2 - 1, centre * (0.9 + 0.2 * rnd()), q);
    const x = env * y.band;
    L[i] = x;
    R[i] = x * 0.95;
  }
}

function recipePaper(s, rnd, L, R) {
  const n = L.length;
  const T = n / SAMPLE_RATE;
  const P = s.peakMs / 1000;
  const f = svf();
  for (let i = 0; i < n; i++) {
    const t = i / SAMPLE_RATE;
    const y = f(rnd() * 2 - 1, logLerp(700, 3800, t / T), 0.9);
    const grain = 0.75 + 0.25 * rnd();
    const x = (y.band + 0.3 * y.high) * grain * swell(t, P, T, 1.8, 3);
    L[i] = x;
    R[i] = x * 0.92;
  }
}

/** Beds are written one second longer, then their tail is faded into their head so the loop has no seam. */
function bed(s, rnd, L, R) {
  const n = L.length;
  const extra = framesOf(1000);
  const A = new Float32Array(n + extra);
  const B = new Float32Array(n + extra);
  const fa = svf();
  const fb = svf();
  const loopS = n / SAMPLE_RATE;
  let events = [];
  const eventRate = { rain: 30, fire: 9, birds: 1.6, wind: 0 }[s.recipe];
  for (
    let t = 0;
    t < loopS + 1;
    t += -Math.log(1 - rnd() * 0.999) / eventRate || 1e9
  ) {
    events.push({
      t,
      pan: rnd(),
      f: 2200 + rnd() * 2600,
      len: 0.05 + rnd() * 0.12,
      g: 0.3 + 0.7 * rnd(),
    });
    if (events.length > 2000) break;
  }
  events = eventRate ? events : [];
  let e = 0;
  const active = [];
  for (let i = 0; i < A.length; i++) {
    const t = i / SAMPLE_RATE;
    while (e < events.length && events[e].t <= t) active.push(events[e++]);
    let l = 0;
    let r = 0;
    if (s.recipe === "rain") {
      const hiss = fa(rnd() * 2 - 1, 5000, 1).low * 0.35;
      l = hiss;
      r = fb(rnd() * 2 - 1, 5000, 1).low * 0.35;
    } else if (s.recipe === "wind") {
      const gust =
        0.55 +
        0.45 *
          Math.sin((2 * Math.PI * t) / 6) *
          Math.sin((2 * Math.PI * t) / 4);
      l = fa(rnd() * 2 - 1, 250 + 500 * gust, 0.5).band * gust;
      r = fb(rnd() * 2 - 1, 260 + 480 * gust, 0.5).band * gust;
    } else if (s.recipe === "fire") {
      l = fa(rnd() * 2 - 1, 180, 1).low * 0.8;
      r = fb(rnd() * 2 - 1, 180, 1).low * 0.8;
    } else {
      l = fa(rnd() * 2 - 1, 3000, 1).band * 0.03;
      r = fb(rnd() * 2 - 1, 3000, 1).band * 0.03;
    }
    for (let k = active.length - 1; k >= 0; k--) {
      const ev = active[k];
      const d = t - ev.t;
      if (d > ev.len) {
        active.splice(k, 1);
        continue;
      }
      let v;
      if (s.recipe === "birds") {
        const chirp = ev.f * (1 + 0.35 * Math.sin((2 * Math.PI * d) / ev.len));
        v =
          0.5 *
          ev.g *
          Math.sin(2 * Math.PI * chirp * d) *
          Math.sin((Math.PI * d) / ev.len);
      } else if (s.recipe === "fire") {
        v = ev.g * (rnd() * 2 - 1) * Math.exp(-d * 300);
      } else {
        v = 0.4 * ev.g * (rnd() * 2 - 1) * Math.exp(-d * 120);
      }
      l += v * (1 - ev.pan);
      r += v * ev.pan;
    }
    A[i] = l;
    B[i] = r;
  }
  for (let i = 0; i < n; i++) {
    if (i < extra) {
      const w = i / extra;
      L[i] = A[i] * w + A[n + i] * (1 - w);
      R[i] = B[i] * w + B[n + i] * (1 - w);
    } else {
      L[i] = A[i];
      R[i] = B[i];
    }
  }
}

const RECIPES = {
  sweep: recipeSweep,
  swish: recipeSwish,
  rise: recipeRise,
  hit: recipeHit,
  click: recipeClick,
  blip: recipeBlip,
  thump: recipeThump,
  scratch: (s, rnd, L, R) => recipeStrokes(s, rnd, L, R, 4200, 0.25),
  marker: (s, rnd, L, R) => recipeStrokes(s, rnd, L, R, 1900, 0.6),
  paper: recipePaper,
  rain: bed,
  wind: bed,
  fire: bed,
  birds: bed,
};

/** Scales both channels so the largest sample is `peak`. */
function normalise(L, R, peak) {
  let max = 0;
  for (let i = 0; i < L.length; i++)
    max = Math.max(max, Math.abs(L[i]), Math.abs(R[i]));
  const g = max > 0 ? peak / max : 0;
  for (let i = 0; i < L.length; i++) {
    L[i] *= g;
    R[i] *= g;
  }
}

/**
 * The stereo samples of one catalogue entry. The ten milliseconds around the
 * loudest moment are lifted, so the measured loudest moment is the one the
 * sound was made for.
 */
export function synthesise(entry) {
  const n = framesOf(entry.ms);
  const L = new Float32Array(n);
  const R = new Float32Array(n);
  const recipe = RECIPES[entry.recipe];
  if (!recipe) throw new Error(`no recipe ${entry.recipe} for ${entry.id}`);
  recipe(entry, random(entry.seed), L, R);
  if (entry.peakMs !== undefined) {
    const from = frameAt(entry.peakMs - 5);
    const to = Math.min(n, frameAt(entry.peakMs + 5));
    for (let i = from; i < to; i++) {
      L[i] *= 3;
      R[i] *= 3;
    }
    edges(L, R);
  }
  normalise(L, R, entry.bed ? 0.5 : 0.89);
  return { L, R };
}

/**
 * Where a sound is loudest: the centre of the 10 ms window (moved in 1 ms
 * steps over the mono mix) holding the most energy, the first on ties.
 */
export function loudestMomentMs(L, R) {
  const n = L.length;
  const sums = new Float64Array(n + 1);
  for (let i = 0; i < n; i++) {
    const m = (L[i] + R[i]) / 2;
    sums[i + 1] = sums[i] + m * m;
  }
  const durationMs = Math.round((n * 1000) / SAMPLE_RATE);
  let best = -1;
  let at = 0;
  for (let s = 0; s + 10 <= durationMs; s++) {
    const a = frameAt(s);
    const b = Math.min(n, frameAt(s + 10));
    const e = sums[b] - sums[a];
    if (e > best) {
      best = e;
      at = s + 5;
    }
  }
  return at;
}

/** 16-bit stereo PCM WAV bytes. */
export function wavBytes(L, R) {
  const n = L.length;
  const buf = Buffer.alloc(44 + n * 4);
  buf.write("RIFF", 0, "ascii");
  buf.writeUInt32LE(36 + n * 4, 4);
  buf.write("WAVE", 8, "ascii");
  buf.write("fmt ", 12, "ascii");
  buf.writeUInt32LE(16, 16);
  buf.writeUInt16LE(1, 20);
  buf.writeUInt16LE(2, 22);
  buf.writeUInt32LE(SAMPLE_RATE, 24);
  buf.writeUInt32LE(SAMPLE_RATE * 4, 28);
  buf.writeUInt16LE(4, 32);
  buf.writeUInt16LE(16, 34);
  buf.write("data", 36, "ascii");
  buf.writeUInt32LE(n * 4, 40);
  const q = (v) => Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
  for (let i = 0; i < n; i++) {
    buf.writeInt16LE(q(L[i]), 44 + i * 4);
    buf.writeInt16LE(q(R[i]), 46 + i * 4);
  }
  return buf;
}

/** The samples of a 16-bit stereo PCM WAV written by `wavBytes`. */
export function readWav(buf) {
  if (
    buf.toString("ascii", 0, 4) !== "RIFF" ||
    buf.toString("ascii", 8, 12) !== "WAVE"
  )
    throw new Error("not a WAV file");
  const channels = buf.readUInt16LE(22);
  const rate = buf.readUInt32LE(24);
  const bits = buf.readUInt16LE(34);
  const bytes = buf.readUInt32LE(40);
  const n = bytes / 4;
  const L = new Float32Array(n);
  const R = new Float32Array(n);
  for (let i = 0; i < n; i++) {
    L[i] = buf.readInt16LE(44 + i * 4) / 32767;
    R[i] = buf.readInt16LE(46 + i * 4) / 32767;
  }
  return { channels, rate, bits, L, R };
}

// The sounds the program ships: every id with its category and the shape
// the generator gives it. Library sounds are synthesised from a handful of
// recipes, each sound varied by its own seed; the sounds the program names
// with fixed lengths and loudest moments are listed with both.

export const SAMPLE_RATE = 44100;

export const LIBRARY_LICENSE = "CC0 1.0 (public domain)";
export const MADE_LICENSE = "CC0 1.0 (public domain) — made by Lumarro";
export const SOURCE = "Synthesised by Lumarro's sound script (tools/sounds)";

/** Library sounds by category, in the order the interface lists them. */
const LIBRARY = {
  whoosh: [
    "deep-whoosh-1",
    "deep-whoosh-2",
    "deep-whoosh-3",
    "deep-whoosh-4",
    "fast-whoosh",
    "simple-whoosh-1",
    "simple-whoosh-2",
    "short-whoosh-metal",
    "whoosh-achievement",
    "whoosh-coarse-harsh",
  ],
  swoosh: [
    "swoosh",
    "swoosh-1",
    "swoosh-2",
    "swoosh-3",
    "swoosh-4",
    "swoosh-5",
    "swoosh-fast-1",
    "swoosh-quick-low",
  ],
  swish: ["swish-1", "swish-2", "swish-3", "swish-slicing"],
  riser: [
    ...Array.from({ length: 11 }, (_, i) => `cinematic-reverse-${i + 1}`),
    "cinematic-whoosh-reverse",
    "cinematic-riser-wildfire",
    "riser-1",
    "riser-2",
    "riser-3",
    "cyberpunk-stutter-riser",
    "tremolo-riser-big-hit",
  ],
  buildup: [
    "dramatic-buildup-1",
    "dramatic-buildup-2",
    "dramatic-buildup-3",
    "dramatic-buildup-4",
    "dramatic-buildup-reveal",
    "dramatic-buildup-sliced",
    "dramatic-buildup-whip-1",
    "dramatic-buildup-whip-2",
    "dramatic-buildup-whip-3",
  ],
  impact: [
    "impact-hit",
    "impact-hit-1",
    "impact-hit-2",
    "impact-hit-3",
    "impact-hit-4",
    "impact-hit-launch",
    "swoosh-sharp-hit",
    "swoosh-sharp-hit-2",
    "swoosh-crash",
    "swoosh-fast-with-thud",
  ],
  boom: [
    "cinematic-bang",
    "cinematic-boom",
    "cinematic-glass-hit",
    "cinematic-heavy-hit",
    "inception-thump",
    "deep-hit",
    "deep-hit-2",
    "deep-hit-3",
    "dramatic-impact",
    "impact-and-subdrop",
  ],
  shutter: [
    "camera-1",
    "camera-2",
    "camera-3",
    "camera-4",
    "camera-5",
    "camera-6",
    "analog-shutter",
    "camera-focus-and-shutter",
    "shutter-5dm4",
    "shutter-zenit",
    "vintage-flash",
    "vintage-flash-long",
  ],
  ui: [
    "apple-pay-success",
    "button-pressed",
    "chime",
    "click-button",
    "game-start",
    "game-ui",
    "hover",
    "notification-1",
    "pop-sound",
    "success",
    "swipe",
    "ui-back-sound",
    "ui-sound",
    "ui-sound-3",
    "ui-sound-4",
    "ui-sound-6",
    "ui-sound-7",
    "ui-sound-8",
    "ui-sound-off",
  ],
  thump: ["thump-soft-1", "thump-soft-2", "thump-soft-3"],
};

/**
 * Length and loudest moment ranges per category, as fractions for the peak.
 * The recipe says how the sound is made.
 */
const SHAPES = {
  whoosh: { recipe: "sweep", ms: [600, 1500], peak: [0.3, 0.45] },
  swoosh: { recipe: "sweep", ms: [300, 800], peak: [0.35, 0.55] },
  swish: { recipe: "swish", ms: [250, 600], peak: [0.4, 0.55] },
  riser: { recipe: "rise", ms: [1200, 2009], peak: [0.85, 0.95] },
  buildup: { recipe: "rise", ms: [1400, 2009], peak: [0.88, 0.96] },
  impact: { recipe: "hit", ms: [400, 1200], peak: [0.02, 0.06] },
  boom: { recipe: "hit", ms: [900, 2000], peak: [0.015, 0.04] },
  shutter: { recipe: "click", ms: [80, 450], peak: [0.1, 0.4] },
  ui: { recipe: "blip", ms: [50, 420], peak: [0.1, 0.35] },
  thump: { recipe: "thump", ms: [220, 520], peak: [0.05, 0.12] },
};

/** Sounds whose length and loudest moment are fixed. */
const FIXED = {
  "deep-whoosh-1": { ms: 1080, peakMs: 375 },
};

/** The sounds the program makes for drawing, paper and ambience, with their fixed shapes. */
const MADE = [
  {
    id: "made-pencil-1",
    category: "pencil",
    recipe: "scratch",
    ms: 650,
    peakMs: 255,
  },
  {
    id: "made-pencil-2",
    category: "pencil",
    recipe: "scratch",
    ms: 520,
    peakMs: 345,
  },
  {
    id: "made-pencil-3",
    category: "pencil",
    recipe: "scratch",
    ms: 800,
    peakMs: 675,
  },
  {
    id: "made-marker-1",
    category: "pencil",
    recipe: "marker",
    ms: 560,
    peakMs: 355,
  },
  {
    id: "made-marker-2",
    category: "pencil",
    recipe: "marker",
    ms: 700,
    peakMs: 125,
  },
  {
    id: "made-paper-swipe-1",
    category: "paper",
    recipe: "paper",
    ms: 700,
    peakMs: 375,
  },
  {
    id: "made-paper-swipe-2",
    category: "paper",
    recipe: "paper",
    ms: 820,
    peakMs: 355,
  },
  {
    id: "made-rain",
    category: "ambience",
    recipe: "rain",
    ms: 12000,
    label: "Rain (bed)",
    bed: true,
  },
  {
    id: "made-wind",
    category: "ambience",
    recipe: "wind",
    ms: 12000,
    label: "Wind (bed)",
    bed: true,
  },
  {
    id: "made-fire",
    category: "ambience",
    recipe: "fire",
    ms: 12000,
    label: "Fire (bed)",
    bed: true,
  },
  {
    id: "made-birds",
    category: "ambience",
    recipe: "birds",
    ms: 12000,
    label: "Birds (bed)",
    bed: true,
  },
];

/** "deep-whoosh-1" → "Deep whoosh 1"; the "made-" prefix is the program's, not the sound's. */
export function labelOf(id) {
  const words = id
    .replace(/^made-/, "")
    .split("-")
    .join(" ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** A 32-bit string hash (FNV-1a), the seed of a sound. */
export function fnv1a(text) {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h >>> 0;
}

/** Every sound to make: id, category, recipe, length, loudest moment (undefined for beds), label, licence. */
export function catalogue() {
  const out = [];
  for (const [category, ids] of Object.entries(LIBRARY)) {
    const shape = SHAPES[category];
    for (const id of ids) {
      const seed = fnv1a(id);
      const fixed = FIXED[id];
      const u = (seed % 1000) / 999;
      const v = ((seed >>> 10) % 1000) / 999;
      const ms = fixed
        ? fixed.ms
        : Math.round(shape.ms[0] + u * (shape.ms[1] - shape.ms[0]));
      const peakMs = fixed
        ? fixed.peakMs
        : Math.max(
            6,
            Math.round(
              ms * (shape.peak[0] + v * (shape.peak[1] - shape.peak[0])),
            ),
          );
      out.push({
        id,
        category,
        recipe: shape.recipe,
        ms,
        peakMs,
        exact: Boolean(fixed),
        seed,
        label: labelOf(id),
        license: LIBRARY_LICENSE,
      });
    }
  }
  for (const m of MADE) {
    out.push({
      id: m.id,
      category: m.category,
      recipe: m.recipe,
      ms: m.ms,
      peakMs: m.bed ? undefined : m.peakMs,
      exact: !m.bed,
      seed: fnv1a(m.id),
      label: m.label ?? labelOf(m.id),
      license: MADE_LICENSE,
      bed: m.bed === true,
    });
  }
  return out;
}

/** The five music tracks: file, title, tempo (0: no beat) and the quiet bars at the start. */
export const MUSIC = [
  {
    file: "calm_ambient.mp3",
    title: "Calm Ambient",
    bpm: 80,
    seconds: 96,
    quietBars: 0,
    root: 57,
  },
  {
    file: "relaxation.mp3",
    title: "Relaxation",
    bpm: 70,
    seconds: 96,
    quietBars: 0,
    root: 53,
  },
  {
    file: "driving_ambition.mp3",
    title: "Driving Ambition",
    bpm: 120,
    seconds: 96,
    quietBars: 8,
    root: 52,
  },
  {
    file: "silent_descent.mp3",
    title: "Silent Descent",
    bpm: 90,
    seconds: 96,
    quietBars: 0,
    root: 50,
  },
  {
    file: "horror.mp3",
    title: "Horror",
    bpm: 0,
    seconds: 100,
    quietBars: 0,
    root: 45,
  },
];

// SceneSync and screen text over two hours of audio: auto cuts for 1,000 pictures over 6,000 pauses (target
// 50 ms), guided scenes of an 18,000-word transcript, about 750 scenes (500 ms), a 5,000-cue subtitles file read
// and matched to 5,000 pictures (100 ms), and the on-screen strings and caption chunks of 900 scenes (100 ms).
// Run: bench/scenesync/run.sh (BENCH_QUICK=1, as its --quick sets, runs each once).

import { bench, describe, type BenchOptions } from "vitest";
import { mulberry32 } from "../../ui/src/draw/math/random";
import {
  newProject,
  type Project,
  type Scene,
  type WordTiming,
} from "../../ui/src/project/document";
import {
  pendingStrings,
  setScreenTextMode,
} from "../../ui/src/project/screenText";
import { captionChunks } from "../../ui/src/plan/screenTextRun";
import { autoCuts, type Pause } from "../../ui/src/script/sync/syncCuts";
import { guidedScenes } from "../../ui/src/script/sync/guidedScenes";
import {
  matchCues,
  parseTimingFile,
} from "../../ui/src/script/sync/timingFile";

const options: BenchOptions | undefined =
  process.env.BENCH_QUICK === "1"
    ? { time: 0, iterations: 1, warmupTime: 0, warmupIterations: 0 }
    : undefined;

const random = mulberry32(5);
const HOURS_2 = 2 * 3600 * 1000;

const pauses: Pause[] = Array.from({ length: 6000 }, (_, i) => ({
  at: (i + 0.5) * (HOURS_2 / 6000) + (random() - 0.5) * 400,
  len: 200 + random() * 900,
}));

// 18,000 words, one every 400 ms, sentences of 6 to 14 words, paragraphs of about eight sentences.
const WORDS =
  "the old fleet left harbour at dawn while storm clouds gathered over grey water".split(
    " ",
  );
const words: WordTiming[] = [];
const parts: string[] = [];
let sentence = 0;
for (let i = 0, left = 0; i < 18000; i++) {
  if (left === 0) left = 6 + Math.floor(random() * 9);
  left--;
  let w = WORDS[i % WORDS.length]!;
  if (left === 0) {
    w += ".";
    sentence++;
  }
  words.push({ word: w, startMs: i * 400, endMs: i * 400 + 300 });
  parts.push(left === 0 && sentence % 8 === 0 ? `${w}\n\n` : `${w} `);
}
const transcript = parts
  .join("")
  .replace(/(^|[.]\s+)(\w)/g, (_, a: string, b: string) => a + b.toUpperCase());

const srt = Array.from({ length: 5000 }, (_, i) => {
  const t = (ms: number) =>
    `${String(Math.floor(ms / 3600000)).padStart(2, "0")}:${String(Math.floor(ms / 60000) % 60).padStart(2, "0")}:${String(Math.floor(ms / 1000) % 60).padStart(2, "0")},${String(ms % 1000).padStart(3, "0")}`;
  return `${i + 1}\n${t(i * 1400)} --> ${t(i * 1400 + 1200)}\n<i>Line</i> number ${i + 1} of the film\n`;
}).join("\n");
const labels = Array.from(
  { length: 5000 },
  (_, i) => `${String(i + 1).padStart(4, "0")}.jpg`,
);

function screenProject(): Project {
  const p = newProject({ now: () => 1700000000000, random });
  p.scenes = Array.from({ length: 900 }, (_, i): Scene => ({
    id: `s${i}`,
    index: i,
    narration: "",
    visualPrompt: "",
    words: words.slice(i * 20, i * 20 + 20),
    shots: [0, 1, 2, 3].map((k) => ({
      id: `sh${i}-${k}`,
      footage: k === 0 ? "motion-graphic" : k === 1 ? "chart" : "ai-image",
      visualPrompt: "",
      weight: 1,
      graphicText: `Card ${i} of the voyage`,
      graphicItems: ["Dawn", "Storm", `Harbour ${i % 50}`],
      chart: {
        title: `Catch ${i % 30}`,
        points: [
          { label: "May", value: 1 },
          { label: "June", value: 2 },
        ],
      },
      hook:
        k === 0 && i === 0
          ? { lead: "In 1905", punch: "the fleet left" }
          : undefined,
    })),
  }));
  return setScreenTextMode(p, "translate", "German");
}
const project = screenProject();

describe("two hours of audio", () => {
  bench(
    "auto cuts: 1,000 pictures over 6,000 pauses",
    () => void autoCuts(0, HOURS_2, 1000, pauses, 0.7),
    options,
  );
  bench(
    "guided scenes: 18,000 words into about 750 scenes",
    () => void guidedScenes(transcript, words, HOURS_2, 750, random),
    options,
  );
  bench(
    "a 5,000-cue subtitles file read and matched",
    () =>
      void matchCues(labels, {
        label: "film.srt",
        parsed: parseTimingFile(srt),
      }),
    options,
  );
  bench(
    "screen strings and caption chunks of 900 scenes",
    () => {
      pendingStrings(project);
      for (const s of project.scenes) captionChunks(s.words ?? []);
    },
    options,
  );
});

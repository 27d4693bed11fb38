// The doodle board planning over a two-hour script: 300 boards of about 40 words, each planned by
// rule, its director's answer of 8 things turned into shots, and every board reviewed together.
// Target: all of it under 500 ms on one core.
// Run: bench/doodle/run.sh (BENCH_QUICK=1, as its --quick sets, plans 10 boards once).

import { bench, describe, type BenchOptions } from "vitest";
import type { Scene } from "../../ui/src/project/document";
import {
  ruleShots,
  thingsToShots,
  type PlanThing,
} from "../../ui/src/plan/board/answers";
import { reviewBoards } from "../../ui/src/plan/board/review";
import { mulberry32 } from "../../ui/src/draw/math/random";

const quick = process.env.BENCH_QUICK === "1";
const random = mulberry32(5);
const pick = <T>(list: readonly T[]) =>
  list[Math.floor(random() * list.length)]!;
const SENTENCES = [
  "Rivers carried water to the first farms along the valley.",
  "Farmers planted wheat and barley beside the muddy banks.",
  "By 1200 the town held 4,000 people and a busy market.",
  "Sales reached $5 million in 1990 and $9 million by 2000.",
  "Every spring the water rose and covered the low fields.",
  "Traders came from the coast with salt, cloth and copper.",
];

const BOARDS = quick ? 10 : 300;
const scenes: Scene[] = Array.from({ length: BOARDS }, (_, i) => {
  const words: string[] = [];
  while (words.length < 40) words.push(...pick(SENTENCES).split(" "));
  return {
    id: `b${i}`,
    index: i,
    narration: words.join(" "),
    visualPrompt: "",
    board: { on: true },
    audio: { path: "a.mp3", durationMs: words.length * 380 },
    words: words.map((word, k) => ({
      word,
      startMs: k * 380,
      endMs: k * 380 + 300,
    })),
  };
});
const answers: PlanThing[][] = scenes.map((_, i) =>
  Array.from({ length: 8 }, (_, k) =>
    k % 4 === 3
      ? { kind: "text", word: k * 5 + 2, text: "water rose", share: true }
      : k % 4 === 2
        ? { kind: "icon", word: k * 5, icon: "lightbulb" }
        : {
            kind: "picture",
            word: k * 5,
            prompt: `a farmer with ${k} sacks of wheat near river ${i % 17}`,
          },
  ),
);

let n = 0;
const newId = () => `n${n++}`;
const options: BenchOptions = quick
  ? { iterations: 1, warmupIterations: 0, time: 0 }
  : { time: 3000 };

describe("doodle planning", () => {
  bench(
    `${BOARDS} boards: rules, answers to shots and the review`,
    () => {
      const planned = scenes.map((scene, i) => {
        ruleShots(scene.narration, newId);
        return {
          ...scene,
          shots: thingsToShots(scene.narration, answers[i]!, newId),
        };
      });
      reviewBoards(planned, newId);
    },
    options,
  );
});

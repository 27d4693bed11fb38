// The long projects the interface's benchmarks time their work on: scenes of a few seconds for two hours, each with
// its timed words and its shots. One builder, so that every benchmark's project is made the same way and only what
// it varies (scene count and length, words, shots, extras) is written in the benchmark.
import {
  newProject,
  type Project,
  type Scene,
  type Shot,
} from "../ui/src/project/document";
import { cpuMs, median, quick } from "./cpuTime";

export const VOCAB =
  "river stone harbour lantern market winter engine letter garden soldier island bridge signal".split(
    " ",
  );

/** `count` words of scene `i` from the shared vocabulary, every ninth ending a sentence when `stops` is set. */
export function vocabWords(i: number, count: number, stops = true): string[] {
  return Array.from(
    { length: count },
    (_, k) =>
      VOCAB[(i * 5 + k) % VOCAB.length]! + (stops && k % 9 === 8 ? "." : ""),
  );
}

export interface LongProjectShape {
  scenes: number;
  sceneMs: number;
  /** The words scene `i` says; they are timed 400 ms apart, each lasting 330 ms. */
  said: (i: number) => string[];
  shots: (i: number) => Shot[];
  /** Whatever else scene `i` carries (its host, its board). */
  extra?: (i: number) => Partial<Scene>;
}

/** An AI-director project of the given shape, with every scene's voice file and timed words. */
export function longProject(shape: LongProjectShape): Project {
  const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
  p.sourceMode = "ai-director";
  p.scenes = Array.from({ length: shape.scenes }, (_, i): Scene => {
    const said = shape.said(i);
    return {
      id: `scene_${i}`,
      index: i,
      narration: said.join(" "),
      visualPrompt: "",
      durationMs: shape.sceneMs,
      audio: { path: `/a/${i}.mp3`, durationMs: shape.sceneMs },
      words: said.map((word, k) => ({
        word,
        startMs: k * 400,
        endMs: k * 400 + 330,
      })),
      shots: shape.shots(i),
      ...shape.extra?.(i),
    };
  });
  return p;
}

/**
 * Median processor time of `fn` over 15 changed documents (one in quick mode), after one warm-up call. Before each
 * run one scene's length is edited and a new document made, as after a user's change.
 */
export function perChange(project: Project, fn: (p: Project) => void): number {
  const runs: number[] = [];
  fn(project);
  for (let i = 0; i < (quick ? 1 : 15); i++) {
    const scenes = [...project.scenes];
    const scene = scenes[i]!;
    scenes[i] = {
      ...scene,
      durationMs: (scene.durationMs ?? 0) + 100 * (i + 1),
    };
    runs.push(cpuMs(() => fn({ ...project, scenes })));
  }
  return median(runs);
}

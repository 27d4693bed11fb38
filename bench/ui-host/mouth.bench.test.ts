// Times (in processor time) the host's mouth track for a 10-minute scene at 30 fps on one core, from a voice read
// by the network and from a voice made up from the words (target 200 ms each). Prints one line per measurement and
// fails when a median is over its target.
import { it } from "vitest";
import { time as timeRuns, quick } from "../cpuTime";
import { voiceFromWords } from "../../ui/src/draw/host/hostVoice";
import {
  mouthTrack,
  type HostVoiceData,
} from "../../ui/src/draw/host/mouthTrack";

const FPS = 30;
const SCENE_MS = quick ? 10_000 : 600_000;
const FRAMES = Math.ceil((SCENE_MS / 1000) * FPS) + 1;
const time = (fn: () => void) => timeRuns(fn, quick ? 1 : 7);

/** Words of 150 to 450 ms with short pauses, as a narrator speaks. */
function narration() {
  const words = [];
  let seed = 7;
  const next = () => {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    return seed / 4294967296;
  };
  const vocabulary = [
    "river",
    "shapes",
    "the",
    "land",
    "over",
    "many",
    "thousand",
    "years",
    "and",
    "who",
    "knows",
  ];
  for (let t = 100; t < SCENE_MS - 600;) {
    const len = 150 + 300 * next();
    words.push({
      word: vocabulary[Math.floor(next() * vocabulary.length)]!,
      startMs: t,
      endMs: t + len,
    });
    t += len + 40 + 200 * next();
  }
  return words;
}

/** A read voice: syllable-shaped loudness, varying brightness and the network's shapes. */
function readVoice(): HostVoiceData {
  const rms = new Float32Array(FRAMES);
  const bright = new Float32Array(FRAMES);
  let visemes = "";
  const letters = "XXABCDEFGHIJK";
  for (let i = 0; i < FRAMES; i++) {
    rms[i] = Math.max(0, 0.08 * Math.sin(i * 0.9) + 0.02 * Math.sin(i * 0.13));
    bright[i] = 0.5 + 0.4 * Math.sin(i * 0.05);
    visemes += rms[i]! > 0.01 ? letters[(i >> 2) % letters.length] : "X";
  }
  return { rms, bright, visemes };
}

it("makes the mouth of a 10-minute scene within its target", () => {
  const words = narration();
  const voice = readVoice();
  const spoken = voiceFromWords(words, FRAMES, FPS);
  const model = time(() => mouthTrack({ fps: FPS, words }, voice));
  const sound = time(() => mouthTrack({ fps: FPS, words }, spoken));
  console.log(
    `# ${SCENE_MS / 1000} s at ${FPS} fps: ${FRAMES} frames, ${words.length} words`,
  );
  console.log(`mouthTrack, read voice: ${model.toFixed(1)} ms (target 200 ms)`);
  console.log(
    `mouthTrack, voice from words: ${sound.toFixed(1)} ms (target 200 ms)`,
  );
  if (!quick && (model > 200 || sound > 200)) throw new Error("over target");
});

// When each beat of a scene's host starts: the host plan writes beats by word, the host drawing
// needs them in time.
import { splitWords, type Scene } from "./document";

/** The time in seconds of each beat: the word timings when they cover every word, else by word length. */
export function hostBeatTimes(
    scene: Pick<Scene, "narration" | "words">,
    beats: readonly { word: number }[],
    lengthMs: number,
): number[] {
    const words = splitWords(scene.narration);
    let starts: number[];
    if (scene.words && scene.words.length === words.length) starts = scene.words.map((w) => w.startMs);
    else {
        const total = words.reduce((a, w) => a + w.length + 1, 0);
        let t = 0;
        starts = words.map((w) => {
            const s = total > 0 ? (t / total) * lengthMs : 0;
            t += w.length + 1;
            return s;
        });
    }
    return beats.map((b) => (starts[Math.min(b.word, starts.length - 1)] ?? 0) / 1000);
}

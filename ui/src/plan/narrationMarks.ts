// The shots' word marks on a scene's narration: each word with the shot it is said under, and the words the cuts
// land on, numbered by shot.

import { splitWords } from "../project/document";

export interface WordMark {
    word: string;
    /** The index of the shot the word is said under; -1 before the first cut. */
    shot: number;
    /** The shot's cut lands on this word. */
    starts: boolean;
}

/**
 * The narration's words marked by shot; none when there is a single shot or a shot carries no word position, since
 * the marks would then say nothing the plain narration does not.
 */
export function narrationMarks(narration: string, shots: readonly { fromWord?: number }[]): WordMark[] | undefined {
    if (shots.length <= 1 || !shots.every((s) => typeof s.fromWord === "number")) return undefined;
    return splitWords(narration).map((word, i) => {
        let shot = -1;
        shots.forEach((s, k) => {
            if (s.fromWord! <= i) shot = k;
        });
        return { word, shot, starts: shot >= 0 && shots[shot]!.fromWord === i };
    });
}

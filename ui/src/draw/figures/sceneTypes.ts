// A stick-figure scene as checked against its narration: up to two groups of costumed figures, up to
// three props or substitutes, up to three handwritten labels, a corner tag and the board it is drawn on.
import type { Mood } from "./figureTypes";

export type Side = "left" | "center" | "right";
export const SIDES: readonly Side[] = ["left", "center", "right"];
export const MOODS: readonly Mood[] = ["neutral", "happy", "worried", "angry", "sad"];

export interface SceneHighlight {
    count: number;
    mood?: Mood;
    fromWord?: string;
}

export interface SceneGroup {
    /** Character preset id. */
    who: string;
    count: number;
    fromWord?: string;
    side?: Side;
    mood?: Mood;
    action?: string;
    actionWord?: string;
    highlight?: SceneHighlight;
}

export interface SceneObject {
    /** Prop id, or the planned name of a substitute. */
    name: string;
    side?: Side;
    motion?: string;
    variant?: string;
    fromWord?: string;
    /** A substitute drawn as this icon. */
    icon?: string;
    /** A substitute drawn from a generated picture. */
    picture?: { prompt: string; path?: string };
}

export interface SceneLabel {
    text: string;
    points: string;
    fromWord?: string;
}

export interface FigureScene {
    groups: SceneGroup[];
    objects: SceneObject[];
    labels: SceneLabel[];
    tag?: string;
    board?: "whiteboard";
}

/** A spoken word of the shot, in ms from the clip start. */
export interface SpokenWord {
    word: string;
    startMs: number;
    endMs: number;
}

/** The words of a text for matching: lower case, letters and digits only. */
export function matchWords(text: string): string[] {
    return text
        .toLowerCase()
        .split(/\s+/)
        .map((w) => w.replace(/[^\p{L}\p{N}]/gu, ""))
        .filter(Boolean);
}

const sameWord = (a: string, b: string) => a === b || a + "s" === b || a === b + "s";

/** Where the phrase's words first stand in a row in the list of words, or −1. */
export function phraseAt(words: readonly string[], phrase: string, from = 0): number {
    const want = matchWords(phrase);
    if (want.length === 0) return -1;
    for (let i = from; i + want.length <= words.length; i++) {
        if (want.every((w, j) => sameWord(w, words[i + j]!))) return i;
    }
    return -1;
}

/** A phrase is said when its words stand in a row in the narration (a word with or without a final "s"). */
export function phraseSaid(narration: string, phrase: string): boolean {
    return phraseAt(matchWords(narration), phrase) >= 0;
}

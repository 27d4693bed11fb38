// Whether words shown on a graphic are said in the narration: numbers by value, other words as a
// whole phrase compared without accents, case, punctuation or a leading "the".
import { placeKey } from "../project/spoken";
import { numbersInText, sameNumber } from "../project/numbers";
import { findRun } from "./wordRun";

export interface SaidNumbers {
    numbers: readonly number[];
    /** The narration as one normalised phrase, spaces around it. */
    phrase: string;
}

/** Reads the narration once for the checks of one shot. */
export function readSaid(narration: string): SaidNumbers {
    return { numbers: numbersInText(narration), phrase: ` ${placeKey(narration)} ` };
}

export const numberSaid = (value: number, said: SaidNumbers): boolean => said.numbers.some((n) => sameNumber(n, value));

/**
 * A short text such as a date or a stage ("1969", "July 1969", "the Bronze Age"): said when one of its
 * numbers is, or, when it holds none, when the whole text occurs as whole words in the narration.
 */
export function phraseSaid(text: string, said: SaidNumbers): boolean {
    const numbers = numbersInText(text);
    if (numbers.length > 0) return numbers.some((n) => numberSaid(n, said));
    const key = placeKey(text);
    return !!key && said.phrase.includes(` ${key} `);
}

const SAID_TOKEN = /[\p{L}\p{N}]{1,100}/gu;
const APOSTROPHES = /['’‘]/gu;

/** Words compared when checking that a text is said: lower case, apostrophes dropped, letters and digits only. */
export function saidWords(text: string): string[] {
    return text.toLowerCase().replace(APOSTROPHES, "").match(SAID_TOKEN) ?? [];
}

const TRAILING = /[.!?,;:]{1,20}$/u;

// A scene's narration is checked again for every text tried on its shots: its words are kept for a while.
const narrationMemo = new Map<string, string[]>();

function narrationWords(narration: string): string[] {
    let words = narrationMemo.get(narration);
    if (!words) {
        if (narrationMemo.size > 5000) narrationMemo.clear();
        words = saidWords(narration);
        narrationMemo.set(narration, words);
    }
    return words;
}

/** Whether a text (its trailing . ! ? , ; : left off) is said, word for word, in the narration. */
export function saidIn(text: string, narration: string): boolean {
    return findRun(narrationWords(narration), saidWords(text.trim().replace(TRAILING, ""))) >= 0;
}

/** The same check under the name the treatment rules use. */
export const saidInScene = saidIn;

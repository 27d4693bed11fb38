// Whether words shown on a graphic are said in the narration: numbers by value, other words as a
// whole phrase compared without accents, case, punctuation or a leading "the".
import { placeKey } from "../project/spoken";
import { numbersInText, sameNumber } from "../project/numbers";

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

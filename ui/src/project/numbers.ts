// The spoken-number reader: every number a text says, written in digits ("1,200", "2.5") or in words ("twenty one",
// "a hundred"), each value followed by the products of the multipliers after it ("2.5 million" says 2.5 and 2500000).

const UNITS: Record<string, number> = {
    zero: 0,
    one: 1,
    two: 2,
    three: 3,
    four: 4,
    five: 5,
    six: 6,
    seven: 7,
    eight: 8,
    nine: 9,
    ten: 10,
    eleven: 11,
    twelve: 12,
    thirteen: 13,
    fourteen: 14,
    fifteen: 15,
    sixteen: 16,
    seventeen: 17,
    eighteen: 18,
    nineteen: 19,
};
const TENS: Record<string, number> = {
    twenty: 20,
    thirty: 30,
    forty: 40,
    fifty: 50,
    sixty: 60,
    seventy: 70,
    eighty: 80,
    ninety: 90,
};
export const MULTIPLIERS: Record<string, number> = {
    hundred: 100,
    thousand: 1e3,
    k: 1e3,
    million: 1e6,
    m: 1e6,
    mn: 1e6,
    billion: 1e9,
    bn: 1e9,
    b: 1e9,
    trillion: 1e12,
    t: 1e12,
};
/** Words after which "a" stands for one. */
const A_BEFORE = new Set(["million", "billion", "thousand", "hundred"]);

const DIGIT_GROUP = /(?<=\d),(?=\d{3}(?!\d))/g;
const TOKEN = /\d{1,40}(?:\.\d{1,40})?|\p{L}{1,100}/gu;
const DIGITS = /^\d/;

const has = (table: Record<string, number>, w: string) => Object.prototype.hasOwnProperty.call(table, w);

/** The value of a single number word (zero to nineteen, the tens), or undefined. */
export function numberWordValue(word: string): number | undefined {
    const w = word.toLowerCase();
    if (has(UNITS, w)) return UNITS[w];
    if (has(TENS, w)) return TENS[w];
    return undefined;
}

/** Every number the text says, in order, each value followed by its products with the multipliers after it. */
export function numbersInText(text: string): number[] {
    const tokens = text.toLowerCase().replace(DIGIT_GROUP, "").match(TOKEN) ?? [];
    const out: number[] = [];
    for (let i = 0; i < tokens.length; i++) {
        const t = tokens[i]!;
        let value: number | undefined;
        if (DIGITS.test(t)) value = Number(t);
        else if (has(UNITS, t)) value = UNITS[t];
        else if (has(TENS, t)) {
            value = TENS[t]!;
            const next = tokens[i + 1];
            if (next !== undefined && has(UNITS, next) && UNITS[next]! >= 1 && UNITS[next]! <= 9) {
                value += UNITS[next]!;
                i++;
            }
        } else if (t === "a" && A_BEFORE.has(tokens[i + 1] ?? "")) value = 1;
        if (value === undefined || !Number.isFinite(value)) continue;
        out.push(value);
        while (i + 1 < tokens.length && has(MULTIPLIERS, tokens[i + 1]!)) {
            value *= MULTIPLIERS[tokens[i + 1]!]!;
            out.push(value);
            i++;
        }
    }
    return out;
}

/** Two numbers are the same when they differ by at most a billionth of the second (or of 1 for small numbers). */
export function sameNumber(a: number, b: number): boolean {
    return Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(b));
}

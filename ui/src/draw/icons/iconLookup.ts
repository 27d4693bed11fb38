// Which icons a drawing may use, and how a word of the narration or the director finds one.
import { CARD_ICON_NAMES, FURTHER_ICON_NAMES } from "./iconNames";

const CARD_ICONS: ReadonlySet<string> = new Set(CARD_ICON_NAMES);
const ALL_ICONS: ReadonlySet<string> = new Set([...CARD_ICON_NAMES, ...FURTHER_ICON_NAMES]);

/** Every icon name in byte order; searches walk it so that ties always resolve the same way. */
export const SORTED_ICON_NAMES: readonly string[] = [...ALL_ICONS].sort();

/** How many results the icon picker shows. */
export const ICON_PICKER_RESULTS = 84;

// Name parts too generic to stand for a word ("bell-off" must not answer "off").
const STOP_PARTS: ReadonlySet<string> = new Set([
    "off",
    "plus",
    "minus",
    "check",
    "circle",
    "square",
    "line",
    "big",
    "small",
    "left",
    "right",
    "down",
    "with",
    "dot",
    "dots",
    "up",
]);

/** A card or pictogram may carry this icon. */
export function isCardIcon(name: string): boolean {
    return CARD_ICONS.has(name);
}

/** Boards and figure scenes may draw this icon. */
export function isIcon(name: string): boolean {
    return ALL_ICONS.has(name);
}

/**
 * The singular stems of a word, most likely first: lower case, letters only, then "ies" -> "y";
 * "es" dropped after ss, x, z, ch or sh (glasses, boxes, churches); otherwise a final "s" dropped
 * unless the word ends in "ss", "us" or "is" (bus, iris). A word ending in a single "s" + "es" reads
 * as an e-final word first (houses -> house) and as a word in "s" second (buses -> bus).
 */
export function wordStems(word: string): string[] {
    const w = word.toLowerCase().replace(/[^a-z]/g, "");
    if (w.endsWith("ies")) return [w.slice(0, -3) + "y"];
    if (/(ss|x|z|ch|sh)es$/.test(w)) return [w.slice(0, -2)];
    if (/[^s]ses$/.test(w)) return [w.slice(0, -1), w.slice(0, -2)];
    if (w.endsWith("s") && !/(ss|us|is)$/.test(w)) return [w.slice(0, -1)];
    return [w];
}

/** The first (most likely) stem of a word. */
export function wordStem(word: string): string {
    return wordStems(word)[0] ?? "";
}

/** The icon a word stands for, or null. */
export function iconForWord(word: string): string | null {
    const stems = wordStems(word);
    const first = stems[0] ?? "";
    if (first.length < 3) return null;
    for (const stem of stems) if (ALL_ICONS.has(stem)) return stem;
    const hyphened = word.trim().toLowerCase().replace(/\s+/g, "-");
    if (ALL_ICONS.has(hyphened)) return hyphened;
    for (const stem of stems) {
        let best: string | null = null;
        for (const name of SORTED_ICON_NAMES) {
            if (best !== null && name.length >= best.length) continue;
            const hit = name.split("-").some((part) => !STOP_PARTS.has(part) && wordStem(part) === stem);
            if (hit) best = name;
        }
        if (best !== null) return best;
    }
    return null;
}

/** The icon picker's search: names containing the query, those starting with it first. */
export function searchIcons(query: string, limit: number = ICON_PICKER_RESULTS): string[] {
    const q = query.trim().toLowerCase().replace(/\s+/g, "-");
    const hits = SORTED_ICON_NAMES.filter((name) => name.includes(q));
    const front = hits.filter((name) => name.startsWith(q));
    const rest = hits.filter((name) => !name.startsWith(q));
    return [...front, ...rest].slice(0, Math.max(0, limit));
}

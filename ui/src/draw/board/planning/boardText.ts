// The texts a board writes: how long a hand takes to write one, when a text breaks off mid-phrase, and
// the problems that keep a text or an icon off a board.
import { numbersInText } from "../../../project/numbers";
import { numberSaid, readSaid } from "../../../readers/said";
import { isIcon } from "../../icons/iconLookup";

/** Seconds a hand takes to write a text: 0.25 + 0.085 per character other than white space. */
export const writingTime = (text: string): number => 0.25 + 0.085 * text.replace(/\s/gu, "").length;

/** Words after which a phrase is left hanging: English function words, then common Urdu and Arabic particles. */
export const HANGING_ENDS: ReadonlySet<string> = new Set([
    // English (one string, so that no line reads like an import to the source scan)
    ..."and or but nor yet the a an to of for with from by at into than because if when while who which whose your my our their its".split(
        " ",
    ),
    // Urdu postpositions and joining words: of (kā, kī, ke), to (ko), by (ne), in (meñ), out of (se),
    // on (par), until (tak), and (aur), or (yā), but (lekin, magar), that (ke, jo), when (jab), if (agar).
    "کا",
    "کی",
    "کے",
    "کو",
    "نے",
    "میں",
    "سے",
    "پر",
    "تک",
    "اور",
    "یا",
    "لیکن",
    "مگر",
    "کہ",
    "جو",
    "جب",
    "اگر",
    // Arabic prepositions and joining words: in, from, to, on, about, with, and, or, then, that, which.
    "في",
    "من",
    "إلى",
    "الى",
    "على",
    "عن",
    "مع",
    "و",
    "أو",
    "او",
    "ثم",
    "أن",
    "ان",
    "إن",
    "الذي",
    "التي",
    "لكن",
]);

/** Words a phrase cannot open with: English forms of "to be" after "of", and Urdu auxiliaries. */
export const HANGING_STARTS: ReadonlySet<string> = new Set([
    "of",
    "is",
    "are",
    "was",
    "were",
    // Urdu: is (hai), are (haiñ), was (thā, thī, the), be (ho).
    "ہے",
    "ہیں",
    "تھا",
    "تھی",
    "تھے",
    "ہو",
]);

const EDGE = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;
const wordsOf = (text: string): string[] =>
    text
        .split(/\s+/u)
        .map((w) => w.replace(EDGE, "").toLowerCase())
        .filter(Boolean);

/** A text breaks off when a dash joins two words or ends it, or when it ends or starts on a hanging word. */
export function isBrokenText(text: string): boolean {
    const t = text.trim();
    if (/[\p{L}\p{N}][-–—][\p{L}\p{N}]/u.test(t) || /[-–—]$/u.test(t)) return true;
    const words = wordsOf(t);
    if (words.length === 0) return false;
    return HANGING_ENDS.has(words[words.length - 1]!) || HANGING_STARTS.has(words[0]!);
}

const FIGURE = /\d(?:[\d,.]*\d)?/gu;

/** The figures written in a text that the narration does not say. */
export function figuresNotSaid(text: string, narration: string): string[] {
    const said = readSaid(narration);
    return (text.match(FIGURE) ?? []).filter((f) => !numbersInText(f).every((n) => numberSaid(n, said)));
}

/** What keeps an item's text or icon off the board, one sentence each. */
export function boardTextProblems(item: { kind: string; text?: string; icon?: string }, narration: string): string[] {
    const out: string[] = [];
    if (item.kind === "icon") {
        if (item.icon && !isIcon(item.icon)) out.push(`"${item.icon}" isn't in the icon set.`);
        return out;
    }
    const text = (item.text ?? "").trim();
    if (!text) return out;
    const unsaid = figuresNotSaid(text, narration);
    if (unsaid.length > 0) out.push(`"${unsaid.join(", ")}" isn't a figure said on this board.`);
    if (isBrokenText(text)) out.push(`"${text}" breaks off mid-phrase.`);
    return out;
}

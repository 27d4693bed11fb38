// Guessing a script's template from its shape: a numbered list, a short script, or the density of mystery words,
// news words and years.

import { MYSTERY_WORDS, NEWS_WORDS, yearsNamed } from "../readers/genre";
import { numberedList } from "./lists";
import { wordCount } from "./sentences";

export interface TemplateGuess {
    template: string;
    why: string;
    /** The label of a guess that has one of its own ("Top 10"). */
    label?: string;
}

function escape(s: string): string {
    return s.replace(/[.*+?^${}()|[\]\\]/gu, "\\$&");
}

/**
 * The text in lower case for a first look: a phrase missing from it is missing from the text in any letter case.
 * ("ſ" is the one letter that matches an ASCII letter case-blind yet does not lower-case to it.)
 */
const firstLook = (text: string) => text.toLowerCase().replace(/ſ/gu, "s");

/** Matches of the phrases as whole words, in any letter case ("%" may follow a number directly). */
export function countPhrases(text: string, phrases: readonly string[]): number {
    // Each phrase's pattern is built only when the phrase is in the text at all: on a long script, building and
    // running a whole-word pattern per phrase costs tens of milliseconds, a substring search next to nothing.
    const lower = firstLook(text);
    let n = 0;
    for (const p of phrases) {
        if (!lower.includes(p.toLowerCase())) continue;
        const re = p === "%" ? /%/gu : new RegExp(`(?<![\\p{L}\\p{N}])${escape(p)}(?![\\p{L}\\p{N}])`, "giu");
        n += (text.match(re) ?? []).length;
    }
    return n;
}

/** The template a script reads like; `list` is the script's numbered list when it has already been read. */
export function guessTemplate(
    text: string,
    list: { count: number } | null | undefined = numberedList(text),
): TemplateGuess | undefined {
    if (list) return { template: "top10", why: `it counts through ${list.count} entries`, label: `Top ${list.count}` };
    const words = wordCount(text);
    if (words === 0) return undefined;
    if (words <= 170) return { template: "shorts-explainer", why: "short enough for a one-minute video" };
    const mystery = (countPhrases(text, MYSTERY_WORDS) * 1000) / words;
    const news = (countPhrases(text, NEWS_WORDS) * 1000) / words;
    const named = yearsNamed(text);
    const years = named.length >= 3 && Math.min(...named) < 1990 ? named.length : 0;
    if (mystery >= 8 && mystery >= news) return { template: "mystery", why: "it asks what happened and who did it" };
    if (years >= 3 && 3 * years >= news) return { template: "history", why: `${years} different years are named` };
    if (news >= 10) return { template: "news-explainer", why: "it reads like a news story" };
    return undefined;
}

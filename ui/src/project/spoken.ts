// Finding where a data shot's data is spoken in the narration: numbers (written or spoken as words), place names
// and timeline dates.

import type { Shot } from "./document";
import { numbersInText, sameNumber } from "./numbers";

/** The numbers said in a run of words, written ("1,200", "3.5%", "$2bn") or spoken ("two hundred"). */
export function numbersIn(words: readonly string[]): number[] {
    return numbersInText(words.join(" "));
}

export { sameNumber };

const WINDOW = 6;

/** Whether `value` is a number that starts at word `i`: said from there, not already said from the next word. */
export function numberSaidAt(words: readonly string[], i: number, value: number): boolean {
    const here = numbersIn(words.slice(i, i + WINDOW));
    if (!here.some((n) => sameNumber(n, value))) return false;
    const next = numbersIn(words.slice(i + 1, i + WINDOW));
    return !next.some((n) => sameNumber(n, value));
}

/** A word or phrase compared without accents, case, punctuation and a leading "the". */
export function placeKey(text: string): string {
    const plain = text
        .normalize("NFD")
        .replace(/\p{M}/gu, "")
        .toLowerCase()
        .replace(/[^\p{L}\p{N}\s]/gu, " ")
        .trim()
        .split(/\s+/)
        .filter(Boolean);
    if (plain[0] === "the") plain.shift();
    return plain.join(" ");
}

/** Whether a place (one to three words) is said starting at word i. */
export function placeSaidAt(words: readonly string[], i: number, place: string): boolean {
    const name = placeKey(place.split(",")[0] ?? place);
    if (!name) return false;
    const length = name.split(" ").length;
    if (length > 3) return false;
    // A leading "the" in the narration is dropped by the comparison, so allow one more word for it.
    for (let n = 1; n <= length + 1; n++) {
        if (placeKey(words.slice(i, i + n).join(" ")) === name) return true;
    }
    return false;
}

export const DATA_KINDS = ["chart", "map", "timeline", "figures"];

export function isDataFootage(footage: string | undefined): boolean {
    return footage !== undefined && DATA_KINDS.includes(footage);
}

function numbersOfText(text: string | undefined): number[] {
    return text ? numbersIn(text.split(/\s+/)) : [];
}

/** Tests saying whether the shot's data is spoken at a word; none for shots without data. */
export function dataTests(shot: Shot): ((words: readonly string[], i: number) => boolean)[] {
    const tests: ((words: readonly string[], i: number) => boolean)[] = [];
    if (shot.footage === "chart") {
        for (const p of shot.chart?.points ?? []) {
            if (typeof p.value === "number" && Number.isFinite(p.value)) {
                const v = p.value;
                tests.push((w, i) => numberSaidAt(w, i, v));
            }
        }
    } else if (shot.footage === "map") {
        for (const place of shot.map?.places ?? []) {
            if (typeof place === "string") tests.push((w, i) => placeSaidAt(w, i, place));
        }
    } else if (shot.footage === "timeline") {
        const when = shot.timeline?.events?.[0]?.when;
        if (typeof when === "string" && when.trim()) {
            const nums = numbersOfText(when);
            if (nums.length > 0) tests.push((w, i) => numberSaidAt(w, i, nums[0]!));
            else {
                const key = placeKey(when);
                const n = key.split(" ").length;
                tests.push((w, i) => placeKey(w.slice(i, i + n).join(" ")) === key);
            }
        }
    } else if (shot.footage === "figures") {
        const texts = [shot.figures?.tag, ...(shot.figures?.labels ?? []).map((l) => l.text)];
        for (const v of texts.flatMap(numbersOfText)) tests.push((w, i) => numberSaidAt(w, i, v));
    }
    return tests;
}

/** The first word from `from` at which the shot's data is spoken, or -1. */
export function findSpokenData(shot: Shot, words: readonly string[], from = 0): number {
    const tests = dataTests(shot);
    if (tests.length === 0) return -1;
    for (let i = Math.max(0, from); i < words.length; i++) if (tests.some((t) => t(words, i))) return i;
    return -1;
}

/** The last word at which one of the shot's data items is spoken (a timeline date may run two words on), or -1. */
export function lastSpokenData(shot: Shot, words: readonly string[]): number {
    let last = -1;
    const items: Shot[] = [];
    if (shot.footage === "chart")
        for (const p of shot.chart?.points ?? []) items.push({ ...shot, chart: { points: [p] } });
    else if (shot.footage === "map")
        for (const pl of shot.map?.places ?? []) items.push({ ...shot, map: { places: [pl] } });
    else if (shot.footage === "timeline") {
        for (const e of shot.timeline?.events ?? []) items.push({ ...shot, timeline: { events: [e] } });
    } else items.push(shot);
    for (const item of items) {
        const at = findSpokenData(item, words);
        if (at >= 0) last = Math.max(last, shot.footage === "timeline" ? Math.min(words.length - 1, at + 2) : at);
    }
    return last;
}

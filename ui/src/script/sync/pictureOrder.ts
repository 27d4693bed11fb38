// The order of a sync's pictures by the number their file names start with, and what is wrong with the numbers.

import { joinList } from "../../plan/storyMarks";

const natural = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/** The number a label starts with, undefined when it starts with no digit. */
export function numberOf(label: string): number | undefined {
    const m = /^\d+/.exec(label);
    return m ? Number(m[0]) : undefined;
}

/** Numbered items first in number order, then the others; natural label order within equal numbers and after. */
export function sortByNumber<T extends { label: string }>(items: readonly T[]): T[] {
    return [...items].sort((a, b) => {
        const na = numberOf(a.label);
        const nb = numberOf(b.label);
        if (na !== undefined && nb !== undefined && na !== nb) return na - nb;
        if (na !== undefined && nb === undefined) return -1;
        if (na === undefined && nb !== undefined) return 1;
        return natural.compare(a.label, b.label);
    });
}

/** What the user should know about the numbers of the pictures; nothing once they set the order by hand. */
export function numberProblems(items: readonly { label: string }[], orderEdited: boolean): string[] {
    if (orderEdited || items.length === 0) return [];
    const byNumber = new Map<number, string[]>();
    const loose: string[] = [];
    for (const it of sortByNumber(items)) {
        const n = numberOf(it.label);
        if (n === undefined) loose.push(it.label);
        else byNumber.set(n, [...(byNumber.get(n) ?? []), it.label]);
    }
    if (byNumber.size === 0)
        return [
            "None of these file names starts with a number, so they are in alphabetical order. Drag them into the order you want, or name them 01.jpg, 02.jpg…",
        ];
    const out: string[] = [];
    for (const [n, labels] of byNumber)
        if (labels.length > 1) out.push(`Number ${n} is used twice: ${joinList(labels)}. Check which one comes first.`);
    const numbers = [...byNumber.keys()];
    const missing: number[] = [];
    for (let n = numbers[0]! + 1; n < numbers[numbers.length - 1]! && missing.length < 10; n++)
        if (!byNumber.has(n)) missing.push(n);
    if (missing.length > 0) out.push(`No picture numbered ${joinList(missing.map(String))}. Is one missing?`);
    if (loose.length > 0) {
        const head = loose.length === 1 ? "1 file has" : `${loose.length} files have`;
        const more = loose.length > 3 ? "…" : "";
        out.push(
            `${head} no number and went to the end: ${loose.slice(0, 3).join(", ")}${more}. Name them like 01.jpg, 02.jpg, or drag them into place.`,
        );
    }
    return out;
}

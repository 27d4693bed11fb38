// Lines and marks that look pasted from an AI chat or a web page (source chips, bare links, footnote marks), and the
// script without them.

const CHIP = /^\+\s?\d{1,2}$/u;
const LINK = /^(?:https?:\/\/|www\.)\S+$/iu;
const SOURCE_HEADING = /^(?:sources?|references?|citations?):?$/iu;
const FOOTNOTES = /\[\d{1,3}\]|【[^】]*】|\(\s*source\b[^)]*\)/giu;

export interface CopiedMarks {
    /** The marked lines and footnote marks, in order. */
    found: string[];
}

function wordsIn(line: string): number {
    return line.split(/\s+/u).filter(Boolean).length;
}

/** Indices of the marked lines. */
function markedLines(lines: readonly string[]): Set<number> {
    const out = new Set<number>();
    lines.forEach((raw, i) => {
        const line = raw.trim();
        if (!line) return;
        if (CHIP.test(line) || LINK.test(line) || SOURCE_HEADING.test(line)) {
            out.add(i);
            return;
        }
        if (wordsIn(line) <= 12 && !/[.!?:;…"”')\]]$/u.test(line)) {
            const next = lines.slice(i + 1).find((l) => l.trim().length > 0);
            if (next !== undefined && CHIP.test(next.trim())) out.add(i);
        }
    });
    return out;
}

export function copiedMarks(script: string): CopiedMarks {
    const lines = script.replace(/\r\n?/gu, "\n").split("\n");
    const found: string[] = [];
    const marked = markedLines(lines);
    lines.forEach((line, i) => {
        if (marked.has(i)) found.push(line.trim());
        else for (const m of line.matchAll(FOOTNOTES)) found.push(m[0]);
    });
    return { found };
}

/** The script without the marked lines and footnote marks, its spacing tidied. */
export function cleanScript(script: string): string {
    const lines = script.replace(/\r\n?/gu, "\n").split("\n");
    const marked = markedLines(lines);
    return lines
        .filter((_, i) => !marked.has(i))
        .join("\n")
        .replace(FOOTNOTES, "")
        .replace(/[ \t]+([.,;:!?])/gu, "$1")
        .replace(/[ \t]{2,}/gu, " ")
        .replace(/[ \t]+$/gmu, "")
        .replace(/\n{3,}/gu, "\n\n")
        .trim();
}

/** The Script step's notice about copied bits; empty when nothing is marked. */
export function copiedNotice(marks: CopiedMarks): string {
    const n = marks.found.length;
    if (n === 0) return "";
    const examples = [...new Set(marks.found)].slice(0, 3).map((e) => `“${e}”`);
    return `${n} ${n === 1 ? "bit" : "bits"} of this script look copied from an AI chat or a web page — source names, “+1” chips or footnote marks (${examples.join(", ")}). The voice would read them aloud.`;
}

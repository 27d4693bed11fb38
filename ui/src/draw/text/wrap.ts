// Wrapping a short text into a few lines of a given width with the context's current font; a text
// that needs more lines ends its last line with "…".
import type { FontContext } from "./fit";

const ELLIPSIS = "…";

/** The lines of `text` at most `maxWidth` wide (a single long word stays whole), at most `maxLines`. */
export function wrapLines(ctx: FontContext, text: string, maxWidth: number, maxLines: number): string[] {
    const words = text.split(/\s+/).filter(Boolean);
    const width = (s: string) => ctx.measureText(s).width;
    const lines: string[] = [];
    let i = 0;
    while (i < words.length && lines.length < maxLines) {
        let line = words[i++]!;
        while (i < words.length && width(`${line} ${words[i]}`) <= maxWidth) line += ` ${words[i++]}`;
        lines.push(line);
    }
    if (i < words.length && lines.length > 0) {
        // Cut: drop words from the last line until it holds the ellipsis within the width.
        const last = lines[lines.length - 1]!.split(" ");
        while (last.length > 1 && width(`${last.join(" ")}${ELLIPSIS}`) > maxWidth) last.pop();
        lines[lines.length - 1] = `${last.join(" ")}${ELLIPSIS}`;
    }
    return lines;
}

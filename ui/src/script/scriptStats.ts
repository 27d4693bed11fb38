// What the script box says about the words in it, and the title a loaded script file gives an untitled project.

import { countText, lengthText } from "../project/countText";
import { scriptStats } from "./sentences";

/** "{w} words · {s} sentences · {p} paragraphs · {length} narration · {c} characters"; empty for an empty script. */
export function scriptStatsLine(script: string): string {
    if (!script.trim()) return "";
    const s = scriptStats(script);
    return [
        countText(s.words, "word"),
        countText(s.sentences, "sentence"),
        countText(s.paragraphs, "paragraph"),
        `${lengthText(s.narrationMs)} narration`,
        countText(s.characters, "character"),
    ].join(" · ");
}

/** A file's name without its folder and its extension: the title a loaded file gives. */
export function fileTitle(path: string): string {
    const name = path.split(/[\\/]/u).pop() ?? path;
    return name.replace(/(.)\.[^.]+$/u, "$1");
}

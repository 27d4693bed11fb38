// Reading a loaded script file: a subtitles file (.srt) gives only its cue texts, never its numbers and times.

export const NO_SUBTITLE_TEXT = "This subtitles file has no text to read.";

const TIMING = /^\s*\d{1,2}:\d{2}:\d{2}[,.]\d{1,3}\s*-->\s*\d{1,2}:\d{2}:\d{2}[,.]\d{1,3}/u;

/** The cue texts of a subtitles file, tags removed, joined by spaces. */
export function subtitleText(srt: string): string {
    const out: string[] = [];
    const cues = srt
        .replace(/^\uFEFF/u, "")
        .replace(/\r\n?/gu, "\n")
        .split(/\n[ \t]*\n+/u);
    for (const cue of cues) {
        const lines = cue.split("\n");
        const at = lines.findIndex((l) => TIMING.test(l));
        if (at < 0) continue;
        for (const line of lines.slice(at + 1)) {
            const text = line
                .replace(/<[^>]*>/gu, "")
                .replace(/\{\\[^}]*\}/gu, "")
                .trim();
            if (text) out.push(text);
        }
    }
    return out.join(" ").replace(/\s+/gu, " ").trim();
}

/** The script a loaded file gives: its text as read, or for subtitles only their cue texts. */
export function scriptFromFile(path: string, text: string): { script: string } | { error: string } {
    if (!/\.srt$/iu.test(path)) return { script: text };
    const script = subtitleText(text);
    return script ? { script } : { error: NO_SUBTITLE_TEXT };
}

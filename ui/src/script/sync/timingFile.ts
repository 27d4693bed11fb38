// Timing files a user brings for Exact Match (subtitles, Audacity labels, cue sheets) and matching their times to
// the pictures.

import { numberOf } from "./pictureOrder";
import { parseTime, timeFromName } from "./syncTime";

export type TimingFormat = "subtitles" | "audacity" | "sheet";
export type TimingSource = "name" | TimingFormat;

export interface Cue {
    /** 1-based line number in the file. */
    line: number;
    startMs: number;
    /** Kept only when after the start. */
    endMs?: number;
    /** The picture named by the line (not for subtitles). */
    ref?: string;
    /** What is said (subtitles only). */
    text?: string;
}

export interface TimingFile {
    format: TimingFormat;
    cues: Cue[];
    problems: string[];
}

const quoted = (s: string) => `"${s}"`;

function clean(text: string): string {
    return text.replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");
}

function readSubtitles(lines: string[]): TimingFile {
    const cues: Cue[] = [];
    const problems: string[] = [];
    for (let i = 0; i < lines.length; i++) {
        const line = lines[i]!;
        const m = /^\s*(\S+)\s*-->\s*(\S+)/.exec(line);
        if (!m) continue;
        const start = parseTime(m[1]!);
        const end = parseTime(m[2]!);
        if (start === undefined || end === undefined) {
            problems.push(`Line ${i + 1} has a time that can't be read: ${quoted(line.trim())}`);
            continue;
        }
        // The cue's text runs up to the first blank line, so the next cue's number never joins it.
        const said: string[] = [];
        for (let j = i + 1; j < lines.length && lines[j]!.trim() !== "" && !lines[j]!.includes("-->"); j++)
            said.push(lines[j]!);
        const text = said
            .join(" ")
            .replace(/<[^>]*>|\{[^}]*\}/g, "")
            .replace(/\s+/g, " ")
            .trim();
        const cue: Cue = { line: i + 1, startMs: start, text };
        if (end > start) cue.endMs = end;
        cues.push(cue);
    }
    if (cues.length === 0 && problems.length === 0) problems.push("No subtitle times were found in this file.");
    return { format: "subtitles", cues, problems };
}

const LABEL = /^(\d+(?:[.,]\d+)?)\t(\d+(?:[.,]\d+)?)(?:\t(.*))?$/;

const seconds = (s: string) => Math.round(Number(s.replace(",", ".")) * 1000);

function readAudacity(lines: string[]): TimingFile {
    const cues: Cue[] = [];
    const problems: string[] = [];
    lines.forEach((line, i) => {
        if (line.trim() === "" || line.startsWith("\\")) return;
        const m = LABEL.exec(line);
        if (!m) {
            problems.push(`Line ${i + 1} is not an Audacity label: ${quoted(line.slice(0, 40))}`);
            return;
        }
        const cue: Cue = { line: i + 1, startMs: seconds(m[1]!) };
        const end = seconds(m[2]!);
        if (end > cue.startMs) cue.endMs = end;
        const ref = (m[3] ?? "").trim();
        if (ref) cue.ref = ref;
        cues.push(cue);
    });
    return { format: "audacity", cues, problems };
}

const TIME = String.raw`\d+(?::\d+){0,2}(?:[.,]\d+)?`;
const SEP = String.raw`[ ,;|\t]+(?:-\s)?`;
const AT_START = new RegExp(String.raw`^\s*"?(${TIME})"?(?:${SEP}(.*))?\s*$`);
const AT_END = new RegExp(String.raw`^(.*?)[ ,;|\t]+(?:-\s*)?"?(${TIME})"?\s*$`);

const unquote = (s: string) =>
    s
        .trim()
        .replace(/^"+|"+$/g, "")
        .trim();

function sheetLine(line: string): { ms: number; ref: string } | undefined {
    const s = AT_START.exec(line);
    const e = AT_END.exec(line);
    const startMs = s ? parseTime(s[1]!) : undefined;
    const endMs = e ? parseTime(e[2]!) : undefined;
    const fromStart = startMs !== undefined ? { ms: startMs, ref: unquote(s![2] ?? "") } : undefined;
    const fromEnd = endMs !== undefined ? { ms: endMs, ref: unquote(e![1]!.replace(/[\s\-,;|]+$/, "")) } : undefined;
    if (fromStart && fromEnd) return fromEnd && e![2]!.includes(":") && !s![1]!.includes(":") ? fromEnd : fromStart;
    return fromStart ?? fromEnd;
}

function readSheet(lines: string[]): TimingFile {
    const cues: Cue[] = [];
    const problems: string[] = [];
    lines.forEach((line, i) => {
        const t = line.trim();
        if (t === "" || t.startsWith("#") || t.startsWith("//")) return;
        const got = sheetLine(line);
        if (!got) {
            if (cues.length > 0)
                problems.push(`Line ${i + 1} has no time that can be read: ${quoted(line.slice(0, 40))}`);
            return;
        }
        const cue: Cue = { line: i + 1, startMs: got.ms };
        if (got.ref) cue.ref = got.ref;
        cues.push(cue);
    });
    return { format: "sheet", cues, problems };
}

/** The format a timing file reads as, when the user has not chosen one. */
export function timingFormatOf(text: string): TimingFormat {
    const t = clean(text);
    if (t.includes("-->")) return "subtitles";
    const lines = t.split("\n").filter((l) => l.trim() !== "" && !l.startsWith("\\"));
    const labels = lines.filter((l) => LABEL.test(l)).length;
    return lines.length > 0 && labels >= Math.ceil(lines.length * 0.6) ? "audacity" : "sheet";
}

/** Reads a timing file as the given format, or as the one it looks like. */
export function parseTimingFile(text: string, format: TimingFormat = timingFormatOf(text)): TimingFile {
    const lines = clean(text).split("\n");
    if (format === "subtitles") return readSubtitles(lines);
    if (format === "audacity") return readAudacity(lines);
    return readSheet(lines);
}

export interface Timed {
    startMs?: number;
    source?: TimingSource;
    /** The line of the timing file that gave the time. */
    line?: number;
}

export interface CueMatch {
    /** Per picture, in list order. */
    times: Timed[];
    problems: string[];
}

const MEDIA_NAME = /\.(png|jpe?g|webp|bmp|gif|mp4|mov|mkv|webm|avi|m4v)$/i;
const bare = (s: string) =>
    s
        .trim()
        .toLowerCase()
        .replace(/\.[a-z0-9]+$/, "");

/** The picture a reference names: its label, its label without extension, its number or its position. */
function pictureFor(ref: string, labels: readonly string[]): number | "none" | undefined {
    const lower = ref.toLowerCase();
    let at = labels.findIndex((l) => l.toLowerCase() === lower);
    if (at < 0) at = labels.findIndex((l) => bare(l) === bare(ref));
    if (at >= 0) return at;
    if (/^\d+$/.test(ref.trim())) {
        const n = Number(ref.trim());
        const numbered = labels.flatMap((l, i) => (numberOf(l) === n ? [i] : []));
        if (numbered.length === 1) return numbered[0];
        if (n >= 1 && n <= labels.length) return n - 1;
        return "none";
    }
    return MEDIA_NAME.test(ref.trim()) ? "none" : undefined;
}

/**
 * The start of every picture: from the timing file's cues (in file order, by reference or in turn), else from
 * its file name; with the problems found on the way.
 */
export function matchCues(labels: readonly string[], file?: { label: string; parsed: TimingFile }): CueMatch {
    const times: Timed[] = labels.map((l) => {
        const ms = timeFromName(l);
        return ms === undefined ? {} : { startMs: ms, source: "name" };
    });
    if (!file) return { times, problems: [] };
    const { label: name, parsed } = file;
    const problems = parsed.problems.map((p) => `${name}: ${p}`);
    const fromFile: (Cue | undefined)[] = labels.map(() => undefined);
    let extra = 0;
    for (const cue of parsed.cues) {
        let at: number | undefined;
        if (cue.ref !== undefined && parsed.format !== "subtitles") {
            const found = pictureFor(cue.ref, labels);
            if (found === "none") {
                problems.push(
                    /^\d+$/.test(cue.ref.trim())
                        ? `${name}, line ${cue.line}: there is no picture ${cue.ref.trim()}.`
                        : `${name}, line ${cue.line}: there is no picture named "${cue.ref}".`,
                );
                continue;
            }
            at = found;
        }
        if (at === undefined) {
            at = fromFile.findIndex((c) => c === undefined);
            if (at < 0) {
                extra++;
                continue;
            }
        }
        const before = fromFile[at];
        if (before) {
            problems.push(
                `${name}, line ${cue.line}: ${labels[at]} already has a time from line ${before.line}, so this one is ignored.`,
            );
            continue;
        }
        fromFile[at] = cue;
    }
    if (extra > 0)
        problems.push(
            extra === 1
                ? `${name} has 1 more time than there are pictures. The extra one is ignored.`
                : `${name} has ${extra} more times than there are pictures. The extra ones are ignored.`,
        );
    if (parsed.cues.length === 0 && problems.length === 0) problems.push(`${name} has no times in it.`);
    let both = 0;
    fromFile.forEach((cue, i) => {
        if (!cue) return;
        if (times[i]!.source === "name") both++;
        times[i] = { startMs: cue.startMs, source: parsed.format, line: cue.line };
    });
    if (both > 0)
        problems.push(
            `${both === 1 ? "1 picture has" : `${both} pictures have`} a time in the name and in ${name}. The time in ${name} is used.`,
        );
    return { times, problems };
}

/** The one timing file of a folder that Exact Match uses: named for cues, labels, times or subtitles, else the
 * only subtitles file, else the only timing file; none when it is not clear which. */
export function folderTimingFile<T extends { name: string }>(files: readonly T[]): T | undefined {
    const named = files.filter((f) => /^(cues?|labels?|timings?|times|subtitles?|captions?)\.[^.]+$/i.test(f.name));
    if (named.length === 1) return named[0];
    const subs = files.filter((f) => /\.(srt|vtt)$/i.test(f.name));
    if (subs.length === 1) return subs[0];
    return files.length === 1 ? files[0] : undefined;
}

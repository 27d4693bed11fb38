// What the director is told about the video's format: the template's brief, how a numbered list is shown and where
// its entries start, and where a mystery reveals its answer.

import { findTemplate } from "../tables/templates";
import { mysteryReveal } from "./reveal";
import { findRun } from "./wordRun";

/** A numbered list read from the script (countdowns and rankings). */
export interface NumberedList {
    entries: { rank: number; title: string; header: string; sentence: string }[];
    order: "down" | "up";
    count: number;
    promise?: string;
}

/** Reads the numbered list of a script, or gives nothing when the script holds none. */
export type ListReader = (text: string) => NumberedList | null | undefined;

/** Guesses a template id from a script, or gives nothing. */
export type TemplateGuess = (text: string) => string | undefined;

export interface ListEntry {
    rank: number;
    title: string;
    /** Index of the scene where the entry starts. */
    scene: number;
}

const WORD = /[\p{L}\p{N}]{1,100}/gu;
const words = (text: string) => text.toLowerCase().match(WORD) ?? [];

/** Each entry of the list with the scene where it starts: the first scene, from the previous entry's on, saying its opening words. */
export function listEntries(list: NumberedList, scenes: readonly { narration: string }[]): ListEntry[] {
    const sceneWords = scenes.map((s) => words(s.narration));
    const out: ListEntry[] = [];
    let from = 0;
    for (const e of list.entries) {
        const probe = words(e.sentence || e.header).slice(0, 6);
        const short = words(e.header).slice(0, 2);
        let at = -1;
        for (let i = from; i < scenes.length && at < 0; i++)
            if (probe.length > 0 && findRun(sceneWords[i]!, probe) >= 0) at = i;
        for (let i = from; i < scenes.length && at < 0; i++)
            if (short.length > 0 && findRun(sceneWords[i]!, short) >= 0) at = i;
        if (at < 0) continue;
        out.push({ rank: e.rank, title: e.title, scene: at });
        from = at;
    }
    return out;
}

export const LIST_RULE =
    "The app puts each entry's number and name on screen itself, over the entry's first picture: so start every entry " +
    "on a picture of that entry's own subject (never a card), and never make a card, stat or chart of a rank number " +
    '("Number 4", "#3").';
export const LIST_KEEP = "Keep each entry's pictures on that entry; a figure inside an entry still gets its chart.";
export const REVEAL_RULE =
    " Before that, no picture may show what it reveals — keep to the question, the evidence and the places, faces half seen.";

export interface BriefRequest {
    /** The project's template id, if any. */
    template?: string;
    /** Every scene of the video. */
    scenes: readonly { narration: string }[];
    /** The scenes of this request: indices `from` to `from + count − 1`. */
    from: number;
    count: number;
    readList: ListReader;
    guessTemplate: TemplateGuess;
}

/** The director's format brief for one request; empty when there is nothing to say. */
export function formatBrief(req: BriefRequest): string {
    const whole = req.scenes.map((s) => s.narration).join("\n\n");
    const templateId = req.template || req.guessTemplate(whole);
    const parts: string[] = [];
    const brief = findTemplate(templateId)?.brief;
    if (brief) parts.push(brief);
    const list = req.readList(whole);
    if (list) {
        const n = list.count;
        parts.push(
            "The narration is " +
                (list.order === "down"
                    ? `a countdown of ${n} entries, from ${n} down to 1`
                    : `a list of ${n} entries, 1 to ${n}`) +
                ".",
        );
        parts.push(LIST_RULE, LIST_KEEP);
        const inRequest = listEntries(list, req.scenes).filter(
            (e) => e.scene >= req.from && e.scene < req.from + req.count,
        );
        if (inRequest.length > 0) {
            const items = inRequest.map((e) => `${e.scene - req.from + 1} (#${e.rank}${e.title ? " " + e.title : ""})`);
            parts.push("Entries start in scenes: " + items.join(", ") + ".");
        }
    }
    if (templateId === "mystery") {
        const reveal = mysteryReveal(req.scenes);
        if (reveal) {
            const where =
                reveal.scene >= req.from && reveal.scene < req.from + req.count
                    ? `in scene ${reveal.scene - req.from + 1}`
                    : "after these scenes";
            parts.push(`The answer is revealed ${where}: "${reveal.line}"${REVEAL_RULE}`);
        }
    }
    return parts.join(" ");
}

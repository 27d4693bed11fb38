// What the director's answer for a board becomes: shots in word order with the spacing a viewer
// needs, only the things that hold up against the narration, and the rule plan when nothing does.
import { splitWords, type Shot } from "../../project/document";
import { boardTextProblems } from "../../draw/board/planning/boardText";
import { isIcon } from "../../draw/icons/iconLookup";
import { numberSaid, readSaid } from "../../readers/said";
import { sentencesOf } from "../../readers/phrases";

/** One thing of the director's plan of a board. */
export interface PlanThing {
    kind: string;
    word: number;
    prompt?: string;
    text?: string;
    icon?: string;
    shape?: string;
    chart?: { kind?: string; points?: { label?: string; value?: number }[]; unit?: string; prefix?: string };
    share?: boolean;
}

/** Words that carry no meaning of their own for the 40 % rule. */
export const STOP_WORDS: ReadonlySet<string> = new Set(
    (
        "the and but for nor yet with from into onto over under about after before during through across " +
        "against between among around behind beyond near toward towards upon within without this that these " +
        "those there here their them they his her hers its our ours your yours you she him was were are is " +
        "has have had been being does did doing can could should would will shall may might must not all " +
        "any each every some such than then too very just also only more most much many own same other " +
        "what which who whom whose when where why how"
    ).split(" "),
);

const SHAPES = ["arrow", "circle", "underline", "box"];
const token = (w: string) => w.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
const wordCount = (t: string) => splitWords(t).length;

/** Whether at least 40 % of a note's meaningful words (three letters or more, not stop words) are in the narration. */
export function enoughSaid(text: string, narration: string): boolean {
    const said = new Set(splitWords(narration).map(token));
    const meaningful = splitWords(text)
        .map(token)
        .filter((w) => w.length >= 3 && !STOP_WORDS.has(w));
    if (meaningful.length === 0) return true;
    return meaningful.filter((w) => said.has(w)).length >= 0.4 * meaningful.length;
}

/** Problems of a note the director proposes; empty when it may be written. */
export function noteProblems(text: string, narration: string): string[] {
    const t = text.trim();
    if (!t) return ["The note is empty."];
    if (/^\d{1,2}$/u.test(t)) return [`"${t}" is a bare number.`];
    if (wordCount(t) > 14) return ["The note is longer than 14 words."];
    if (!enoughSaid(t, narration)) return [`"${t}" isn't in the narration's own words.`];
    return boardTextProblems({ kind: "text", text: t }, narration);
}

/** A value is said as is or in thousands, millions or billions. */
function valueSaid(value: number, narration: string): boolean {
    const said = readSaid(narration);
    return [1, 1e3, 1e6, 1e9].some((m) => numberSaid(value * m, said));
}

/** A bar chart of 2 to 6 points whose every value is said. */
function usableBarChart(chart: PlanThing["chart"], narration: string): Shot["chart"] | undefined {
    const points = chart?.points;
    if (!chart || (chart.kind ?? "bar") !== "bar" || !Array.isArray(points)) return undefined;
    if (points.length < 2 || points.length > 6) return undefined;
    const ok = points.every(
        (p) =>
            typeof p?.value === "number" && Number.isFinite(p.value) && p.value >= 0 && valueSaid(p.value, narration),
    );
    if (!ok) return undefined;
    const out: Shot["chart"] = {
        kind: "bar",
        points: points.map((p) => ({ label: String(p.label ?? ""), value: p.value })),
    };
    if (chart.unit) out.unit = chart.unit;
    if (chart.prefix) out.prefix = chart.prefix;
    return out;
}

/** A board shot: an AI picture slot with what the board draws. */
export type BoardShot = Shot & { wb: Record<string, unknown> };

export function boardShot(id: string, fromWord: number, wb: Record<string, unknown>, prompt = ""): BoardShot {
    return { id, footage: "ai-image", visualPrompt: prompt, weight: 1, fromWord, wb };
}

const isNote = (s: Shot) => s.wb?.kind === "text";

/** The director's things of one board as shots, in word order with their spacing; the first at word 0. */
export function thingsToShots(narration: string, things: readonly PlanThing[], newId: () => string): Shot[] {
    const n = splitWords(narration).length;
    const out: Shot[] = [];
    const sorted = things
        .filter((t) => t && typeof t.word === "number" && Number.isFinite(t.word))
        .slice()
        .sort((a, b) => a.word - b.word);
    for (const t of sorted) {
        const wb: Record<string, unknown> = {};
        let prompt = "";
        if (t.kind === "picture") {
            if (!t.prompt?.trim()) continue;
            prompt = t.prompt.trim();
            wb.kind = "picture";
        } else if (t.kind === "text") {
            if (noteProblems(t.text ?? "", narration).length > 0) continue;
            wb.kind = "text";
            wb.text = t.text!.trim();
        } else if (t.kind === "icon") {
            if (!t.icon || !isIcon(t.icon)) continue;
            wb.kind = "icon";
            wb.icon = t.icon;
        } else if (t.kind === "shape") {
            if (!t.shape || !SHAPES.includes(t.shape)) continue;
            wb.kind = "shape";
            wb.shape = t.shape;
        } else if (t.kind === "chart") {
            const chart = usableBarChart(t.chart, narration);
            if (!chart) continue;
            wb.kind = "chart";
            wb.chart = chart;
        } else continue;
        if (t.share) wb.share = true;
        let word = Math.max(0, Math.round(t.word));
        const prev = out[out.length - 1];
        if (prev) {
            const shortSharedNote = wb.kind === "text" && t.share === true && wordCount(String(wb.text)) <= 4;
            const spacing =
                prev.wb?.kind === "picture"
                    ? shortSharedNote
                        ? 5
                        : 7
                    : isNote(prev)
                      ? Math.max(3, wordCount(String(prev.wb!.text)) + 1)
                      : 3;
            // A thing closer to the one before than its spacing is left off.
            if (word < prev.fromWord! + spacing) continue;
        } else word = 0;
        if (word >= n) continue;
        const shot = boardShot(newId(), word, wb, prompt || String(wb.text ?? ""));
        if (wb.kind === "chart") shot.footage = "ai-image";
        out.push(shot);
    }
    return out;
}

/** The rule plan of a board: a picture for each group of sentences of at least 5 words, its words as prompt. */
export function ruleShots(narration: string, newId: () => string): Shot[] {
    const words = splitWords(narration);
    const out: Shot[] = [];
    let group: string[] = [];
    let start = 0;
    let at = 0;
    for (const s of sentencesOf(words)) {
        if (group.length === 0) start = at;
        group.push(...s);
        at += s.length;
        if (group.length >= 5) {
            out.push(boardShot(newId(), start, { kind: "picture" }, group.join(" ")));
            group = [];
        }
    }
    if (group.length > 0) {
        if (out.length === 0) out.push(boardShot(newId(), start, { kind: "picture" }, group.join(" ")));
        else out[out.length - 1]!.visualPrompt += ` ${group.join(" ")}`;
    }
    return out;
}

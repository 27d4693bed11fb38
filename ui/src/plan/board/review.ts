// The review of every planned board together: no picture drawn twice, charts for figures said by
// year, notes for figures and long gaps, a note on boards of one picture, and pictures that share
// the screen in runs.
import { splitWords, type Scene, type Shot } from "../../project/document";
import { numbersInText } from "../../project/numbers";
import { isBrokenText } from "../../draw/board/planning/boardText";
import { wordStarts, sceneLength } from "../../project/timing";
import { sentencesOf } from "../../readers/phrases";
import { boardShot, noteProblems } from "./answers";

const ARTICLES = new Set(["a", "an", "the"]);

/** A prompt compared without articles, punctuation, case or word order. */
export const promptKey = (p: string): string =>
    splitWords(p.toLowerCase().replace(/[^\p{L}\p{N}\s]/gu, " "))
        .filter((w) => !ARTICLES.has(w))
        .sort()
        .join(" ");

const bare = (w: string) => w.replace(/^[^\p{L}\p{N}$€£]+|[^\p{L}\p{N}%]+$/gu, "");
const wbText = (s: Shot) => (typeof s.wb?.text === "string" ? s.wb.text : "");
const kindOf = (s: Shot) => s.wb?.kind ?? "picture";
const withShots = (scene: Scene, shots: Shot[]): Scene => ({
    ...scene,
    shots: shots.sort((a, b) => a.fromWord! - b.fromWord!),
});

/** Inserts a shot at its word: a thing already starting there is kept and the new one is not added. */
function insertAt<S extends Shot>(shots: S[], shot: S): void {
    if (shots.some((s) => s.fromWord === shot.fromWord)) return;
    shots.push(shot);
    shots.sort((a, b) => a.fromWord! - b.fromWord!);
}

interface YearValue {
    word: number;
    value: number;
    kind: string;
    year: string;
}

const YEAR = /^(1[5-9]\d\d|20\d\d)$/u;
const JOINS = new Set(["in", "by", "for", "during"]);

/** Values followed within three words by in/by/for/during and a year, grouped by their kind (money, share, count). */
export function valuesByYear(words: readonly string[]): YearValue[] {
    const out: YearValue[] = [];
    words.forEach((w, i) => {
        const b = bare(w);
        if (!/\d/u.test(b) || YEAR.test(b)) return;
        const value = numbersInText(`${b} ${bare(words[i + 1] ?? "")}`);
        if (value.length === 0) return;
        for (let k = i + 1; k <= i + 3 && k + 1 < words.length; k++) {
            if (JOINS.has(bare(words[k]!).toLowerCase()) && YEAR.test(bare(words[k + 1]!))) {
                const next = bare(words[i + 1] ?? "").toLowerCase();
                const kind =
                    /^[$€£]/u.test(b) || /^(dollars?|euros?|pounds?)$/u.test(next)
                        ? "money"
                        : /%$/u.test(b) || next === "percent"
                          ? "share"
                          : "count";
                out.push({ word: i, value: value[value.length - 1]!, kind, year: bare(words[k + 1]!) });
                break;
            }
        }
    });
    return out;
}

/** The bar chart a board's narration calls for: two or more values of one kind by distinct years. */
function yearChart(scene: Scene): { word: number; chart: NonNullable<Shot["chart"]> } | undefined {
    const found = valuesByYear(splitWords(scene.narration));
    for (const kind of ["money", "share", "count"]) {
        const vs = found.filter((v) => v.kind === kind);
        if (vs.length < 2 || new Set(vs.map((v) => v.year)).size !== vs.length) continue;
        const chart: NonNullable<Shot["chart"]> = {
            kind: "bar",
            points: vs.map((v) => ({ label: v.year, value: v.value })),
        };
        if (kind === "money") chart.prefix = "$";
        if (kind === "share") chart.unit = "%";
        return { word: vs[0]!.word, chart };
    }
    return undefined;
}

/** The first phrase of 2 to 4 words from a word on that makes a good note. */
function phraseFrom(
    words: readonly string[],
    from: number,
    narration: string,
): { word: number; text: string } | undefined {
    for (let i = from; i < words.length; i++) {
        for (let n = 4; n >= 2; n--) {
            const text = words
                .slice(i, i + n)
                .map(bare)
                .filter(Boolean)
                .join(" ");
            if (words.slice(i, i + n).length === n && !isBrokenText(text) && noteProblems(text, narration).length === 0)
                return { word: i, text };
        }
    }
    return undefined;
}

/** The number phrase at a figure's word: the figure and up to three words after it, not broken. */
function figureNote(words: readonly string[], i: number): string {
    for (let n = 4; n >= 1; n--) {
        const text = words
            .slice(i, i + n)
            .map(bare)
            .filter(Boolean)
            .join(" ");
        if (!isBrokenText(text)) return text;
    }
    return bare(words[i]!);
}

/** Reviews every board in the light of the others; answers the boards with their reviewed shots. */
export function reviewBoards(scenes: readonly Scene[], newId: () => string): Scene[] {
    const seen = new Set<string>();
    return scenes.map((scene) => {
        if (!scene.board?.on || !scene.shots?.length) return scene;
        const words = splitWords(scene.narration);
        let shots: (Shot & { wb: Record<string, unknown> })[] = scene.shots.map((s) => ({
            ...s,
            wb: { ...(s.wb ?? {}) },
        }));
        // A picture drawn before is not drawn again, unless it opens its board.
        shots = shots.filter((s, k) => {
            if (kindOf(s) !== "picture") return true;
            const key = promptKey(s.visualPrompt);
            const repeat = key !== "" && seen.has(key);
            seen.add(key);
            return !repeat || k === 0;
        });
        // Values said by year become a bar chart; notes that only repeat its figures go.
        const yc = yearChart(scene);
        if (yc && !shots.some((s) => kindOf(s) === "chart")) {
            const chartShot = boardShot(newId(), yc.word < 7 ? 0 : yc.word, { kind: "chart", chart: yc.chart });
            chartShot.chart = yc.chart;
            if (yc.word < 7 && kindOf(shots[0]!) === "picture") shots[0] = chartShot;
            else insertAt(shots, chartShot);
            const values = yc.chart.points!.map((p) => p.value!);
            shots = shots.filter((s) => {
                if (kindOf(s) !== "text") return true;
                const n = numbersInText(wbText(s));
                return n.length === 0 || !n.every((v) => values.includes(v) || /^(1[5-9]|20)\d\d$/u.test(String(v)));
            });
        }
        // Every figure of 10 or more that nothing shows gets a note at its word.
        const shown = shots.flatMap((s) => [
            ...numbersInText(wbText(s)),
            ...((s.wb?.chart as Shot["chart"])?.points ?? []).map((p) => p.value!),
        ]);
        words.forEach((w, i) => {
            const b = bare(w);
            if (!/^[$€£]?\d/u.test(b)) return;
            const vs = numbersInText(b);
            if (vs.length === 0 || vs[0]! < 10 || vs.some((v) => shown.includes(v))) return;
            const text = figureNote(words, i);
            if (noteProblems(text, scene.narration).length > 0) return;
            insertAt(shots, boardShot(newId(), i, { kind: "text", text }, text));
            shown.push(...vs);
        });
        // A board of one picture gets its first full sentence (not the opening one) as a shared note.
        if (shots.length === 1 && kindOf(shots[0]!) === "picture") {
            let at = 0;
            for (const s of sentencesOf(words)) {
                const text = s.map(bare).filter(Boolean).join(" ");
                if (at > 0 && s.length >= 3 && s.length <= 14 && noteProblems(text, scene.narration).length === 0) {
                    insertAt(shots, boardShot(newId(), at, { kind: "text", text, share: true }, text));
                    break;
                }
                at += s.length;
            }
        }
        // A stretch of 9 s without a new thing gets a note of the first good phrase 7 words on.
        const starts = wordStarts(scene, sceneLength(scene));
        const before = shots.slice();
        for (let k = 0; k < before.length; k++) {
            const from = before[k]!.fromWord!;
            const to = before[k + 1]?.fromWord ?? words.length;
            const endMs = k + 1 < before.length ? starts[to]! : sceneLength(scene);
            if (endMs - starts[from]! < 9000) continue;
            const p = phraseFrom(words.slice(0, to), from + 7, scene.narration);
            if (p) insertAt(shots, boardShot(newId(), p.word, { kind: "text", text: p.text }, p.text));
        }
        // Runs of pictures share the screen in twos and threes; a short note after a picture shares with it.
        let together = 1;
        shots.forEach((s, k) => {
            const prev = shots[k - 1];
            if (!prev) return;
            if (kindOf(s) === "picture" && kindOf(prev) === "picture") {
                if (together < 3) {
                    s.wb.share = true;
                    together++;
                } else together = 1;
            } else {
                together = 1;
                if (kindOf(s) === "text" && kindOf(prev) === "picture" && splitWords(wbText(s)).length <= 4)
                    s.wb.share = true;
            }
        });
        return withShots(scene, shots);
    });
}

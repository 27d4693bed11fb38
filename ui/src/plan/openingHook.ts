// The opening hook: its eleven styles and sound cues, the rules its words keep, repairing a planned hook or
// falling back to the narration's first sentence, writing it (straight from a countdown's promise, else by the
// language model) and the four seconds it adds before the first scene.

import { splitWords, type Project, type Scene, type Shot } from "../project/document";
import { numbersInText, sameNumber } from "../project/numbers";
import { mysteryReveal, plainSentences } from "../readers/reveal";
import type { ListReader } from "../readers/formatBrief";
import { findRun } from "../readers/wordRun";
import type { Cue } from "./treatmentKinds";
import { MONTH_NAME } from "./treatments";

export interface HookStyle {
    id: string;
    label: string;
    hint: string;
    needs?: "figure" | "date" | "time" | "beats";
}

export const HOOK_STYLES: HookStyle[] = [
    { id: "statement", label: "Statement", hint: "Words pop in, the punch word slams" },
    { id: "number", label: "Number", hint: "A counter races up to a spoken figure", needs: "figure" },
    { id: "question", label: "Question", hint: "A question the video answers" },
    { id: "highlighter", label: "Highlighter", hint: "Calm: a marker sweeps the key line" },
    { id: "focus", label: "Focus reveal", hint: "Blurred until the hit, then sharp" },
    { id: "cold-open", label: "Cold open", hint: "Black, a flash, the date — documentary", needs: "date" },
    { id: "redacted", label: "Redacted file", hint: "A typed page; the bar rips off the line" },
    { id: "countdown", label: "Countdown", hint: "A red clock runs down from a spoken time", needs: "time" },
    { id: "glitch", label: "Glitch", hint: "The signal breaks up on the hit" },
    { id: "knockout", label: "Text knockout", hint: "The picture shows through giant letters" },
    { id: "rapid-fire", label: "Rapid fire", hint: "Three hard cuts, one phrase each", needs: "beats" },
];

export const HOOK_MS = 4000;

const cue = (id: string, ms: number, gain: number): Cue => ({ id, ms, gain });
const slam = [cue("cinematic-reverse-3", 1750, 0.9), cue("cinematic-heavy-hit", 1750, 1)];

export const HOOK_CUES: Record<string, Cue[]> = {
    statement: slam,
    number: slam,
    question: slam,
    redacted: [
        ...Array.from({ length: 14 }, (_, k) => cue("click-button", 225 + 80 * k, 0.5)),
        cue("cinematic-reverse-5", 1750, 0.8),
        cue("shutter-5dm4", 1750, 1),
        cue("impact-hit-1", 1750, 0.8),
    ],
    countdown: [
        cue("riser-2", 1750, 0.8),
        cue("impact-hit-3", 1750, 1),
        ...[2300, 2800, 3300, 3800].map((ms) => cue("click-button", ms, 0.9)),
    ],
    glitch: [cue("ui-sound-3", 400, 0.5), cue("cyberpunk-stutter-riser", 1750, 0.9), cue("impact-hit-1", 1750, 1)],
    "cold-open": [cue("vintage-flash", 300, 0.8), cue("cinematic-boom", 450, 1)],
    focus: [cue("deep-whoosh-2", 450, 0.8), cue("riser-1", 1750, 0.7), cue("cinematic-glass-hit", 1750, 1)],
    "rapid-fire": [cue("impact-hit-1", 150, 1), cue("impact-hit-3", 950, 1), cue("impact-and-subdrop", 1750, 1)],
    highlighter: [cue("riser-3", 1750, 0.45), cue("swish-2", 1750, 1), cue("inception-thump", 1750, 0.6)],
    knockout: [
        cue("deep-whoosh-1", 425, 0.8),
        cue("riser-2", 1750, 0.6),
        cue("swoosh-crash", 1750, 1),
        cue("cinematic-boom", 2100, 0.7),
    ],
};

export interface Hook {
    style: string;
    lead?: string;
    punch?: string;
    sub?: string;
    beats?: string[];
    off?: boolean;
    [extra: string]: unknown;
}

export const LIMITS = { lead: 14, punch: 5, sub: 12, beat: 3 };

// ---- words and "said" ------------------------------------------------------------------------------------------

const TOKEN = /[\p{L}\p{N}.]{1,200}/gu;
const APOSTROPHES = /['’‘ʼ]/gu;
const DOTS = /^\.{1,200}|\.{1,200}$/gu;

/** The words of a hook text as compared: compatibility-normalised, lower case, no apostrophes, dots trimmed. */
export function hookWords(text: string | undefined): string[] {
    if (!text) return [];
    return (text.normalize("NFKC").toLowerCase().replace(APOSTROPHES, "").match(TOKEN) ?? [])
        .map((t) => t.replace(DOTS, ""))
        .filter(Boolean);
}

function oneNumber(token: string): number | undefined {
    const n = numbersInText(token);
    return n.length === 1 ? n[0] : undefined;
}

function sameToken(a: string, b: string): boolean {
    if (a === b) return true;
    const x = oneNumber(a);
    const y = x === undefined ? undefined : oneNumber(b);
    return x !== undefined && y !== undefined && sameNumber(x, y);
}

/** Whether the text's words occur in a row in the narration. */
export function saidInNarration(text: string, narration: string | readonly string[]): boolean {
    const needle = hookWords(text);
    const hay = typeof narration === "string" ? hookWords(narration) : narration;
    return findRun(hay, needle, sameToken) >= 0;
}

const QUESTION_WORDS = new Set(
    (
        "what why who whom whose how where when which was were is are did does do in inside the a an of to it this that " +
        "these those really could would can will has have had on for behind about happened happens made make so did there " +
        "their they he she his her its be been being next after before at from with"
    ).split(" "),
);

const FIRST_DIGITS = /\d[\d,]{0,30}(?:\.\d{1,30})?/u;
const MONTH = new RegExp(String.raw`(?<![\p{L}\p{N}])${MONTH_NAME}(?![\p{L}\p{N}])`, "iu");
const YEARISH = /(?<![\p{L}\p{N}])\d{3,4}(?![\p{L}\p{N}])/u;
const NUMBER_WORD = String.raw`(?:zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred)`;
const TIME = new RegExp(
    String.raw`(?<![\p{L}\p{N}])(?:\d[\d,.]{0,20}|${NUMBER_WORD}(?:[\s-]{1,3}${NUMBER_WORD}){0,3})\s{0,3}(?:seconds?|minutes?|hours?|days?)(?![\p{L}\p{N}])`,
    "iu",
);

/** The figure a punch counts to: its first number (commas removed), else its first spoken number. */
export function hookFigure(punch: string | undefined): number | undefined {
    if (!punch) return undefined;
    const m = FIRST_DIGITS.exec(punch);
    if (m) {
        const v = Number(m[0].replace(/,/g, ""));
        if (Number.isFinite(v)) return v;
    }
    return numbersInText(punch)[0];
}

function figureSaid(punch: string | undefined, narration: string): boolean {
    const f = hookFigure(punch);
    return f !== undefined && numbersInText(narration).some((n) => sameNumber(n, f));
}

const holdsTime = (punch: string | undefined) => !!punch && TIME.test(punch);
const holdsDate = (punch: string | undefined) => !!punch && (MONTH.test(punch) || YEARISH.test(punch));
const trimEnd = (s: string) =>
    s
        .trim()
        .replace(/[.!]{1,20}$/u, "")
        .trim();
const blank = (s: string | undefined) => !s || s.trim() === "";
const quoted = (s: string) => `"${s.trim()}"`;

export const COUNTDOWN_NEEDS_TIME = 'A countdown needs a time: "15 minutes", "90 seconds".';

/** The messages of the rules a hook breaks; empty when it is acceptable. */
export function hookProblems(hook: Hook, narration: string): string[] {
    const out: string[] = [];
    const said = hookWords(narration);
    const rapid = hook.style === "rapid-fire";
    if (!rapid && blank(hook.punch)) out.push("The punch line is empty.");
    if (hookWords(hook.lead).length > LIMITS.lead) out.push("The lead is too long to read in time.");
    if (hookWords(hook.punch).length > LIMITS.punch) out.push("The punch line is too long to land as one hit.");
    if (hookWords(hook.sub).length > LIMITS.sub) out.push("The last line is too long to read in time.");
    if (hook.style === "question") {
        if (!(hook.punch ?? "").trim().endsWith("?")) out.push("A question ends with a question mark.");
        const known = [...hookWords(hook.lead), ...hookWords(hook.punch)].filter((w) => !QUESTION_WORDS.has(w));
        if (!known.every((w) => said.some((s) => sameToken(s, w))))
            out.push("The question uses words the narration doesn't say.");
    } else {
        if (!blank(hook.lead) && !saidInNarration(hook.lead!, said))
            out.push(quoted(hook.lead!) + " isn't said in the narration.");
        if (!blank(hook.punch) && !saidInNarration(trimEnd(hook.punch!), said))
            out.push(quoted(trimEnd(hook.punch!)) + " isn't said in the narration.");
    }
    if (!blank(hook.sub) && !saidInNarration(hook.sub!, said))
        out.push(quoted(hook.sub!) + " isn't said in the narration.");
    if ((hook.style === "number" || hook.style === "countdown") && !figureSaid(hook.punch, narration)) {
        out.push("This style counts to a figure the narration says.");
    }
    if (hook.style === "countdown" && !holdsTime(hook.punch)) out.push(COUNTDOWN_NEEDS_TIME);
    if (hook.style === "cold-open" && !holdsDate(hook.punch)) out.push("A cold open needs a date the narration says.");
    if (rapid) {
        const beats = (hook.beats ?? []).filter((b) => !blank(b));
        if (beats.length < 2) out.push("Rapid fire needs two or three short phrases.");
        for (const b of beats) {
            if (hookWords(b).length > LIMITS.beat) out.push(quoted(b) + " is too long for one cut.");
            else if (!saidInNarration(b, said)) out.push(quoted(b) + " isn't said in the narration.");
        }
    }
    return out;
}

/** A planned hook mended where its style cannot hold: a style needing a figure, time or date it lacks becomes a plainer one. */
export function repairHook(planned: Hook, narration: string): Hook {
    const h: Hook = { ...planned };
    if (h.beats) h.beats = [...h.beats];
    if (h.style === "countdown" && (!figureSaid(h.punch, narration) || !holdsTime(h.punch))) {
        h.style = figureSaid(h.punch, narration) ? "number" : "statement";
    }
    if (h.style === "number" && !figureSaid(h.punch, narration)) h.style = "statement";
    if (h.style === "cold-open" && !holdsDate(h.punch)) h.style = "statement";
    if (h.style === "rapid-fire") {
        const beats = (h.beats ?? []).filter((b) => !blank(b)).slice(0, 3);
        h.beats = beats;
        if (beats.length < 2) {
            h.style = "statement";
            delete h.beats;
        } else if (blank(h.punch)) h.punch = beats[beats.length - 1];
    }
    if (h.style === "question")
        h.punch =
            (h.punch ?? "")
                .trim()
                .replace(/[.!]{1,20}$/u, "")
                .replace(/\?{0,20}$/u, "") + "?";
    return h;
}

/** The first sentence of the narration as a statement hook, when it has 2 to 9 words. */
export function fallbackHook(narration: string): Hook | undefined {
    const first = plainSentences(narration)[0];
    if (!first) return undefined;
    const words = splitWords(first.replace(/[.!?"'”’)\]]{1,20}$/u, ""));
    if (words.length < 2 || words.length > 9) return undefined;
    const n = words.length > 5 ? 2 : 1;
    return { style: "statement", lead: words.slice(0, -n).join(" "), punch: words.slice(-n).join(" ") };
}

/** The repaired planned hook when it passes, else the fallback when it passes, else nothing. */
export function acceptHook(planned: Hook | undefined, narration: string): Hook | undefined {
    if (planned) {
        const repaired = repairHook(planned, narration);
        if (hookProblems(repaired, narration).length === 0) return repaired;
    }
    const fallback = fallbackHook(narration);
    return fallback && hookProblems(fallback, narration).length === 0 ? fallback : undefined;
}

// ---- writing the hook -------------------------------------------------------------------------------------------

export const HOOK_FAILED = "The opening hook could not be written; the video will open without one.";

export interface HookRequest {
    provider: string;
    model: string;
    narration: string;
    styles: string[];
    aspect: string;
}

export interface HookWriter {
    /** Asks the language model for a hook (`llm_write_hook`). */
    writeHook: (req: HookRequest) => Promise<unknown>;
    readList: ListReader;
    logError: (message: string) => void;
}

const HOOK_IDS = HOOK_STYLES.map((s) => s.id);

export function allowedHookStyles(project: Pick<Project, "director">): string[] {
    const chosen = (project.director.hookStyles ?? []).filter((s) => HOOK_IDS.includes(s));
    return chosen.length > 0 ? chosen : [...HOOK_IDS];
}

/** The narration the hook is written from: the opening scenes up to about 900 characters (before a mystery's reveal). */
export function hookNarration(project: Pick<Project, "scenes" | "template">): string {
    let scenes = project.scenes;
    if (project.template === "mystery") {
        const reveal = mysteryReveal(scenes);
        if (reveal) scenes = scenes.slice(0, reveal.scene);
    }
    let text = "";
    for (const s of scenes) {
        if (text.length > 900) break;
        const n = s.narration.trim();
        if (n) text = text ? text + " " + n : n;
    }
    return text;
}

const COUNT_WORDS =
    "zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty";
const COUNT_WORD_VALUES = COUNT_WORDS.split("|");
const PROMISE_COUNT = new RegExp(
    String.raw`(?<![\p{L}\p{N}])((?:top\s{1,4})?(\d{1,3}|${COUNT_WORDS}))(?![\p{L}\p{N}])`,
    "giu",
);

/** A number hook made from a countdown's promise ("Here are the top 10 ..."), or nothing. */
export function promiseHook(promise: string, count: number): Hook | undefined {
    const text = promise.trim().replace(/[.!]{1,20}$/u, "");
    for (const m of text.matchAll(PROMISE_COUNT)) {
        const said = m[2]!.toLowerCase();
        const value = /^\d/u.test(said) ? Number(said) : COUNT_WORD_VALUES.indexOf(said);
        if (value !== count) continue;
        const after = splitWords(text.slice(m.index! + m[0].length));
        const sub: string[] = [];
        for (const w of after.slice(0, 8)) {
            const stop = /[,;:\-–—]$/u.test(w);
            const clean = w.replace(/[,;:\-–—]{1,5}$/u, "");
            if (clean) sub.push(clean);
            if (stop) break;
        }
        const hook: Hook = { style: "number", lead: "", punch: m[1]! };
        if (sub.length > 0) hook.sub = sub.join(" ");
        return hook;
    }
    return undefined;
}

function readHook(answer: unknown): Hook | undefined {
    if (!answer || typeof answer !== "object") return undefined;
    const a = answer as Record<string, unknown>;
    if (typeof a.style !== "string" || !HOOK_IDS.includes(a.style)) return undefined;
    const h: Hook = { style: a.style };
    for (const k of ["lead", "punch", "sub"] as const) if (typeof a[k] === "string") h[k] = a[k] as string;
    if (Array.isArray(a.beats)) h.beats = a.beats.filter((b): b is string => typeof b === "string");
    return h;
}

function firstShot(scene: Scene): Shot | undefined {
    return scene.shots && scene.shots.length > 0 ? scene.shots[0] : undefined;
}

function withHook(scene: Scene, hook: Hook | undefined): Scene {
    const set = <T extends Scene | Shot>(item: T): T => {
        const next = { ...item };
        delete next.hookClip;
        if (hook) next.hook = hook;
        else delete next.hook;
        return next;
    };
    const shot = firstShot(scene);
    if (!shot) return set(scene);
    return { ...scene, shots: [set(shot), ...scene.shots!.slice(1)] };
}

/**
 * Writes the opening hook onto the first shot of a batch that starts the video: a countdown's promise gives a
 * number hook directly, otherwise the language model is asked. Answers the batch with the hook (or without one).
 */
export async function writeOpeningHook(project: Project, batch: Scene[], io: HookWriter): Promise<Scene[]> {
    const on = project.sourceMode === "ai-director" && project.director.openingHook;
    if (!on || batch.length === 0 || batch[0]!.id !== project.scenes[0]?.id) return batch;
    const narration = hookNarration(project);
    if (!narration) return batch;
    const styles = allowedHookStyles(project);
    let hook: Hook | undefined;
    if (styles.includes("number")) {
        const list = io.readList(project.scenes.map((s) => s.narration).join("\n\n"));
        const promise = list?.order === "down" ? list.promise : undefined;
        if (list && promise && narration.includes(promise.slice(0, 20))) {
            const planned = promiseHook(promise, list.count);
            const kept = planned && acceptHook(planned, narration);
            if (kept?.style === "number") hook = kept;
        }
    }
    if (!hook) {
        try {
            const answer = await io.writeHook({
                provider: project.llm.provider,
                model: project.llm.model,
                narration,
                styles,
                aspect: project.aspectRatio,
            });
            hook = acceptHook(readHook(answer), narration);
        } catch {
            io.logError(HOOK_FAILED);
            return [withHook(batch[0]!, undefined), ...batch.slice(1)];
        }
    }
    return [withHook(batch[0]!, hook), ...batch.slice(1)];
}

/** The first shot of the video and its hook, when the hook is on and has a punch line. */
export function activeHook(project: Pick<Project, "scenes">): { shot: Shot | Scene; hook: Hook } | undefined {
    const scene = project.scenes[0];
    if (!scene) return undefined;
    const shot: Shot | Scene = firstShot(scene) ?? scene;
    const hook = shot.hook as Hook | undefined;
    if (!hook || hook.off === true || typeof hook.punch !== "string" || hook.punch.trim() === "") return undefined;
    return { shot, hook };
}

/** How much earlier the video starts for its hook. */
export function hookLeadIn(project: Pick<Project, "scenes">): number {
    return activeHook(project) ? HOOK_MS : 0;
}

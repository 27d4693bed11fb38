// The YouTube check: how a video measures up to what the platform's monetisation rules look at (purposeful motion,
// voice, variety inside the video and against the last export, the user's own input, a talking host giving advice,
// disclosure of photoreal AI people, reused footage), the credits its stock and archive pictures ask for, and the
// report text. A pure computation over the project document, run again on every change.

import type { CheckItem, CheckLevel, CheckResult, Project, Scene, Shot } from "../project/document";
import { splitWords } from "../project/document";
import { sceneLength, shotLimits, timeShots, wordStarts } from "../project/timing";
import { activeTreatment, DATA_FOOTAGE } from "../tables/catalog";
import { findStyle } from "../tables/styles";
import { clockOfSeconds } from "./exportFlow";
import { hookLeadInMs, hookOn, isBoard } from "../timeline/captionsAndCuts";

export type { CheckItem, CheckLevel, CheckResult };

export const LEVEL_LABELS: Record<CheckLevel, string> = { good: "OK", look: "Worth a look", warn: "Warning" };

export type FixId = "camera" | "marks" | "atmosphere" | "cuts" | "host-off" | "credits";

export const FIX_LABELS: Record<FixId, string> = {
    camera: "Aim the camera",
    marks: "Add words & marks",
    atmosphere: "Add atmosphere",
    cuts: "Cut like an editor",
    "host-off": "Take the host off these scenes",
    credits: "Copy credits",
};

export interface CreditLine {
    line: string;
    license: string;
    sourceUrl: string;
    uses: number;
    required: boolean;
}

/** One shot on the video's timeline: its scene (numbered from 1), start from the video's start and length. */
export interface TimedShot {
    scene: Scene;
    sceneNumber: number;
    shot: Shot;
    startMs: number;
    durationMs: number;
}

export interface ShotTimeline {
    leadInMs: number;
    lengthMs: number;
    shots: TimedShot[];
    /** Each scene's start from the video's start. */
    sceneStarts: number[];
}

// ---------------------------------------------------------------------------------------------------------------
// Texts

const plural = (n: number, one: string, many = one + "s") => (n === 1 ? one : many);

/** A position or long length: H:MM:SS with hours, else M:SS, of the whole seconds. */
export function clockText(ms: number): string {
    return clockOfSeconds(Math.max(0, Math.round(ms / 1000)));
}

/** A length: "4.5 s" under 10 s, "42 s" under a minute, else the clock form. */
export function lengthText(ms: number): string {
    const seconds = Math.max(0, ms / 1000);
    if (seconds < 10) {
        const tenths = Math.round(seconds * 10) / 10;
        if (tenths < 10) return `${String(tenths.toFixed(1)).replace(/\.0$/, "")} s`;
    }
    const whole = Math.round(seconds);
    return whole < 60 ? `${whole} s` : clockText(ms);
}

/** "a", "a and b", "a, b and c". */
export function listText(items: readonly (string | number)[]): string {
    const t = items.map(String);
    if (t.length <= 1) return t[0] ?? "";
    return `${t.slice(0, -1).join(", ")} and ${t[t.length - 1]}`;
}

// ---------------------------------------------------------------------------------------------------------------
// The shot timeline

/** Every timed shot of every scene in order, the clock starting after the opening hook's lead-in. */
export function shotTimeline(project: Project): ShotTimeline {
    const leadInMs = hookLeadInMs(project);
    const limits = shotLimits(project);
    const shots: TimedShot[] = [];
    const sceneStarts: number[] = [];
    let t = leadInMs;
    project.scenes.forEach((scene, i) => {
        const L = sceneLength(scene);
        sceneStarts.push(t);
        for (const s of timeShots(scene, project.sourceMode, L, limits)) {
            if (!s.timed) continue;
            shots.push({ scene, sceneNumber: i + 1, shot: s.shot, startMs: t + s.startMs, durationMs: s.durationMs });
        }
        t += L;
    });
    return { leadInMs, lengthMs: project.scenes.length > 0 ? t : 0, shots, sceneStarts };
}

// ---------------------------------------------------------------------------------------------------------------
// Motion

const blank = (v: unknown): boolean => typeof v !== "string" || v.trim() === "";
const filled = (v: unknown): boolean => (Array.isArray(v) ? v.length > 0 : v !== undefined && v !== null);
const isData = (footage: string) => DATA_FOOTAGE.includes(footage);

export type ShotMotion = "purpose" | "drift" | "still";

/** Whether a shot moves with purpose, only drifts, or stands still. */
export function shotMotion(scene: Scene, shot: Shot): ShotMotion {
    if (scene.host?.on === true || isBoard(scene)) return "purpose";
    if (shot.footage === "motion-graphic" || isData(shot.footage) || hookOn(shot)) return "purpose";
    const visual = shot.visual;
    if (!visual || blank(visual.path)) return "still";
    if (visual.kind === "video" || visual.source === "graphic") return "purpose";
    if (activeTreatment(shot) || filled(shot.marks) || filled(shot.atmos)) return "purpose";
    const move = shot.animation?.kenBurns;
    if (!move) return "still";
    const keyed = Array.isArray(move.keys) && move.keys.length > 0;
    if ((keyed && move.by === "user") || !blank(move.aim)) return "purpose";
    if (move.move === "push" || move.move === "pan" || move.move === "reveal") return "purpose";
    if (keyed) return "drift";
    const at = (v: number | undefined) => v ?? 0.5;
    const moves =
        move.startZoom !== move.endZoom || at(move.startX) !== at(move.endX) || at(move.startY) !== at(move.endY);
    return move.enabled && moves ? "drift" : "still";
}

interface Stretch {
    sceneNumber: number;
    startMs: number;
    lengthMs: number;
}

function motionItem(t: ShotTimeline): { item: CheckItem; pct: number } {
    let purposeMs = t.leadInMs;
    const stretches: Stretch[] = [];
    let open: Stretch | undefined;
    for (const s of t.shots) {
        if (shotMotion(s.scene, s.shot) === "purpose") {
            purposeMs += s.durationMs;
            open = undefined;
            continue;
        }
        if (!open) {
            open = { sceneNumber: s.sceneNumber, startMs: s.startMs, lengthMs: 0 };
            stretches.push(open);
        }
        open.lengthMs = s.startMs + s.durationMs - open.startMs;
    }
    stretches.sort((a, b) => b.lengthMs - a.lengthMs);
    const pct = t.lengthMs > 0 ? Math.round((100 * purposeMs) / t.lengthMs) : 0;
    const longest = stretches[0]?.lengthMs ?? 0;
    const level: CheckLevel = pct < 40 || longest >= 20000 ? "warn" : pct < 70 || longest >= 10000 ? "look" : "good";
    let summary = `${pct}% of the video has purposeful motion: the camera going to what is said, words and marks, atmosphere, figures, graphics, a host or clips.`;
    if (stretches.length > 0) summary += ` The longest stretch without it is ${lengthText(longest)}.`;
    if (level !== "good") summary += " YouTube can treat still pictures with little change as a slideshow.";
    const details = stretches
        .filter((s) => s.lengthMs >= 10000)
        .slice(0, 4)
        .map(
            (s) =>
                `Scene ${s.sceneNumber}, ${clockText(s.startMs)}: ${lengthText(s.lengthMs)} of still pictures with only a plain move or none`,
        );
    const fixes = level === "good" ? [] : ["camera", "marks", "atmosphere"];
    return { item: { id: "motion", title: "Motion", level, summary, details, fixes }, pct };
}

// ---------------------------------------------------------------------------------------------------------------
// Narration

function narrationItem(project: Project, t: ShotTimeline): { item: CheckItem; pct: number } {
    const spans: [number, number][] = [];
    const notVoiced: number[] = [];
    project.scenes.forEach((scene, i) => {
        const words = splitWords(scene.narration ?? "");
        const start = t.sceneStarts[i]!;
        if (!scene.audio || blank(scene.audio.path)) {
            if (words.length > 0) notVoiced.push(i + 1);
            return;
        }
        if (words.length === 0) return;
        const L = sceneLength(scene);
        if (scene.words && scene.words.length === words.length) {
            for (const w of scene.words) spans.push([start + w.startMs, start + Math.max(w.startMs, w.endMs)]);
            return;
        }
        const take = scene.audio.durationMs;
        const end = Number.isFinite(take) && take > 0 ? Math.min(L, take) : L;
        spans.push([start + (wordStarts(scene, L)[0] ?? 0), start + end]);
    });
    spans.sort((a, b) => a[0] - b[0]);
    const gaps: { startMs: number; lengthMs: number }[] = [];
    let reach = 0;
    for (const [s, e] of spans) {
        if (s - reach >= 2000) gaps.push({ startMs: reach, lengthMs: s - reach });
        reach = Math.max(reach, e);
    }
    if (t.lengthMs - reach >= 2000) gaps.push({ startMs: reach, lengthMs: t.lengthMs - reach });
    const silent = gaps.reduce((sum, g) => sum + g.lengthMs, 0);
    const pct = t.lengthMs > 0 ? Math.round((100 * (t.lengthMs - silent)) / t.lengthMs) : 0;
    const long = gaps.filter((g) => g.lengthMs >= 5000).sort((a, b) => b.lengthMs - a.lengthMs);
    const longest = long[0]?.lengthMs ?? 0;
    const level: CheckLevel =
        notVoiced.length > 0 || pct < 70 || longest >= 15000 ? "warn" : pct < 85 || long.length > 0 ? "look" : "good";
    const details: string[] = [];
    if (notVoiced.length > 0)
        details.push(`Not voiced yet: ${plural(notVoiced.length, "scene")} ${listText(notVoiced)}`);
    for (const g of long.slice(0, 4)) details.push(`${clockText(g.startMs)}: ${lengthText(g.lengthMs)} with no voice`);
    const summary =
        `The voice covers ${pct}% of the video.` +
        (level === "good"
            ? " A narrated video with its own commentary is what YouTube looks for."
            : " Long stretches of music over pictures read as low effort.");
    return { item: { id: "narration", title: "Narration", level, summary, details, fixes: [] }, pct };
}

// ---------------------------------------------------------------------------------------------------------------
// Variety inside the video

const KIND_NAMES: Record<string, string> = {
    "ai-image": "AI pictures",
    "stock-image": "stock photos",
    "stock-video": "stock clips",
    clip: "video clips",
    "motion-graphic": "text cards",
    chart: "charts",
    map: "maps",
    timeline: "timelines",
    figures: "stick-figure scenes",
};

const RANK: Record<CheckLevel, number> = { good: 0, look: 1, warn: 2 };
const raise = (a: CheckLevel, b: CheckLevel): CheckLevel => (RANK[b] > RANK[a] ? b : a);

function varietyItem(t: ShotTimeline, motionPct: number): CheckItem {
    let level: CheckLevel = "good";
    const details: string[] = [];
    const pictures = t.shots.filter(
        (s) =>
            s.shot.visual !== undefined &&
            !blank(s.shot.visual.path) &&
            s.shot.visual.source !== "graphic" &&
            !isData(s.shot.footage) &&
            s.shot.footage !== "motion-graphic",
    );
    const byPath = new Map<string, TimedShot[]>();
    for (const s of pictures) {
        const path = s.shot.visual!.path;
        const list = byPath.get(path);
        if (list) list.push(s);
        else byPath.set(path, [s]);
    }
    const repeated = [...byPath.values()].filter((l) => l.length > 1);
    if (repeated.length > 0) {
        const extra = repeated.reduce((n, l) => n + l.length - 1, 0);
        level = raise(level, extra > pictures.length / 10 ? "warn" : "look");
        for (const l of repeated.slice(0, 3)) {
            const scenes = [...new Set(l.map((s) => s.sceneNumber))];
            details.push(`The same picture is used ${l.length} times: scenes ${listText(scenes)}`);
        }
    }
    const n = t.shots.length;
    if (n >= 8) {
        const mean = t.shots.reduce((sum, s) => sum + s.durationMs, 0) / n;
        const sd = Math.sqrt(t.shots.reduce((sum, s) => sum + (s.durationMs - mean) ** 2, 0) / n);
        if (mean > 0 && sd < mean / 5) {
            level = raise(level, "look");
            details.push(`Most shots are about ${lengthText(mean)} long; varying the lengths reads as edited`);
        }
    }
    if (n >= 10 && motionPct < 70) {
        const counts = new Map<string, number>();
        for (const s of t.shots) {
            const kind = isBoard(s.scene) ? "board" : s.shot.visual?.kind === "video" ? "clip" : s.shot.footage;
            counts.set(kind, (counts.get(kind) ?? 0) + 1);
        }
        let top = "";
        let most = 0;
        for (const [kind, count] of counts) {
            if (count > most) {
                top = kind;
                most = count;
            }
        }
        if (top !== "board" && most > 0.9 * n) {
            level = raise(level, "look");
            const pct = Math.round((100 * most) / n);
            details.push(
                `${pct}% of shots are ${KIND_NAMES[top] ?? top}; charts, maps, cards or clips would break it up`,
            );
        }
    }
    const summary =
        level === "good"
            ? `${n} shots, no picture used twice, and the shot lengths vary.`
            : repeated.length > 0
              ? "Repeats inside a video are one of the things YouTube's repetitive content rules look at."
              : "A video that looks the same shot after shot can read as made from a template.";
    return {
        id: "variety",
        title: "Variety in this video",
        level,
        summary,
        details,
        fixes: level === "good" ? [] : ["cuts"],
    };
}

// ---------------------------------------------------------------------------------------------------------------
// Variety against the channel

/** `repeats`: the choices repeated from the last export of another project; undefined when there is none. */
function channelItem(repeats: readonly string[] | undefined): CheckItem {
    const base = { id: "channel", title: "Variety against your channel", details: [] as string[] };
    if (repeats === undefined)
        return {
            ...base,
            level: "good",
            summary:
                "No earlier export to compare with yet. Each export is remembered, so the next video is compared with this one.",
            fixes: [],
        };
    const level: CheckLevel = repeats.length >= 3 ? "warn" : repeats.length > 0 ? "look" : "good";
    const summary =
        level === "good"
            ? "This video looks different from the last one you exported."
            : `It repeats the ${listText(repeats)} of the last video you exported. Videos that all look the same can count as mass-produced.`;
    return { ...base, level, summary, fixes: repeats.includes("cut style") ? ["cuts"] : [] };
}

// ---------------------------------------------------------------------------------------------------------------
// The user's own input

const CLONED_VOICES = ["musaclone", "ai33clone"];

function setByUser(shot: Shot): boolean {
    return (
        shot.animation?.kenBurns?.by === "user" ||
        shot.marksBy === "user" ||
        shot.atmosBy === "user" ||
        shot.transitionBy === "user"
    );
}

function ownItem(project: Project, t: ShotTimeline): CheckItem {
    const parts: string[] = [];
    if (project.scriptSource === "voiceover") parts.push("your own recording");
    else if (CLONED_VOICES.includes(project.voice?.provider)) parts.push("your cloned voice");
    const uploads = t.shots.filter((s) => s.shot.visual?.source === "upload").length;
    if (uploads > 0) parts.push(`${uploads} ${plural(uploads, "picture")} or ${plural(uploads, "clip")} of your own`);
    const byHand = t.shots.filter((s) => setByUser(s.shot)).length;
    if (byHand > 0) parts.push(`${byHand} ${plural(byHand, "shot")} you set by hand`);
    const summary =
        "The script is yours." +
        (parts.length > 0
            ? ` Also yours: ${listText(parts)}.`
            : " Your own voice, a clip or photo of your own, or shots you set by hand make it more clearly yours, which YouTube looks for.");
    return { id: "own", title: "Your own input", level: "good", summary, details: [], fixes: [] };
}

// ---------------------------------------------------------------------------------------------------------------
// A talking host giving advice

/** Whole words or phrases, any case; a space inside a phrase matches any white space. */
function wordsPattern(phrases: readonly string[]): RegExp {
    const alt = phrases
        .map((p) =>
            p
                .split(" ")
                .map((w) => w.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"))
                .join("\\s+"),
        )
        .join("|");
    return new RegExp(`(?<![\\p{L}\\p{N}])(?:${alt})(?![\\p{L}\\p{N}])`, "iu");
}

/** Every pairing of a first word and a second, as phrases. */
const pairs = (first: readonly string[], second: readonly string[]) =>
    first.flatMap((a) => second.map((b) => `${a} ${b}`));

const ADVICE = wordsPattern([
    ...pairs(["you"], ["should", "must", "need to", "have to", "ought to", "can't afford", "shouldn't", "mustn't"]),
    ...pairs(["make sure"], ["you", "to"]),
    ...pairs(["don't"], ["buy", "take", "sell", "sign", "trust", "vote", "eat", "stop"]),
    ...pairs(
        ["buy", "sell", "take", "stop", "start", "avoid", "vote for", "invest in", "switch to", "try"],
        ["this", "these", "it", "now", "today", "a", "an", "the", "your"],
    ),
    ...pairs(["i"], ["recommend", "suggest", "advise"]),
    ...pairs(["best way", "best thing"], ["is", "to"]),
    "my advice",
    "do this",
]);

export const ADVICE_TOPICS: readonly { topic: string; words: RegExp }[] = [
    {
        topic: "health",
        words: wordsPattern(
            (
                "health|medicine|medicines|medication|drug|drugs|dose|doses|dosage|pill|pills|cure|cures|cured|treat|" +
                "treatment|treating|symptom|symptoms|disease|cancer|diabetes|heart attack|blood pressure|diet|" +
                "supplement|supplements|vitamin|vitamins|vaccine|vaccines|doctor|doctors|therapy|weight loss|fasting"
            ).split("|"),
        ),
    },
    {
        topic: "money",
        words: wordsPattern(
            (
                "invest|investing|investment|investments|stock|stocks|shares|crypto|bitcoin|trading|trader|loan|loans|" +
                "debt|mortgage|tax|taxes|retire|retirement|savings|portfolio|return|returns|profit|income|forex|insurance"
            ).split("|"),
        ),
    },
    {
        topic: "law",
        words: wordsPattern(
            (
                "law|laws|lawyer|lawyers|legal|legally|illegal|court|sue|lawsuit|visa|immigration|contract|tenant|" +
                "landlord|divorce|custody|police|arrest|arrested"
            ).split("|"),
        ),
    },
    {
        topic: "politics",
        words: wordsPattern(
            (
                "vote|voting|election|elect|candidate|party|parliament|congress|government|president|prime minister|" +
                "policy|politics|political|politician|politicians"
            ).split("|"),
        ),
    },
];

/** A narration cut into sentences at the white space after ".", "!", "?" or "।". */
export function sentences(text: string): string[] {
    return text.split(/(?<=[.!?।])\s+/u).filter((s) => s.trim() !== "");
}

/** The topic a sentence gives the viewer advice on, if it gives advice and names one. */
export function adviceTopic(sentence: string): string | undefined {
    const s = sentence.replace(/\u2019/g, "'");
    if (!ADVICE.test(s)) return undefined;
    return ADVICE_TOPICS.find((t) => t.words.test(s))?.topic;
}

function hostItem(project: Project): CheckItem {
    const found: { scene: number; topic: string }[] = [];
    let anyHost = false;
    project.scenes.forEach((scene, i) => {
        if (scene.host?.on !== true) return;
        anyHost = true;
        for (const sentence of sentences(scene.narration ?? "")) {
            const topic = adviceTopic(sentence);
            if (topic) {
                found.push({ scene: i + 1, topic });
                break;
            }
        }
    });
    const base = { id: "host", title: "AI host on a sensitive topic" };
    if (found.length === 0)
        return {
            ...base,
            level: "good",
            summary: anyHost
                ? "The host never gives the viewer advice on health, money, law or politics."
                : "No talking host in this video.",
            details: [],
            fixes: [],
            scenes: [],
        };
    const topics = [...new Set(found.map((f) => f.topic))];
    return {
        ...base,
        level: "warn",
        summary: `The talking host tells the viewer what to do about ${listText(topics)}. YouTube is strict about AI presenters giving advice on these. Take the host off those lines, or word them as information with a source.`,
        details: found.slice(0, 5).map((f) => `Scene ${f.scene}: ${f.topic} advice`),
        fixes: ["host-off"],
        scenes: [...new Set(found.map((f) => f.scene))],
    };
}

// ---------------------------------------------------------------------------------------------------------------
// Disclosure of photoreal AI people

const PHOTOREAL_PROMPT = wordsPattern([
    "photo",
    "photograph",
    "photoreal",
    "realistic",
    "cinematic",
    "film still",
    "35mm",
    "35 mm",
    "dslr",
]);

const PEOPLE = wordsPattern(
    (
        "man|men|woman|women|people|person|persons|boy|girl|child|children|kid|kids|crowd|soldier|soldiers|family|" +
        "families|king|queen|president|portrait|face|faces|worker|workers|officer|doctor|nurse|police|villager|" +
        "villagers|fishermen|sailor|sailors|crew|he|she|his|her|they|them|leader|general"
    ).split("|"),
);

export const AI_IMAGE_SOURCES = ["replicate", "runware", "together", "modal", "ai33", "lumarro"];

/** Whether the project's pictures are meant to look like photographs. */
export function photorealLook(project: Pick<Project, "customStyle" | "imageStyle">): boolean {
    // A custom style counts only while it is the style in use; one left over from before is not.
    const custom = project.customStyle?.id === project.imageStyle ? project.customStyle : undefined;
    if (custom) return PHOTOREAL_PROMPT.test(custom.prompt ?? "");
    const style = project.imageStyle ?? "";
    return findStyle(style)?.category === "Realistic" || /photoreal|realistic|cinematic/.test(style);
}

function disclosureItem(project: Project, t: ShotTimeline): CheckItem {
    const base = { id: "disclosure", title: "AI disclosure", fixes: [] as string[] };
    if (!photorealLook(project))
        return {
            ...base,
            level: "good",
            summary: "The AI pictures are not photoreal, so they do not need the disclosure box.",
            details: [],
        };
    const people = t.shots.filter(({ shot }) => {
        const v = shot.visual;
        if (!v || v.kind !== "image" || !AI_IMAGE_SOURCES.includes(v.source) || shot.footage !== "ai-image")
            return false;
        return (shot.characterIds?.length ?? 0) > 0 || PEOPLE.test(shot.visualPrompt ?? "");
    });
    if (people.length === 0)
        return { ...base, level: "good", summary: "No photoreal AI pictures of people.", details: [] };
    const scenes = [...new Set(people.map((s) => s.sceneNumber))];
    const n = people.length;
    return {
        ...base,
        level: "look",
        summary: `${n} photoreal AI ${plural(n, "picture")} of people. When you upload, tick "Altered or synthetic content" under Details, so viewers are told the people are not real.`,
        details: [
            `In ${plural(scenes.length, "scene")} ${listText(scenes.slice(0, 12))}${scenes.length > 12 ? "…" : ""}`,
        ],
    };
}

// ---------------------------------------------------------------------------------------------------------------
// Credits and reused material

const CC_BY = /(?<![\p{L}\p{N}])cc[ -]by(?![\p{L}\p{N}])/u;

/** Whether a licence asks for the source to be named: blank and unknown licences do. */
export function creditRequired(license: string | undefined): boolean {
    const l = (license ?? "").trim().toLowerCase();
    if (l === "") return true;
    if (l.includes("by-sa") || l.includes("by-nc") || CC_BY.test(l)) return true;
    const free = ["public domain", "cc0", "pexels license", "pixabay content license"];
    return !free.some((f) => l.includes(f));
}

/** One line per attribution text, those that must be credited first, then the most used, then by text. */
export function creditLines(t: ShotTimeline): CreditLine[] {
    const byText = new Map<string, CreditLine>();
    for (const { shot } of t.shots) {
        const v = shot.visual;
        if (!v || blank(v.attribution)) continue;
        const line = v.attribution!.trim();
        const known = byText.get(line);
        if (known) known.uses++;
        else {
            const license = typeof v.license === "string" ? v.license : "";
            byText.set(line, {
                line,
                license,
                sourceUrl: typeof v.sourceUrl === "string" ? v.sourceUrl : "",
                uses: 1,
                required: creditRequired(license),
            });
        }
    }
    return [...byText.values()].sort(
        (a, b) =>
            Number(b.required) - Number(a.required) ||
            b.uses - a.uses ||
            (a.line < b.line ? -1 : a.line > b.line ? 1 : 0),
    );
}

/** The credits as text: "attribution — licence (link)", one line each. */
export function creditsText(lines: readonly CreditLine[]): string {
    return lines
        .map(
            (c) =>
                c.line +
                (blank(c.license) ? "" : ` — ${c.license.trim()}`) +
                (blank(c.sourceUrl) ? "" : ` (${c.sourceUrl.trim()})`),
        )
        .join("\n");
}

function reusedItem(lines: readonly CreditLine[]): CheckItem {
    const base = { id: "reused", title: "Reused material", details: [] as string[] };
    if (lines.length === 0)
        return { ...base, level: "good", summary: "No stock or archive footage that needs a credit.", fixes: [] };
    const n = lines.filter((c) => c.required).length;
    if (n > 0)
        return {
            ...base,
            level: "look",
            summary: `${n} ${plural(n, "source")} must be credited in the video's description: their licence asks for it.`,
            fixes: ["credits"],
        };
    const k = lines.length;
    return {
        ...base,
        level: "good",
        summary: `${k} ${plural(k, "source")} of stock or archive footage, none needing a credit. You can still name them.`,
        fixes: ["credits"],
    };
}

// ---------------------------------------------------------------------------------------------------------------
// The whole check

export interface YoutubeCheck {
    result: CheckResult;
    credits: CreditLine[];
}

/**
 * The check of a project at time `at`. `repeats` are the choices the video repeats from the last export of another
 * project (the edit memory), undefined when no other project was exported yet.
 */
export function youtubeCheck(project: Project, repeats: readonly string[] | undefined, at: number): YoutubeCheck {
    const t = shotTimeline(project);
    const motion = motionItem(t);
    const narration = narrationItem(project, t);
    const credits = creditLines(t);
    const items = [
        motion.item,
        narration.item,
        varietyItem(t, motion.pct),
        channelItem(repeats),
        ownItem(project, t),
        hostItem(project),
        disclosureItem(project, t),
        reusedItem(credits),
    ];
    return {
        result: { at, durationMs: t.lengthMs, motionPct: motion.pct, voicePct: narration.pct, items },
        credits,
    };
}

/** Whether a stored check says something else than a new one: other items or another length (its time aside). */
export function checkChanged(stored: CheckResult | undefined, now: CheckResult): boolean {
    if (!stored) return true;
    return stored.durationMs !== now.durationMs || JSON.stringify(stored.items) !== JSON.stringify(now.items);
}

export const CHECK_LEAD =
    "What YouTube's monetisation rules look at, and how this video measures up. YouTube makes the decision; this is not a guarantee.";

/** The report "Copy report" copies; `when` writes the check's time as a local date and time. */
export function reportText(title: string, result: CheckResult, when: (at: number) => string): string {
    const lines = [
        `YouTube check: ${title.trim() === "" ? "Untitled" : title}`,
        `Checked ${when(result.at)} · ${lengthText(result.durationMs)} long`,
        "What YouTube's rules look at, and how this video measures up. YouTube makes the decision; this is not a guarantee.",
        "",
    ];
    for (const item of result.items) {
        lines.push(`${item.title}: ${LEVEL_LABELS[item.level]}`);
        lines.push(`  ${item.summary}`);
        for (const d of item.details) lines.push(`  - ${d}`);
    }
    return lines.join("\n");
}

/** The chips under the dialog's heading. */
export function checkChips(result: CheckResult): string[] {
    const warnings = result.items.filter((i) => i.level === "warn").length;
    const looks = result.items.filter((i) => i.level === "look").length;
    const chips = [`Motion ${result.motionPct}%`, `Voice ${result.voicePct}%`];
    if (warnings > 0) chips.push(`${warnings} ${plural(warnings, "warning")}`);
    if (looks > 0) chips.push(`${looks} worth a look`);
    if (warnings === 0 && looks === 0) chips.push("Nothing to look at");
    return chips;
}

/** "Before you upload": the warnings, and the disclosure whenever it is not good, as "title: summary". */
export function beforeUpload(result: CheckResult): string[] {
    return result.items
        .filter((i) => i.level === "warn" || (i.id === "disclosure" && i.level !== "good"))
        .map((i) => `${i.title}: ${i.summary}`);
}

/** The credits box of the export result, or undefined when there is nothing to credit. */
export function creditsBox(
    lines: readonly CreditLine[],
): { heading: string; text: string; rows: { line: string; required: boolean }[] } | undefined {
    if (lines.length === 0) return undefined;
    const n = lines.filter((c) => c.required).length;
    return {
        heading: n > 0 ? `${n} of these must be credited` : "Credits for this video",
        text:
            n > 0
                ? "This footage is free to use on the condition that its source is named. Paste these into the video's description."
                : "None of this footage requires a credit, but the sources are here if you would like to name them.",
        rows: lines.map((c) => ({
            line: c.line + (blank(c.license) ? "" : ` — ${c.license.trim()}`) + (c.uses > 1 ? ` ×${c.uses}` : ""),
            required: c.required,
        })),
    };
}

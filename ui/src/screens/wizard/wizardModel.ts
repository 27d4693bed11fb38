// The new-project wizard's steps and texts, the scene cut panel's texts and the transcript edits of the voiceover
// panel's plan.

import { voiceLabel } from "../../tables/voiceLabel";
import { countText, lengthText } from "../../project/countText";
import type { Project } from "../../project/document";
import { findStyle } from "../../tables/styles";
import { LOOK_PRESETS } from "../../tables/looks";
import { LLM_PROVIDERS } from "../../tables/models";
import { TRANSCRIPTION_SERVICES } from "../../tables/services";
import { findTemplate } from "../../tables/templates";
import { readLook } from "../../tables/looks";
import { IMAGE_SERVICES, STOCK_SOURCES } from "../../tables/services";
import {
    imageKeyWarning,
    missingKeyText,
    showsImagePicker,
    showsStockPicker,
    stockKeyWarning,
} from "../style/enginesModel";
import { transcriptionKeyWarning } from "../voice/voiceModel";
import { lookLine } from "../style/pickerModel";
import { pictureCount } from "../../script/split";
import { narrationMs } from "../../script/sentences";
import type { PlannedScene } from "../../script/recording";
import type { NumberedList } from "../../script/lists";
import type { TemplateGuess } from "../../script/template";

export interface WizardStep {
    id: string;
    title: string;
    subtitle: string;
    heading: string;
    lede: string;
    group: string;
}

export const WIZARD_STEPS: WizardStep[] = [
    {
        id: "script",
        title: "Script",
        subtitle: "Your words",
        heading: "What is this video saying?",
        group: "Story",
        lede: "Paste a script and a voice reads it, or bring a recording and it is transcribed and cut on the timings it already has. Your words are never rewritten.",
    },
    {
        id: "template",
        title: "Template",
        subtitle: "What kind of video",
        heading: "What kind of video is it?",
        group: "Story",
        lede: "A template sets the pacing, the kinds of shots and the director's brief for this kind of video.",
    },
    {
        id: "build",
        title: "Direction",
        subtitle: "Who cuts it",
        heading: "Who decides the edit?",
        group: "Story",
        lede: "Pick one picture per scene, or let the AI Director plan several shots inside each scene.",
    },
    {
        id: "frame",
        title: "Frame",
        subtitle: "Shape & source",
        heading: "What shape is the video?",
        group: "Look",
        lede: "Wide for a channel, tall for shorts and reels.",
    },
    {
        id: "style",
        title: "Visual style",
        subtitle: "How pictures are drawn",
        heading: "What should the pictures look like?",
        group: "Look",
        lede: "The style shapes every picture prompt.",
    },
    {
        id: "colour",
        title: "Colour",
        subtitle: "Grade & finish",
        heading: "Which colour look?",
        group: "Look",
        lede: "A colour look is laid over every picture and clip when the video is rendered.",
    },
    {
        id: "models",
        title: "Models",
        subtitle: "Who writes & draws",
        heading: "Which models do the work?",
        group: "Engine",
        lede: "The language model writes the prompts and plans; the transcription service hears recordings.",
    },
    {
        id: "audio",
        title: "Voice & sound",
        subtitle: "How it's heard",
        heading: "How should it sound?",
        group: "Sound & text",
        lede: "The narration voice, music under it and sounds on the cuts.",
    },
    {
        id: "captions",
        title: "Captions",
        subtitle: "Text & graphics",
        heading: "Text on screen",
        group: "Sound & text",
        lede: "Captions burned into the video and the look of text cards.",
    },
    {
        id: "review",
        title: "Review",
        subtitle: "Create the project",
        heading: "Ready to build",
        group: "Finish",
        lede: "Check the settings, then create the project.",
    },
];

export const WIZARD_GROUPS = ["Story", "Look", "Engine", "Sound & text", "Finish"];

export function stepProgress(step: number): number {
    return Math.round((step / (WIZARD_STEPS.length - 1)) * 100);
}

export function stepLine(step: number): string {
    return `Step ${step + 1} of ${WIZARD_STEPS.length} · ${WIZARD_STEPS[step]!.title}`;
}

export function nextLine(step: number): string {
    const next = WIZARD_STEPS[step + 1];
    return next ? `Next: ${next.title}` : "Ready to create";
}

export { lengthText };

export function hasSource(p: Pick<Project, "script" | "scriptSource" | "voiceover">): boolean {
    return p.scriptSource === "voiceover" ? !!p.voiceover : p.script.trim().length > 0;
}

/** The scene cut panel's explanation. */
export function cutText(mode: "auto" | "manual", scenes: readonly string[], target: number, maxScenes: number): string {
    const total = scenes.reduce((a, s) => a + narrationMs(s), 0);
    const each = lengthText(scenes.length ? total / scenes.length : 0);
    if (mode === "auto") {
        return `Splitting on sentence endings and paragraph breaks — ${countText(scenes.length, "scene")}, about ${each} of narration each. A sentence is never split, so every scene is one clean voice take; the picture changes every 2–3s inside it.`;
    }
    const tail =
        scenes.length < target
            ? `this script has only ${countText(maxScenes, "sentence")}, and a scene is never cut inside one.`
            : "balanced by spoken length, cut on sentence endings so each scene is one voice take.";
    return `Cutting to ${countText(scenes.length, "scene")} of about ${each} — ${tail}`;
}

/** Pictures the scenes will need (each scene's estimated narration as its time). */
export function pictureEstimate(scenes: readonly string[], times?: readonly number[]): number {
    return scenes.reduce((sum, s, i) => sum + pictureCount(s, times?.[i] ?? narrationMs(s)), 0);
}

/** The transcript rewritten from plan groups, a blank line between scenes. */
function transcriptOf(groups: readonly string[][]): string {
    return groups.map((g) => g.join(" ")).join("\n\n");
}

/** Joins scene i with the one after it. */
export function joinScenes(plan: readonly PlannedScene[], i: number): string {
    const groups = plan.map((p) => p.spans.map((s) => s.text));
    if (i < 0 || i + 1 >= groups.length) return transcriptOf(groups);
    groups.splice(i, 2, [...groups[i]!, ...groups[i + 1]!]);
    return transcriptOf(groups);
}

/** Starts a new scene at span k of scene i. */
export function splitSceneAt(plan: readonly PlannedScene[], i: number, k: number): string {
    const groups = plan.map((p) => p.spans.map((s) => s.text));
    const g = groups[i];
    if (!g || k <= 0 || k >= g.length) return transcriptOf(groups);
    groups.splice(i, 1, g.slice(0, k), g.slice(k));
    return transcriptOf(groups);
}

/** Two neighbouring scenes fold into one automatic group when together they stay within 16 s. */
export function canJoin(plan: readonly PlannedScene[], i: number): boolean {
    const a = plan[i];
    const b = plan[i + 1];
    return !!a && !!b && b.endMs - a.startMs <= 16000 && !b.spans[0]?.entry;
}

/** The picture sources of an automatic run, as the Models step chose them, and consistent characters. */
function pictureSourcesLine(p: Project, imageModel: string | undefined): string[] {
    const out: string[] = [];
    if (showsImagePicker(p)) {
        const service = IMAGE_SERVICES.find((s) => s.id === p.auto.imageProvider)?.label ?? p.auto.imageProvider;
        out.push(p.auto.imageModel && imageModel ? `${service} ${imageModel}` : service);
        if (p.consistency) out.push("Consistent characters");
    }
    if (showsStockPicker(p))
        out.push(STOCK_SOURCES.find((s) => s.id === p.auto.stockProvider)?.label ?? p.auto.stockProvider);
    return out;
}

/** What an AI Director project's picture count reads before the Director has planned its shots. */
export const PLANNED_LIVE = "Shots planned live by the Director";

/** The Models step's warning when the Director's language model has no key (a local server needs none). */
export function llmKeyWarning(p: Pick<Project, "llm">, keys: ReadonlySet<string> | undefined): string | undefined {
    const provider = LLM_PROVIDERS.find((x) => x.id === p.llm.provider);
    if (!provider?.key || keys === undefined || keys.has(provider.key)) return undefined;
    return missingKeyText(provider.label);
}

/**
 * The Review step's warnings: each model chosen on the Models step that cannot work for want of its key, in the
 * words that step shows beside it (the Director's language model, the transcription service, and the picture
 * sources of auto mode). Nothing is said of what is not known yet.
 */
export function reviewKeyWarnings(
    p: Project,
    keys: ReadonlySet<string> | undefined,
    stockSources: ReadonlySet<string> | undefined,
): string[] {
    return [
        llmKeyWarning(p, keys),
        transcriptionKeyWarning(p.transcription, keys),
        showsImagePicker(p) ? imageKeyWarning(p, keys) : undefined,
        showsStockPicker(p) ? stockKeyWarning(p, stockSources) : undefined,
    ].filter((w): w is string => !!w);
}

/** The Review step's line for each earlier step. */
export function reviewLine(
    step: string,
    p: Project,
    voice = voiceLabel(p.voice.name),
    /** The chosen image model as its service lists it; while unknown only the service is named. */
    imageModel?: string,
): string {
    switch (step) {
        case "script":
            return p.scriptSource === "voiceover"
                ? `Your recording${p.voiceover ? ` · ${p.voiceover.label}` : ""}`
                : "Pasted script";
        case "template":
            return findTemplate(p.template)?.label ?? "Your own settings";
        case "build":
            return (
                (p.sourceMode === "ai-director" ? "AI Director" : "One visual per scene") +
                (p.auto.enabled ? " · Auto mode" : "")
            );
        case "frame":
            return p.aspectRatio === "9:16" ? "9:16 Vertical" : "16:9 Horizontal";
        case "style":
            return (
                ((p.customStyle?.id === p.imageStyle ? p.customStyle.label : undefined) ??
                    findStyle(p.imageStyle)?.label ??
                    p.imageStyle) + (p.host ? " · with a host" : "")
            );
        case "colour":
            return lookLine(p);
        case "models": {
            const llm = LLM_PROVIDERS.find((x) => x.id === p.llm.provider)?.label ?? p.llm.provider;
            const heard = TRANSCRIPTION_SERVICES.find((x) => x.id === p.transcription)?.label ?? p.transcription;
            return [llm, heard, ...pictureSourcesLine(p, imageModel)].join(" · ");
        }
        case "audio":
            return p.scriptSource === "voiceover" ? "Your recording" : `${voice} · ${p.voice.rate}`;
        case "captions":
            return p.caption.enabled ? `Captions, ${p.caption.wordsPerCaption} words at a time` : "No captions";
        default:
            return "";
    }
}

export const NO_ENTRIES_TEXT =
    "No numbered entries were found in the script, so the Director can't title each one. Start each entry on its own line with its number — “Number 5 — Pompeii”, “5. Pompeii” or “At number five, …” — any length of list works.";

/**
 * The Template step's guess line for the script's numbered list (when it has one) or its guess, with whether to
 * offer "Use {label}"; for a list template picked on a script without a list, why it cannot title the entries.
 */
export function guessLine(
    guess: TemplateGuess | undefined,
    list: NumberedList | undefined,
    picked: string | undefined,
    label: string,
): { text: string; offer: boolean } | undefined {
    if (list) {
        const n = list.entries.length;
        const order = list.order === "down" ? `, counting down from ${list.count}` : `, numbered 1 to ${list.count}`;
        const mine = picked === "top10";
        const tail = mine ? ". Each gets its own scene, its number and its name on screen." : "";
        return { text: `${n} numbered ${n === 1 ? "entry" : "entries"} found${order}${tail}`, offer: !mine };
    }
    if (picked === "top10") return { text: NO_ENTRIES_TEXT, offer: false };
    if (!guess) return undefined;
    return { text: `Your script reads like a ${label}: ${guess.why}.`, offer: picked !== guess.template };
}

/** The switches of what the Director will choose, as the Template step shows them. */
export const DIRECTOR_SWITCHES: { id: string; label: string }[] = [
    { id: "openingHook", label: "Opening hook" },
    { id: "chapterTitles", label: "Chapter titles" },
    { id: "timeJumps", label: "Time jumps" },
    { id: "nameTags", label: "Name tags" },
    { id: "reHooks", label: "Re-hooks" },
    { id: "data", label: "Maps, charts and timelines" },
    { id: "photoTreatments", label: "Photo treatments" },
    { id: "pictureHeadings", label: "Headings on pictures" },
    { id: "look", label: "Colour look" },
    { id: "sfx", label: "Sound on the cuts" },
];

export const RE_HOOK_EVERY: [number, string][] = [
    [0, "Once, half way"],
    [60, "Every minute"],
    [75, "Every 75 s"],
    [90, "Every 90 s"],
];

const DATA_KINDS = ["chart", "map", "timeline"];

/** A switch can be flipped unless the cut is made by hand; the colour look needs a template's look to switch on. */
export function switchAllowed(p: Project, id: string): boolean {
    if (p.chunkMode === "manual") return false;
    return id !== "look" || switchOn(p, id) || (findTemplate(p.template)?.look ?? "none") !== "none";
}

export function switchOn(p: Project, id: string): boolean {
    const d = p.director;
    if (id === "data") return DATA_KINDS.some((k) => d.palette.includes(k));
    if (id === "look") return readLook(p.look).preset !== "none";
    if (id === "sfx") return p.sfx?.enabled === true;
    return d[id] === true;
}

/**
 * What flipping one switch changes: a director field; the maps, charts and timelines among the director's sources;
 * the colour look (off is no look, on is the template's look); the sound on the cuts.
 */
export function flipSwitch(p: Project, id: string): Partial<Project> {
    const on = !switchOn(p, id);
    const d = p.director;
    if (id === "data") {
        const rest = d.palette.filter((k) => !DATA_KINDS.includes(k));
        return { director: { ...d, palette: on ? [...rest, ...DATA_KINDS] : rest } };
    }
    if (id === "look") {
        const id = on ? (findTemplate(p.template)?.look ?? "none") : "none";
        const preset = LOOK_PRESETS.find((l) => l.id === id) ?? LOOK_PRESETS[0]!;
        return { look: { ...readLook(p.look), preset: preset.id, grain: preset.grain, vignette: preset.vignette } };
    }
    if (id === "sfx") return { sfx: { ...(p.sfx ?? { volume: 0.35, cuts: "all", style: "auto" }), enabled: on } };
    return { director: { ...d, [id]: on } };
}

// The voice picker's rules: which speech services are offered, how voice lists are filtered, the tuning defaults, the
// preview's sample text, and the texts of the transcription and language pickers.

import { countText } from "../../project/countText";
import { keyStatusOf } from "../../bridge/keyStatus";
import type { Project } from "../../project/document";
import { VOICE_TUNING } from "../../project/document";
import { languageName } from "../../tables/languages";
import { voiceLabel } from "../../tables/voiceLabel";
import { SPEECH_SERVICES, TRANSCRIPTION_SERVICES, type Service } from "../../tables/services";

export type VoiceSettings = Project["voice"];

/** A voice as the services list it. */
export interface Voice {
    shortName: string;
    friendly: string;
    gender: string;
    locale: string;
}

/** A model of a speech service. */
export interface ModelRow {
    id: string;
    label: string;
    description?: string;
}

// ---- key presence -------------------------------------------------------------------

/** The stored key names from a `keychain_status` answer ([{key, isSet}]); undefined when it cannot be read. */
export function storedKeys(answer: unknown): Set<string> | undefined {
    const status = keyStatusOf(answer);
    return status && new Set(Object.keys(status).filter((k) => status[k]));
}

/** Whether a service can be used: it needs no key, or its key is stored, or key presence is unknown. */
export function hasKey(service: Service | undefined, keys: ReadonlySet<string> | undefined): boolean {
    return !service?.key || keys === undefined || keys.has(service.key);
}

export interface OfferedServices {
    /** The services listed, with their shown labels. */
    rows: { id: string; label: string }[];
    /** How many keyed services are hidden for want of their key. */
    hidden: number;
}

/** Speech services offered: keyed ones only with their key, except the current one (marked as missing its key). */
export function offeredSpeechServices(current: string, keys: Set<string> | undefined): OfferedServices {
    const rows: OfferedServices["rows"] = [];
    let hidden = 0;
    for (const s of SPEECH_SERVICES) {
        if (hasKey(s, keys)) rows.push({ id: s.id, label: s.label });
        else if (s.id === current) rows.push({ id: s.id, label: `${s.label} (no API key)` });
        else hidden++;
    }
    return { rows, hidden };
}

export function hiddenServicesNote(hidden: number): string | undefined {
    if (hidden <= 0) return undefined;
    return hidden === 1
        ? "1 more provider appears once you add its API key in Settings."
        : `${hidden} more providers appear once you add their API key in Settings.`;
}

export function speechService(id: string): Service | undefined {
    return SPEECH_SERVICES.find((s) => s.id === id);
}

/** The notice shown instead of the voices of a keyed service without its key. */
export function missingKeyNotice(service: string, keys: Set<string> | undefined): string | undefined {
    const s = speechService(service);
    if (!s || hasKey(s, keys)) return undefined;
    return `No API key for ${s.label}. Add it in Settings to load its voices, or pick another provider.`;
}

/** What to load for a service: the built-in catalogue, models only (no key), or models and voices. */
export function loadPlan(service: string, keys: Set<string> | undefined): "catalogue" | "models" | "models+voices" {
    if (service === "edge") return "catalogue";
    return missingKeyNotice(service, keys) ? "models" : "models+voices";
}

/** Changing the service clears model and voice. */
export function switchService(v: VoiceSettings, provider: string): VoiceSettings {
    return provider === v.provider ? v : { ...v, provider, model: "", name: "" };
}

/** The model kept after the models load: the current one when listed, else the first. */
export function modelAfterLoad(current: string, models: readonly ModelRow[]): string {
    if (models.length === 0 || models.some((m) => m.id === current)) return current;
    return models[0]!.id;
}

// ---- built-in voices ------------------------------------------------------------------

export function localePrefix(locale: string): string {
    return locale.split("-")[0] ?? locale;
}

/** The catalogue's languages (locale prefixes), sorted by their English name. */
export function catalogueLanguages(voices: readonly Voice[]): { code: string; name: string }[] {
    const codes = [...new Set(voices.map((v) => localePrefix(v.locale)).filter((c) => c !== ""))];
    return codes.map((code) => ({ code, name: languageName(code) })).sort((a, b) => a.name.localeCompare(b.name, "en"));
}

/** The language first shown: the current voice's, else "en". */
export function initialLanguage(voices: readonly Voice[], name: string): string {
    const v = voices.find((x) => x.shortName === name);
    return v ? localePrefix(v.locale) : "en";
}

export function catalogueVoices(voices: readonly Voice[], language: string, gender: string): Voice[] {
    return voices.filter(
        (v) =>
            localePrefix(v.locale) === language && (gender === "" || v.gender.toLowerCase() === gender.toLowerCase()),
    );
}

function voiceLine(v: Voice): string {
    const name = v.friendly || v.shortName;
    return v.gender ? `${name} · ${v.gender}` : name;
}

/**
 * The voice select's choices after "Default voice": the chosen voice first when the list shown leaves it out (a
 * filter, another language), named as the pickers name it rather than by its id, then the voices shown.
 */
export function voiceChoices(
    chosen: string,
    shown: readonly Voice[],
    all: readonly Voice[] = shown,
): { value: string; label: string }[] {
    const listed = shown.map((x) => ({ value: x.shortName, label: voiceLine(x) }));
    if (!chosen || shown.some((x) => x.shortName === chosen)) return listed;
    return [{ value: chosen, label: voiceLabel(chosen, all) }, ...listed];
}

export function catalogueFooter(voices: readonly Voice[]): string {
    return `${countText(voices.length, "voice")} · ${countText(catalogueLanguages(voices).length, "language")} · free, no key`;
}

// ---- voice list filters -----------------------------------------------------------------

/** The GenAI Pro engine of a model: the part before ":", "labs" when empty. */
export function genaiproEngine(model: string): string {
    const colon = model.indexOf(":");
    const engine = colon < 0 ? "" : model.slice(0, colon);
    return engine || "labs";
}

/** The Deepgram model family a voice belongs to, from its name. */
export function deepgramFamily(name: string): string {
    const language = name.split("-").at(-1) ?? "";
    if (name.startsWith("flux-")) return `flux-${language}`;
    if (name.startsWith("aura-2-")) return `aura-2-${language}`;
    return `aura-1-${language}`;
}

/** The voices the chosen model can speak with. */
export function modelVoices(provider: string, model: string, voices: readonly Voice[]): Voice[] {
    if (provider === "genaipro") {
        const engine = genaiproEngine(model);
        return voices.filter((v) => v.locale === engine);
    }
    if (provider === "deepgram") return voices.filter((v) => deepgramFamily(v.shortName) === model);
    return [...voices];
}

export const TEXT_FILTER_FROM = 40;

/** The text filter (shown above 40 voices): name, locale, gender or id, always keeping the chosen voice. */
export function textFiltered(voices: readonly Voice[], text: string, chosen: string): Voice[] {
    const t = text.trim().toLowerCase();
    if (voices.length <= TEXT_FILTER_FROM || !t) return [...voices];
    return voices.filter(
        (v) =>
            v.shortName === chosen ||
            [v.friendly, v.locale, v.gender, v.shortName].some((f) => f.toLowerCase().includes(t)),
    );
}

/** The voice kept after a list or model change: one the model hides, or a preset no longer offered, is cleared. */
export function voiceAfterFilter(provider: string, model: string, voices: readonly Voice[], chosen: string): string {
    if (!chosen) return chosen;
    const listed = voices.some((v) => v.shortName === chosen);
    if (provider === "musaclone" && chosen.startsWith("preset:") && !listed) return "";
    if ((provider === "genaipro" || provider === "deepgram") && listed) {
        return modelVoices(provider, model, voices).some((v) => v.shortName === chosen) ? chosen : "";
    }
    return chosen;
}

/** The message shown when a service lists no voices for the model. */
export function noVoicesText(provider: string, model: string, modelLabel: string): string | undefined {
    if (provider === "musaclone")
        return `No voices for ${modelLabel || model} yet. Download the language above to get its 26 presets, or make a custom voice from a clip below.`;
    if (provider === "genaipro")
        return `Your GenAI Pro account has no voices for the ${genaiproEngine(model) === "max" ? "Max" : "Labs"} engine. Pick a model from the other engine, or type a voice id.`;
    if (provider === "ai33clone") return "No cloned voices on your AI33 account yet. Clone one below.";
    return undefined;
}

// ---- tuning ------------------------------------------------------------------------

export type TuningField = keyof typeof VOICE_TUNING;

export function tuningDiffers(v: VoiceSettings): boolean {
    return (Object.keys(VOICE_TUNING) as TuningField[]).some((k) => v[k] !== VOICE_TUNING[k]);
}

export function resetTuning(v: VoiceSettings): VoiceSettings {
    return { ...v, ...VOICE_TUNING };
}

/** A signed whole number from "+10%", "-5Hz"…; 0 when it does not read. */
export function signedValue(text: string): number {
    const n = Number.parseInt(text, 10);
    return Number.isFinite(n) ? n : 0;
}

export function signedText(n: number, unit: "%" | "Hz"): string {
    return `${n >= 0 ? "+" : ""}${n}${unit}`;
}

// ---- preview --------------------------------------------------------------------------

export const PREVIEW_FALLBACK = "Hello! This is how I will sound narrating your video.";
const PREVIEW_MAX = 180;
const PREVIEW_MIN_CUT = 40;
const SENTENCE_MARKS = [". ", "! ", "? ", "। ", "۔ "];

/** The text a preview reads: the start of the given text, cut at a sentence end or a word. */
export function previewSample(text: string): string {
    const t = text.replace(/\s+/gu, " ").trim();
    if (!t) return PREVIEW_FALLBACK;
    const chars = [...t];
    if (chars.length <= PREVIEW_MAX) return t;
    const head = chars.slice(0, PREVIEW_MAX).join("");
    const mark = Math.max(...SENTENCE_MARKS.map((m) => head.lastIndexOf(m)));
    if (mark >= PREVIEW_MIN_CUT) return head.slice(0, mark + 1);
    const space = head.lastIndexOf(" ");
    return `${space > PREVIEW_MIN_CUT ? head.slice(0, space) : head}…`;
}

/** The preview's source: the script, or on the Voice stage the first three scenes' narration. */
export function previewSource(p: Pick<Project, "script" | "scenes">, onStage: boolean): string {
    return onStage
        ? p.scenes
              .slice(0, 3)
              .map((s) => s.narration)
              .join(" ")
        : p.script;
}

/** What makes a preview: a changed key means a new take is needed. */
export function previewKey(v: VoiceSettings, sample: string): string {
    return JSON.stringify([v, sample]);
}

// ---- transcription --------------------------------------------------------------------

export function transcriptionRows(keys: Set<string> | undefined): { id: string; label: string }[] {
    return TRANSCRIPTION_SERVICES.map((s) => ({
        id: s.id,
        label: hasKey(s, keys) ? s.label : `${s.label} (no API key)`,
    }));
}

/** The warning for a chosen transcription service that has no key; none while the keys are unknown. */
export function transcriptionKeyWarning(id: string, keys: ReadonlySet<string> | undefined): string | undefined {
    const s = TRANSCRIPTION_SERVICES.find((x) => x.id === id);
    if (!s || hasKey(s, keys)) return undefined;
    return `No API key for ${s.label}. Add it in Settings, or captions will not be timed.`;
}

export function transcriptionNote(id: string, keys: Set<string> | undefined): string {
    const s = TRANSCRIPTION_SERVICES.find((x) => x.id === id);
    if (!s) return "";
    return transcriptionKeyWarning(id, keys) ?? s.description ?? "";
}

/**
 * A failure said after what failed: "{what} — {error}", or "{what}: {error}" when the error already holds a dash
 * ("Groq has no key yet — add it in Settings …"), so that the sentence keeps one dash.
 */
export function failedWith(what: string, error: string): string {
    return `${what}${error.includes(" — ") ? ":" : " —"} ${error}`;
}

export function transcriptionLabel(id: string): string {
    return TRANSCRIPTION_SERVICES.find((x) => x.id === id)?.label ?? id;
}

export function spokenLanguageNote(transcription: string): string {
    return transcription.startsWith("deepgram")
        ? "Deepgram detects the language. Name it if it guesses wrong."
        : "Whisper guesses from the opening seconds. Name the language if it guesses wrong.";
}

/** The spoken language kept for a service: one it does not support is cleared. */
export function languageFor(code: string | undefined, supported: readonly { code: string }[]): string | undefined {
    return code && supported.some((l) => l.code === code) ? code : undefined;
}

// ---- music ---------------------------------------------------------------------------

export const MUSIC_EXTENSIONS = ["mp3", "wav", "m4a", "aac", "ogg", "flac"];

/** A chosen music file's name: its file name, else "Custom track". */
export function musicFileName(path: string): string {
    return path.split(/[\\/]/u).at(-1) || "Custom track";
}

// ---- ZeriTTS voice clone --------------------------------------------------------------

export interface ZeriStatus {
    reachable?: boolean;
    modelLoaded?: boolean;
    model?: string | null;
    downloadedModels?: string[];
    error?: string | null;
}

export type ZeriPanel =
    | { kind: "unreachable" }
    | { kind: "error"; error: string }
    | { kind: "download"; title: string }
    | { kind: "load"; title: string }
    | { kind: "ready"; title: string };

/** What the voice-clone status panel shows for a language (a model id) and the labels of the models. */
export function zeriPanel(s: ZeriStatus, language: string, labelOf: (id: string) => string): ZeriPanel {
    if (!s.reachable) return { kind: "unreachable" };
    if (s.error) return { kind: "error", error: s.error };
    const name = labelOf(language);
    if (!(s.downloadedModels ?? []).includes(language)) return { kind: "download", title: `${name} is not downloaded` };
    if (!s.modelLoaded || !s.model) return { kind: "load", title: "Voice Clone Pro is not loaded" };
    if (s.model !== language) return { kind: "load", title: `${labelOf(s.model)} is loaded, not ${name}` };
    return { kind: "ready", title: `Voice Clone Pro ready · ${name}` };
}

// ---- Voice stage ---------------------------------------------------------------------

export interface StageCounts {
    scenes: number;
    voiced: number;
    captioned: number;
    audioMs: number;
}

export function stageCounts(p: Pick<Project, "scenes">): StageCounts {
    let voiced = 0;
    let captioned = 0;
    let audioMs = 0;
    for (const s of p.scenes) {
        if (!s.audio) continue;
        voiced++;
        audioMs += s.audio.durationMs;
        if (s.words && s.words.length > 0) captioned++;
    }
    return { scenes: p.scenes.length, voiced, captioned, audioMs };
}

/** A take's length in seconds with one decimal. */
export function takeLength(ms: number): string {
    return `${(Math.max(0, ms) / 1000).toFixed(1)}s`;
}

/** The index of the word being spoken at a time (ms into the take), or -1. */
export function wordAt(words: readonly { startMs: number; endMs: number }[], ms: number): number {
    return words.findIndex((w) => ms >= w.startMs && ms < w.endMs);
}

// What the SceneSync home and the New sync wizard show: the syncs with their status and totals, the wizard's
// steps, when "Next" is ready, and the lines of the guided pictures and the transcription.

import { LIMITS } from "../../project/limits";
import { formatLength, type ProjectSummary } from "../../project/summary";
import { numberOf } from "../../script/sync/pictureOrder";
import type { SyncDraft, SyncMode } from "../../script/sync/syncDraft";
import { plural } from "../../script/sync/syncTime";
import { beatSyncCuts, draftChecks, timingValid } from "../../script/sync/syncTiming";
import type { TimingFormat } from "../../script/sync/timingFile";
import type { SyncWizardState, Transcription, WizardStep } from "../../wiring/syncWizard";

export type SyncFilter = "all" | "waiting" | "exported";
export type SyncStatus = "Exported" | "Waiting for pictures" | "Ready to edit";

export interface SyncCard {
    id: string;
    status: SyncStatus;
    title: string;
    count: string;
    length: string;
    placed: number;
    needed: number;
    dateLine: string;
}

const needed = (s: ProjectSummary) => s.shotCount || s.sceneCount;
const missing = (s: ProjectSummary) => Math.max(0, needed(s) - s.visualCount);

export function syncStatus(s: ProjectSummary): SyncStatus {
    if (s.renderedAt) return "Exported";
    return missing(s) > 0 ? "Waiting for pictures" : "Ready to edit";
}

const day = (ms: number) =>
    new Date(ms).toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" });

/** The syncs of the library, newest first, through a filter. */
export function syncCards(summaries: readonly ProjectSummary[], filter: SyncFilter): SyncCard[] {
    return summaries
        .filter((s) => s.origin === "scenesync")
        .filter((s) => (filter === "waiting" ? missing(s) > 0 : filter === "exported" ? !!s.renderedAt : true))
        .map((s) => {
            const status = syncStatus(s);
            return {
                id: s.id,
                status,
                title: s.title.trim() || "Untitled sync",
                count: status === "Waiting for pictures" ? plural(s.sceneCount, "scene") : plural(needed(s), "picture"),
                length: formatLength(s.narrationMs),
                placed: Math.min(s.visualCount, needed(s)),
                needed: needed(s),
                dateLine: s.renderedAt ? `Exported ${day(s.renderedAt)}` : `Edited ${day(s.updatedAt)}`,
            };
        });
}

export function syncTotals(summaries: readonly ProjectSummary[]) {
    const syncs = summaries.filter((s) => s.origin === "scenesync");
    return {
        syncs: syncs.length,
        exported: syncs.filter((s) => s.renderedAt).length,
        runtime: formatLength(syncs.reduce((a, s) => a + s.narrationMs, 0)),
    };
}

export const MODE_CARDS: { mode: SyncMode; title: string; text: string; best: string }[] = [
    {
        mode: "auto",
        title: "Auto Split",
        text: "Number your pictures in order. SceneSync spreads them across the audio and changes picture where the speaker pauses.",
        best: "Best for slideshows and quick videos",
    },
    {
        mode: "exact",
        title: "Exact Match",
        text: "Say exactly when each picture starts: in its file name, a cue sheet, Audacity labels or subtitles.",
        best: "Best when you already know the times",
    },
    {
        mode: "guided",
        title: "Transcribe & Guide",
        text: "SceneSync transcribes the audio, splits it into scenes and gives you a sheet to make one picture for each.",
        best: "Best when you have only the audio so far",
    },
    {
        mode: "beat",
        title: "Beat Sync",
        text: "Bring a music track and your pictures. Every picture change lands on the beat — every beat, every bar, or faster where the music gets loud.",
        best: "Best for music videos and montages",
    },
];

export const STEP_LABELS: Record<WizardStep, string> = {
    mode: "Mode",
    audio: "Audio",
    scenes: "Scenes",
    pictures: "Pictures",
    timing: "Timing",
};

export function wizardSteps(mode: SyncMode): WizardStep[] {
    return mode === "guided"
        ? ["mode", "audio", "scenes", "pictures", "timing"]
        : ["mode", "audio", "pictures", "timing"];
}

/** Whether the step's "Next" (on Timing, "Create video") is enabled. */
export function stepReady(step: WizardStep, d: SyncDraft, format?: TimingFormat): boolean {
    switch (step) {
        case "mode":
            return true;
        case "audio":
            if (!d.audio) return false;
            if (d.mode === "guided") return d.words.length > 0;
            if (d.mode === "beat") return !!d.beatGrid;
            return true;
        case "scenes":
            return d.guide.length > 0;
        case "pictures": {
            const n = d.items.length;
            if (d.mode === "beat") return n > 0 && !!d.beatGrid && !beatSyncCuts(d).tooMany;
            if (d.mode === "guided") return n === d.guide.length;
            if (n === 0 || n * 300 > (d.audio?.durationMs ?? 0)) return false;
            return d.mode !== "exact" || !draftChecks(d, format).hasError;
        }
        case "timing":
            return timingValid(d, format);
    }
}

/** Which guided scenes have their picture, as the Pictures step says it. */
export function guidedPicturesLine(d: SyncDraft): string {
    const n = d.guide.length;
    const p = d.items.length;
    if (p === n) return `Every one of the ${n} scenes has its picture.`;
    if (p > n) return `There are ${p} pictures for ${n} scenes. Remove ${p - n}, or go back and add scenes.`;
    const have = new Set(d.items.map((it, i) => numberOf(it.label) ?? i + 1));
    const still = Array.from({ length: n }, (_, i) => i + 1).filter((k) => !have.has(k));
    const list = still.slice(0, 12).join(", ") + (still.length > 12 ? "…" : "");
    return `${p} of ${n} scenes have a picture. Still needed: scenes ${list}. Add them now, or create the video and add them later from the SceneSync home.`;
}

/** What the Audio step says of the transcription. */
export function transcriptionLine(t: Transcription, mode: SyncMode, words: number): string | undefined {
    switch (t.state) {
        case "nokey":
            return mode === "guided"
                ? "Transcribe & Guide needs a free Groq key (or an OpenAI key) to transcribe the audio and cut it into scenes."
                : "Captions need a free Groq key (or an OpenAI key) to transcribe the audio. Without one the video is made without captions.";
        case "running":
            return "Transcribing for captions… You can carry on, it finishes in the background.";
        case "done":
            return `Transcribed ${words} words. Captions are ready.`;
        case "failed":
            return "Transcription failed, so there are no captions yet.";
        default:
            return undefined;
    }
}

/** The note beside the Captions switch. */
export function captionsNote(s: Pick<SyncWizardState, "draft" | "transcription">, subtitleWords: number): string {
    if (s.draft.words.length > 0) return `${s.draft.words.length} words transcribed`;
    if (s.transcription.state === "running") return "Transcribing…";
    if (subtitleWords > 0) return `From the subtitles · ${subtitleWords} words`;
    return "No transcript — see the Audio step";
}

/** The analysis line of Beat Sync. */
export function beatLine(d: SyncDraft): string | undefined {
    if (!d.beatGrid || !d.beat) return undefined;
    const bars = Math.max(0, Math.floor((d.beatGrid.beats.length - d.beatGrid.downbeat) / 4));
    return `${d.beatGrid.bpm} BPM · ${d.beatGrid.beats.length} beats · ${bars} bars`;
}

export function beatVerdict(d: SyncDraft): string | undefined {
    if (!d.beat) return undefined;
    return d.beat.confidence >= 0.35
        ? "A steady beat — cuts will land on it."
        : "No clear steady beat. You can tap the tempo on the Timing step, or use Auto Split instead.";
}

/** The fastest tempo a beat is followed at: its beats no closer than the music's beats are ever found. */
const FASTEST_BPM = 60_000 / LIMITS.musicBeatGapMs;

/**
 * The tempo after "÷2" or "×2", to a tenth; undefined when there is no tempo to step or the step would be faster
 * than a beat is followed at (each step doubles the beats the cuts are laid on).
 */
export function steppedBpm(bpm: number, factor: 0.5 | 2): number | undefined {
    const next = Math.round(bpm * factor * 10) / 10;
    return next > 0 && next <= FASTEST_BPM ? next : undefined;
}

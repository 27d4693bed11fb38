// The host's voice as the mouth needs it: loudness, brightness and the network's mouth shapes per
// frame, read from the scene's narration by the native side; or, when that cannot be read or is
// silent, made up from the word timings.
import type { WordTiming } from "../../project/document";
import type { HostVoiceData } from "./mouthTrack";

export const VOICE_SILENT = "The host's voice read as silence; its mouth follows the words instead.";
export const VOICE_UNREAD = "The host's voice could not be read; its mouth follows the words instead.";

/** The native voice reader: a span of a recording read at a frame rate. */
export type AvatarVoice = (path: string, sourceInMs: number, durationMs: number, fps: number) => Promise<unknown>;

export interface VoiceDeps {
    avatarVoice?: AvatarVoice;
    warn?: (message: string) => void;
}

export interface VoiceInputs {
    durMs: number;
    fps: number;
    audio?: { path: string; sourceInMs: number; durationMs: number };
    words: readonly WordTiming[];
}

/** Frames of a host clip: one per frame time from 0 to the end, both included. */
export const voiceFrames = (durMs: number, fps: number): number => Math.ceil((durMs / 1000) * fps) + 1;

const VOWELS = /[aeiouy]+/g;

/** Each word's vowel runs, each taking an equal share of the word's time and rising and falling once. */
export function voiceFromWords(words: readonly WordTiming[], frames: number, fps: number): HostVoiceData {
    const rms = new Float32Array(frames);
    const bright = new Float32Array(frames);
    for (const word of words) {
        const plain = word.word.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
        const runs = plain.match(VOWELS) ?? [""];
        const share = (word.endMs - word.startMs) / runs.length;
        if (!(share > 0)) continue;
        const first = Math.max(0, Math.ceil((word.startMs / 1000) * fps));
        for (let i = first; i < frames; i++) {
            const t = (i * 1000) / fps;
            if (t >= word.endMs) break;
            const k = Math.min(runs.length - 1, Math.floor((t - word.startMs) / share));
            const progress = (t - word.startMs - k * share) / share;
            const vowel = runs[k]![0];
            rms[i] = 0.02 + 0.12 * Math.sin(Math.PI * progress);
            bright[i] = vowel === "i" || vowel === "e" ? 0.75 : vowel === "o" || vowel === "u" ? 0.15 : 0.45;
        }
    }
    return { rms, bright };
}

/** Numbers cut or padded with zeros to the frame count; anything but a list of numbers is refused. */
function series(value: unknown, frames: number): Float32Array {
    if (!Array.isArray(value) || value.some((v) => typeof v !== "number" || !Number.isFinite(v)))
        throw new Error("the voice answer is not a list of numbers");
    const out = new Float32Array(frames);
    out.set((value as number[]).slice(0, frames));
    return out;
}

function readVoice(answer: unknown, frames: number): HostVoiceData {
    const a = (answer ?? {}) as { rms?: unknown; bright?: unknown; visemes?: unknown };
    const voice: HostVoiceData = { rms: series(a.rms, frames), bright: series(a.bright, frames) };
    if (typeof a.visemes === "string") voice.visemes = a.visemes;
    return voice;
}

/** The voice of a scene's host: read from its narration where the native side can, else from its words. */
export async function hostVoice(inputs: VoiceInputs, deps: VoiceDeps): Promise<HostVoiceData> {
    const frames = voiceFrames(inputs.durMs, inputs.fps);
    const fromWords = () => voiceFromWords(inputs.words, frames, inputs.fps);
    const { audio } = inputs;
    if (!audio || !deps.avatarVoice) return fromWords();
    let voice: HostVoiceData;
    try {
        const answer = await deps.avatarVoice(
            audio.path,
            Math.max(0, Math.round(audio.sourceInMs)),
            Math.max(0, Math.round(Math.min(inputs.durMs, audio.durationMs))),
            inputs.fps,
        );
        voice = readVoice(answer, frames);
    } catch {
        deps.warn?.(VOICE_UNREAD);
        return fromWords();
    }
    if (inputs.words.length > 0 && voice.rms.every((v) => v < 0.0001)) {
        deps.warn?.(VOICE_SILENT);
        return fromWords();
    }
    return voice;
}

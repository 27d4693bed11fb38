// The interface's entry points to the native commands, grouped by area. Each
// fixes its command's name and argument keys; screens and stores call these,
// never a command by name. The render and CapCut requests, answers and events
// are typed by the render code that builds and reads them (the bridge sits above
// it), so those calls take the caller's types.

import type { KeyStatusRow } from "./keyStatus";
import type { ServiceWait } from "./serviceSentences";
import { createInvoke } from "./invoke";
import { currentView, logError, logLine } from "./log";
import { assetUrl, callNative, callNativeBytes, callNativeRaw, inWindow, listen, mediaUrl } from "./native";

export { assetUrl, inWindow, listen, logError, logLine, mediaUrl };
export { serviceWaitLine, type ServiceWait } from "./serviceSentences";

/** The page-wide event sent after a service key was stored or removed. */
export const KEYS_CHANGED = "keychain-changed";

const watched = {
    logLine,
    logError,
    view: currentView,
    now: () => Date.now(),
    setTimer: (fn: () => void, ms: number) => setTimeout(fn, ms),
    clearTimer: (h: unknown) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

export const invoke = createInvoke({ call: (name, args) => callNative(name, args), ...watched });

/** The same calls answered as the bytes of their JSON text, unread. */
const invokeRaw = createInvoke({ call: (name, args) => callNativeRaw(name, args), ...watched });

type Args = Record<string, unknown>;
const req =
    <T = unknown>(name: string) =>
    (r: unknown): Promise<T> =>
        invoke<T>(name, { req: r });
const nonNegativeRound = (n: number) => Math.max(0, Math.round(n));

function keysChanged(): void {
    if (typeof window !== "undefined") window.dispatchEvent(new Event(KEYS_CHANGED));
}

export interface AppInfo {
    name: string;
    version: string;
    platform: string;
}

export const appInfo = () => invoke<AppInfo>("app_info");

export const keychain = {
    set: async (key: string, value: string) => {
        const r = await invoke<null>("keychain_set", { key, value });
        keysChanged();
        return r;
    },
    has: (key: string) => invoke<boolean>("keychain_has", { key }),
    get: (key: string) => invoke<string | null>("keychain_get", { key }),
    delete: async (key: string) => {
        const r = await invoke<null>("keychain_delete", { key });
        keysChanged();
        return r;
    },
    status: (keys: string[]) => invoke<KeyStatusRow[]>("keychain_status", { keys }),
};

export const llm = {
    generateVisuals: req("llm_generate_visuals"),
    directScenes: req("llm_direct_scenes"),
    storyBible: req("llm_story_bible"),
    reviseShots: req("llm_revise_shots"),
    keyPlan: (provider: string, model: string | null, probeNow: boolean) =>
        invoke("llm_key_plan", { provider, model, probeNow }),
    directorPlan: (query: unknown) => invoke("llm_director_plan", { query }),
    writeHook: req("llm_write_hook"),
    writeHeading: req("llm_write_heading"),
    briefWhiteboard: req("llm_whiteboard_brief"),
    planWhiteboard: req("llm_whiteboard_plan"),
    screenText: req("llm_screen_text"),
    listOllamaModels: () => invoke("ollama_list_models"),
};

export const script = { read: (path: string) => invoke<string>("script_read", { path }) };

export const projects = {
    save: (id: string, project: unknown, summary: unknown) => invoke("project_save", { id, project, summary }),
    /** The stored document's bytes, opened in a worker (store/openStored). */
    loadBytes: (id: string) => invokeRaw<ArrayBuffer>("project_load", { id }),
    delete: (id: string) => invoke("project_delete", { id }),
    dirPath: (id: string) => invoke<string>("project_dir_path", { id }),
    list: () => invoke("project_list"),
    renderPath: (id: string, name: string) => invoke<string>("project_render_path", { id, name }),
};

export const tts = {
    synthesize: req("tts_synthesize"),
    listVoices: () => invoke("tts_list_voices"),
    providerVoices: (provider: string, refresh = false, model?: string) =>
        invoke("tts_provider_voices", { provider, refresh, model }),
    providerModels: (provider: string) => invoke("tts_provider_models", { provider }),
    providerSettings: (provider: string) => invoke("tts_provider_settings", { provider }),
};

export const zeriClone = {
    status: () => invoke("zeri_clone_status"),
    load: (model: string) => invoke("zeri_clone_load", { model }),
    downloadPresets: (model: string) => invoke("zeri_clone_download_presets", { model }),
    download: (model: string, allVoices = true) => invoke("zeri_clone_download", { model, allVoices }),
    save: (name: string, sample: { audioPath?: string; storeVoice?: unknown }, model: string) =>
        invoke("zeri_clone_save", { name, ...sample, model }),
    delete: (voiceId: string, model: string) => invoke("zeri_clone_delete", { voiceId, model }),
};

export const ai33Clone = {
    create: (name: string, audioPath: string) => invoke("ai33_clone_create", { name, audioPath }),
    delete: (voiceId: string) => invoke("ai33_clone_delete", { voiceId }),
};

export const whisper = { align: req("whisper_align"), transcribe: req("whisper_transcribe") };

/**
 * The loudness of a sound file per hop of `hop` samples, mixed to mono at `rate`, as the native side reads it for the
 * beat analysis: the log energy after a 150 Hz low-pass, the log energy of the first difference, and the RMS.
 */
export interface SoundEnvelope {
    rate: number;
    hop: number;
    /** Mono samples read (the last partial hop included). */
    samples: number;
    low: Float32Array;
    diff: Float32Array;
    rms: Float32Array;
}

/** The peaks of a sound file's first channel in equal buckets (not scaled), and the sound's length. */
export interface SoundWaveform {
    peaks: number[];
    durationMs: number;
}

/** Single-precision numbers sent as their little-endian bytes in Base64. */
export function floatsOf(base64: string): Float32Array {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const view = new DataView(bytes.buffer);
    const out = new Float32Array(bytes.length >> 2);
    for (let i = 0; i < out.length; i++) out[i] = view.getFloat32(4 * i, true);
    return out;
}

export const audio = {
    import: (projectId: string, srcPath: string) => invoke("audio_import", { projectId, srcPath }),
    probe: (path: string) => invoke("audio_probe", { path }),
    slice: req("audio_slice"),
    silences: (path: string, minMs: number) => invoke("audio_silences", { path, minMs }),
    /** The envelope of the file's first `maxMs` (else of all of it, up to six hours); `jobTag` cancels it. */
    envelope: async (path: string, options: { maxMs?: number; jobTag?: string } = {}): Promise<SoundEnvelope> => {
        const maxMs = options.maxMs === undefined ? undefined : nonNegativeRound(options.maxMs);
        const a = await invoke<{ rate: number; hop: number; samples: number; low: string; diff: string; rms: string }>(
            "audio_envelope",
            { path, maxMs, jobTag: options.jobTag },
        );
        const envelope = { ...a, low: floatsOf(a.low), diff: floatsOf(a.diff), rms: floatsOf(a.rms) };
        const hops = envelope.rms.length;
        if (envelope.low.length !== hops || envelope.diff.length !== hops || hops * a.hop > a.samples)
            throw new Error("the sound's envelope does not add up");
        return envelope;
    },
    waveform: (path: string, buckets: number) => invoke<SoundWaveform>("audio_waveform", { path, buckets }),
};

export const sync = {
    folderMedia: (dir: string) => invoke("sync_folder_media", { dir }),
    readCues: (path: string) => invoke("sync_read_cues", { path }),
    writeSheet: (dir: string, folder: string, files: unknown) => invoke("sync_write_sheet", { dir, folder, files }),
};

export interface StockSearch {
    provider: string;
    [key: string]: unknown;
}

/** The stock search request as sent: without `provider`, with the list of sources to ask. */
export function stockSearchRequest(search: StockSearch): Args {
    const { provider, ...rest } = search;
    return { ...rest, sources: provider === "auto" ? [] : [provider] };
}

export const visuals = {
    listModels: (provider: string) => invoke("image_list_models", { provider }),
    generateImage: req("image_generate"),
    previewImagePrompt: req("image_prompt_preview"),
    findThings: (items: unknown, prefer: unknown, model: unknown) =>
        invoke("vision_find_things", { req: { items, prefer, model } }),
    checkImageServer: () => invoke("lumarro_image_check"),
    thumb: (path: string) => invoke("visual_thumb", { path }),
    videoFrame: (path: string, atMs: number) => invoke("video_frame", { path, atMs: nonNegativeRound(atMs) }),
    stockSources: (kind: string) => invoke("stock_sources", { kind }),
    searchStock: (search: StockSearch) => invoke("stock_search", { req: stockSearchRequest(search) }),
    pickStock: req("stock_pick"),
    cancel: (tag: string) => invoke("visuals_cancel", { tag }),
    importVisual: (projectId: string, sceneId: string, srcPath: string) =>
        invoke("visual_import", { projectId, sceneId, srcPath }),
    importReference: (projectId: string, srcPath: string, name: string) =>
        invoke("reference_import", { projectId, srcPath, name }),
    removeReference: (projectId: string, path: string) => invoke("reference_remove", { projectId, path }),
};

export const graphics = {
    // Raw-body calls go straight to the transport: no watch, no failure logging.
    // A frame is an encoded picture, or raw RGBA pixels when `stream` gives their size; with `stream`, the native
    // side encodes each frame into the clip as it arrives.
    frame: (
        job: string,
        index: number,
        bytes: ArrayBuffer | Uint8Array | Blob,
        stream?: { fps: number; alpha: boolean; width?: number; height?: number },
    ) =>
        callNativeBytes("graphic_frame", bytes, {
            "x-job": job,
            "x-index": String(index),
            ...(stream ? { "x-fps": String(stream.fps), "x-alpha": stream.alpha ? "1" : "0" } : {}),
            ...(stream?.width !== undefined && stream.height !== undefined
                ? { "x-size": `${stream.width}x${stream.height}` }
                : {}),
        }),
    sound: (projectId: string, media: string, wav: ArrayBuffer | Uint8Array | Blob, keep?: string) =>
        callNativeBytes("graphic_sound", wav, {
            "x-project": projectId,
            "x-media": media,
            ...(keep ? { "x-keep": encodeURIComponent(keep) } : {}),
        }),
    finish: (
        projectId: string,
        sceneId: string,
        job: string,
        fps: number,
        keep: string[] | undefined,
        alpha: boolean,
    ) =>
        invoke("graphic_finish", {
            projectId,
            sceneId,
            job,
            fps,
            keep: (keep ?? []).filter((k) => k !== ""),
            alpha: alpha === true,
        }),
    discard: (job: string) => invoke("graphic_discard", { job }),
};

export const avatar = {
    voice: (path: string, sourceInMs: number, durationMs: number, fps: number) =>
        invoke("avatar_voice", {
            path,
            sourceInMs: nonNegativeRound(sourceInMs),
            durationMs: nonNegativeRound(durationMs),
            fps,
        }),
    saveCharacterFile: (path: string, text: string) => invoke("character_file_save", { path, text }),
    readCharacterFile: (path: string) => invoke<string>("character_file_read", { path }),
};

export const media = { import: (projectId: string, srcPath: string) => invoke("media_import", { projectId, srcPath }) };

export const render = {
    video: (request: object) => invoke<string>("render_video", { req: request }),
    /** Answers the problems the native checks found (the render code's `RenderProblem`). */
    check: <Problem>(request: object) => invoke<Problem[]>("render_check", { req: request }),
    missingFiles: (paths: string[]) => invoke<string[]>("render_missing_files", { paths }),
    scratchMp4: () => invoke<string>("render_scratch_mp4"),
    cancel: () => invoke("render_cancel"),
    /** The number of subtitle cues written; 0 when there was nothing to write. */
    subtitles: (scenes: unknown, path: string) => invoke<number>("render_subtitles", { scenes, path }),
};

export interface CapCutStatus {
    draftDir: string | null;
    appVersion: string | null;
}
export const capcut = {
    status: () => invoke<CapCutStatus>("capcut_status"),
    export: <Answer>(r: object) => invoke<Answer>("capcut_export", { req: r }),
};

export const gpu = {
    status: (refresh = false) => invoke("gpu_status", { refresh }),
    setPreference: (preference: string) => invoke("gpu_set_preference", { preference }),
};

export const fonts = { list: () => invoke("list_fonts") };
export const music = {
    list: () => invoke("list_music"),
    allowFile: (path: string) => invoke("allow_music_file", { path }),
};
export const sfx = { dir: () => invoke<string | null>("sfx_library_dir") };
export const support = { info: () => invoke("support_info"), logDir: () => invoke<string>("support_log_dir") };

export const updates = {
    check: () => invoke("update_check"),
    download: (url: string, version: string) => invoke("update_download", { url, version }),
    install: (path: string) => invoke("update_install", { path }),
};

export interface VoiceoverProgress {
    phase: string;
    value: number;
    message: string;
}
export interface UpdateProgress {
    downloaded: number;
    total: number | null;
}

export const events = {
    renderProgress: <Progress>(fn: (p: Progress) => void) => listen("render://progress", fn),
    renderEncoder: <Notice>(fn: (p: Notice) => void) => listen("render://encoder", fn),
    voiceoverProgress: (fn: (p: VoiceoverProgress) => void) => listen("voiceover://progress", fn),
    updateProgress: (fn: (p: UpdateProgress) => void) => listen("update://progress", fn),
    /** A service client waiting before it tries a busy or unreachable service again. */
    serviceWaiting: (fn: (w: ServiceWait) => void) => listen("service://waiting", fn),
};

// The New sync wizard's draft and every step's work: importing the audio (pauses, transcript or beat), the
// pictures and a timing file, recomputing the cuts, the scene sheet, building the project and cancelling.
// The screens render this store and call its actions.

import { createStore } from "zustand/vanilla";
import { audio as audioApi, events, keychain, media, mediaUrl, projects, sync, visuals, whisper } from "../bridge/api";
import { keyStatusOf } from "../bridge/keyStatus";
import { dialogs, opener } from "../bridge/dialogs";
import { newProject, type WordTiming } from "../project/document";
import { newId } from "../project/ids";
import { tidyTranscript, type TimedWord } from "../script/align";
import { buildSyncProject } from "../script/sync/buildSync";
import { guidedScenes, guideSplitAt, guideWords, joinGuide, splitGuide } from "../script/sync/guidedScenes";
import { sortByNumber } from "../script/sync/pictureOrder";
import { sceneSheet, sheetId } from "../script/sync/sceneSheet";
import { newDraft, syncId, type SyncDraft, type SyncItem, type SyncMode } from "../script/sync/syncDraft";
import { computeCuts, dragCut } from "../script/sync/syncTiming";
import { folderTimingFile, type TimingFormat } from "../script/sync/timingFile";
import { randomCameraMove } from "../tables/camera";
import { proposedTranscription, TRANSCRIPTION_SERVICES } from "../tables/services";
import { analyseHops, trackBeats } from "../timeline/beat";
import { scaledPeaks, WAVEFORM_BUCKETS } from "../timeline/waveform";
import { systemClock } from "../store/clock";
import { appStore } from "../store/instance";

export const AUDIO_EXTENSIONS = ["mp3", "wav", "m4a", "aac", "ogg", "flac"];
export const PICTURE_EXTENSIONS = [
    "png",
    "jpg",
    "jpeg",
    "webp",
    "bmp",
    "gif",
    "mp4",
    "mov",
    "mkv",
    "webm",
    "avi",
    "m4v",
];
const WAVEFORM_LIMIT_MS = 20 * 60 * 1000;
const CLIP_PROBE_MS = 8000;

export type WizardStep = "mode" | "audio" | "scenes" | "pictures" | "timing";
export type Transcription =
    | { state: "idle" }
    | { state: "nokey" }
    | { state: "running" }
    | { state: "done" }
    | { state: "failed"; error: string };
export type BeatState = "idle" | "running" | "done" | "failed";

export interface SyncWizardState {
    draft: SyncDraft;
    step: WizardStep;
    /** The progress text of the work running ("Copying the audio…"), undefined when idle. */
    busy: string | undefined;
    error: string | undefined;
    transcription: Transcription;
    beatState: BeatState;
    /** Waveform peaks of the audio (0..1), when it is short enough to draw. */
    peaks: number[] | undefined;
    /** A cut was moved by hand since the cuts were last computed. */
    handMoved: boolean;
    timingFormat: TimingFormat | undefined;
    /** One sentence per file of the last import that was not used, saying why. */
    couldNotUse: string[];
    foundTimingFile: string | undefined;
    /** Audio or pictures were copied into the draft's folder. */
    copied: boolean;
    sheet: { path: string; id: string } | undefined;
}

const random = () => systemClock.random();

function initial(): SyncWizardState {
    return {
        draft: newDraft(newId("proj_", random, systemClock.now)),
        step: "mode",
        busy: undefined,
        error: undefined,
        transcription: { state: "idle" },
        beatState: "idle",
        peaks: undefined,
        handMoved: false,
        timingFormat: undefined,
        couldNotUse: [],
        foundTimingFile: undefined,
        copied: false,
        sheet: undefined,
    };
}

export const syncWizard = createStore<SyncWizardState>()(() => initial());

const get = () => syncWizard.getState();
const text = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Changes the draft; the cuts are computed again unless one was moved by hand (or `recut` forces it). */
function update(fields: Partial<SyncDraft>, recut: "keep" | "auto" | "force" = "auto"): void {
    const s = get();
    const draft: SyncDraft = { ...s.draft, ...fields };
    let handMoved = s.handMoved;
    if (recut === "force" || (recut === "auto" && !handMoved)) {
        draft.cuts = computeCuts(draft, s.timingFormat);
        handMoved = false;
    } else if (recut === "auto") {
        const fresh = computeCuts(draft, s.timingFormat);
        if (fresh.length !== draft.cuts.length) {
            draft.cuts = fresh;
            handMoved = false;
        }
    }
    syncWizard.setState({ draft, handMoved });
}

/** Starts a new draft (the reading of the last draft's audio stops). */
export function startSync(): void {
    stopReading();
    syncWizard.setState(initial(), true);
}

export function setStep(step: WizardStep): void {
    syncWizard.setState({ step, error: undefined });
}

export function setMode(mode: SyncMode): void {
    const d = get().draft;
    const fades = mode === "beat" ? false : d.mode === "beat" ? true : d.fades;
    update({ mode, fades }, "force");
    if (d.audio) {
        if (mode === "beat" && get().beatState === "idle") void analyse();
        if (mode !== "beat" && get().transcription.state === "idle") void transcribe();
    }
    if (mode === "guided") regroup();
}

export function setName(name: string): void {
    syncWizard.setState({ draft: { ...get().draft, name } });
}

/** A setting that changes the cuts: they are computed again. */
export function setSetting(fields: Partial<SyncDraft>): void {
    update(fields, "force");
}

/** A setting that leaves the cuts alone (shape, slow zoom, fades, captions). */
export function setLook(fields: Partial<SyncDraft>): void {
    syncWizard.setState({ draft: { ...get().draft, ...fields } });
}

export function setBeatSettings(fields: Partial<SyncDraft["beatSettings"]>): void {
    const d = get().draft;
    const beatSettings = { ...d.beatSettings, ...fields };
    const retrack = "bpm" in fields || "offsetMs" in fields;
    const beatGrid = retrack && d.beat ? trackBeats(d.beat, beatSettings.bpm, beatSettings.offsetMs) : d.beatGrid;
    update({ beatSettings, beatGrid }, "force");
}

export function resetCuts(): void {
    update({}, "force");
}

export function moveCut(index: number, ms: number): void {
    const d = get().draft;
    const beats = d.mode === "beat" ? d.beatGrid?.beats : undefined;
    syncWizard.setState({
        draft: { ...d, cuts: dragCut(d.cuts, index, ms, d.audio?.durationMs ?? 0, beats) },
        handMoved: true,
    });
}

async function run<T>(message: string, work: () => Promise<T>): Promise<T | undefined> {
    syncWizard.setState({ busy: message, error: undefined });
    try {
        return await work();
    } catch (e) {
        syncWizard.setState({ error: text(e) });
        return undefined;
    } finally {
        syncWizard.setState({ busy: undefined });
    }
}

/** "Choose audio" / "Replace": copies the audio in, finds its pauses, then its transcript or beat. */
export async function chooseAudio(): Promise<void> {
    const picked = await dialogs.open({
        title: "Choose the audio",
        filters: [{ name: "Audio", extensions: AUDIO_EXTENSIONS }],
    });
    const path = Array.isArray(picked) ? picked[0] : picked;
    if (!path) return;
    await run("Copying the audio and finding its pauses…", async () => {
        const id = get().draft.id;
        const imported = (await audioApi.import(id, path)) as { path: string; label: string; durationMs: number };
        syncWizard.setState({ copied: true });
        let silences: [number, number][] = [];
        try {
            const found = (await audioApi.silences(imported.path, 200)) as [number, number][];
            if (Array.isArray(found)) silences = found;
        } catch {
            // No pauses found: the cuts are spread evenly.
        }
        const d = get().draft;
        syncWizard.setState({
            transcription: { state: "idle" },
            beatState: "idle",
            peaks: undefined,
            sheet: undefined,
        });
        update({
            audio: { path: imported.path, label: imported.label, durationMs: imported.durationMs },
            silences,
            transcript: "",
            words: [],
            guide: [],
            beat: undefined,
            beatGrid: undefined,
            name: d.name.trim() ? d.name : imported.label.replace(/\.[^.]+$/, ""),
        });
    });
    if (!get().draft.audio) return;
    stopReading();
    void decodeForScreen();
    if (get().draft.mode === "beat") void analyse();
    else void transcribe();
}

async function decodeForScreen(): Promise<void> {
    const a = get().draft.audio;
    if (!a || a.durationMs > WAVEFORM_LIMIT_MS) return;
    try {
        const wave = await audioApi.waveform(a.path, WAVEFORM_BUCKETS);
        if (get().draft.audio?.path === a.path) syncWizard.setState({ peaks: scaledPeaks(wave.peaks) });
    } catch {
        // The strip is drawn without a waveform.
    }
}

/** The job tag of the audio's loudness being read for the beat, so that another audio or a new draft stops it. */
let reading: string | undefined;
let readings = 0;

function stopReading(): void {
    if (reading) void visuals.cancel(reading).catch(() => undefined);
    reading = undefined;
}

/**
 * The beat analysis of Beat Sync ("Try again" runs it anew): the native side reads the loudness of every hop of the
 * audio, however long, and the page analyses that (it never holds the audio's samples).
 */
export async function analyse(): Promise<void> {
    const a = get().draft.audio;
    if (!a) return;
    syncWizard.setState({ beatState: "running" });
    stopReading();
    const tag = `scenesync-beat-${++readings}`;
    reading = tag;
    const current = () => reading === tag && get().draft.audio?.path === a.path;
    try {
        const energies = await audioApi.envelope(a.path, { jobTag: tag });
        if (!current()) return;
        if (energies.samples === 0) throw new Error("no samples");
        const beat = analyseHops(energies);
        const s = get().draft.beatSettings;
        const beatGrid = trackBeats(beat, s.bpm, s.offsetMs);
        syncWizard.setState({ beatState: beatGrid.beats.length > 0 ? "done" : "failed" });
        update({ beat, beatGrid }, "force");
    } catch {
        if (current()) syncWizard.setState({ beatState: "failed" });
    } finally {
        if (reading === tag) reading = undefined;
    }
}

/** Transcribes the audio with the first service whose key is set (Groq, OpenAI, Deepgram Nova-3, Nova-2). */
export async function transcribe(): Promise<void> {
    const a = get().draft.audio;
    if (!a) return;
    let status: Record<string, boolean> = {};
    try {
        status = keyStatusOf(await keychain.status(TRANSCRIPTION_SERVICES.map((s) => s.key!))) ?? {};
    } catch {
        status = {};
    }
    const service = proposedTranscription((key) => status[key] === true);
    if (!service) {
        syncWizard.setState({ transcription: { state: "nokey" } });
        return;
    }
    syncWizard.setState({ transcription: { state: "running" } });
    try {
        const heard = (await whisper.transcribe({ provider: service, audioPath: a.path })) as {
            text?: string;
            words?: TimedWord[];
        };
        if (get().draft.audio?.path !== a.path) return;
        const words: WordTiming[] = Array.isArray(heard.words) ? heard.words : [];
        syncWizard.setState({ transcription: { state: "done" } });
        update({ transcript: tidyTranscript(heard.text ?? "", words), words });
        if (get().draft.mode === "guided") regroup();
    } catch (e) {
        if (get().draft.audio?.path === a.path)
            syncWizard.setState({ transcription: { state: "failed", error: text(e) } });
    }
}

/** The guided scenes made again from the transcript and the asked count. */
export function regroup(): void {
    const d = get().draft;
    if (!d.audio || d.words.length === 0) return;
    update({ guide: guidedScenes(d.transcript, d.words, d.audio.durationMs, d.sceneCount, random) }, "force");
}

export function setSceneCount(sceneCount: "auto" | number): void {
    syncWizard.setState({ draft: { ...get().draft, sceneCount } });
    regroup();
}

const timedWords = () => {
    const d = get().draft;
    return guideWords(d.transcript, d.words, d.audio?.durationMs ?? 0);
};

/** Which guided scenes can be split: those with a word gap far enough from both their ends. */
export function splittableScenes(): boolean[] {
    const words = timedWords();
    return get().draft.guide.map((scene) => guideSplitAt(words, scene) !== undefined);
}

export function splitScene(index: number): void {
    update({ guide: splitGuide(get().draft.guide, index, timedWords(), random) }, "force");
}

export function joinScene(index: number): void {
    update({ guide: joinGuide(get().draft.guide, index) }, "force");
}

/** A clip's length from its metadata in the page, undefined after 8 s or when it can't be read. */
function clipLength(path: string): Promise<number | undefined> {
    if (typeof document === "undefined") return Promise.resolve(undefined);
    return new Promise((resolve) => {
        const v = document.createElement("video");
        const done = (ms: number | undefined) => {
            clearTimeout(timer);
            v.removeAttribute("src");
            resolve(ms);
        };
        const timer = setTimeout(() => done(undefined), CLIP_PROBE_MS);
        v.preload = "metadata";
        v.onloadedmetadata = () => done(Number.isFinite(v.duration) ? Math.round(v.duration * 1000) : undefined);
        v.onerror = () => done(undefined);
        v.src = mediaUrl(path);
    });
}

/** A file's line among those not used: the import's sentence, led by the file's name when it does not say it. */
function notUsedLine(name: string, why: string): string {
    return why.includes(name) ? why : `${name}: ${why}`;
}

/** An entry of a folder's listing: a picture, clip or timing file, or one left out (`reason` says why). */
interface FolderEntry {
    path: string;
    name: string;
    kind: string;
    reason?: string;
}

async function importPictures(paths: { path: string; name: string }[], leftOut: string[] = []): Promise<void> {
    const id = get().draft.id;
    const added: SyncItem[] = [];
    const failed: string[] = [];
    let done = 0;
    for (const p of paths) {
        syncWizard.setState({ busy: `Copying pictures ${done}/${paths.length}…` });
        try {
            const got = (await media.import(id, p.path)) as { path: string; label: string; kind: string };
            syncWizard.setState({ copied: true });
            if (got.kind !== "image" && got.kind !== "video")
                failed.push(notUsedLine(p.name, `${p.name} is not a picture or a clip.`));
            else {
                const item: SyncItem = {
                    id: syncId("it_", random),
                    kind: got.kind,
                    path: got.path,
                    label: p.name,
                    kenBurns: randomCameraMove(random),
                };
                if (got.kind === "video") {
                    const ms = await clipLength(got.path);
                    if (ms !== undefined) item.sourceMs = ms;
                }
                added.push(item);
            }
        } catch (e) {
            failed.push(notUsedLine(p.name, text(e)));
        }
        done++;
    }
    const d = get().draft;
    const items = d.orderEdited ? [...d.items, ...added] : sortByNumber([...d.items, ...added]);
    syncWizard.setState({ couldNotUse: [...failed, ...leftOut] });
    update({ items });
}

const baseName = (path: string) => path.split(/[\\/]/).pop() ?? path;

/** "Add a folder": its pictures and clips, and its timing file for Exact Match. */
export async function addFolder(): Promise<void> {
    const picked = await dialogs.open({ title: "Choose the pictures folder", directory: true });
    const dir = Array.isArray(picked) ? picked[0] : picked;
    if (!dir) return;
    await run("Copying pictures…", async () => {
        const listed = (await sync.folderMedia(dir)) as FolderEntry[];
        const mediaFiles = listed.filter((f) => f.kind === "image" || f.kind === "video");
        const cues = listed.filter((f) => f.kind === "cues");
        const leftOut = listed
            .filter((f) => f.kind === "skipped")
            .map((f) => notUsedLine(f.name, f.reason ?? "it is not a file the import can take."));
        await importPictures(mediaFiles, leftOut);
        const file = get().draft.mode === "exact" ? folderTimingFile(cues) : undefined;
        if (file) {
            const found = cues.find((c) => c.name === file.name)!;
            await useTimingFile(found.path, found.name);
            syncWizard.setState({ foundTimingFile: found.name });
        }
    });
}

/** "Add files": pictures and clips picked one by one. */
export async function addFiles(): Promise<void> {
    const picked = await dialogs.open({
        title: "Add pictures",
        multiple: true,
        filters: [{ name: "Pictures and clips", extensions: PICTURE_EXTENSIONS }],
    });
    const paths = Array.isArray(picked) ? picked : picked ? [picked] : [];
    if (paths.length === 0) return;
    await run("Copying pictures…", () => importPictures(paths.map((path) => ({ path, name: baseName(path) }))));
}

async function useTimingFile(path: string, label: string): Promise<void> {
    const text = String(await sync.readCues(path));
    syncWizard.setState({ timingFormat: undefined });
    update({ cueFile: { label, text } }, "force");
}

/** "Add timing file" / "Replace timing file". */
export async function addTimingFile(): Promise<void> {
    const picked = await dialogs.open({
        title: "Add a timing file",
        filters: [{ name: "Timing files", extensions: ["txt", "csv", "tsv", "srt", "vtt"] }],
    });
    const path = Array.isArray(picked) ? picked[0] : picked;
    if (!path) return;
    await run("Reading the times…", () => useTimingFile(path, baseName(path)));
    syncWizard.setState({ foundTimingFile: undefined });
}

export function removeTimingFile(): void {
    syncWizard.setState({ timingFormat: undefined, foundTimingFile: undefined });
    update({ cueFile: undefined }, "force");
}

export function readTimingAs(format: TimingFormat): void {
    syncWizard.setState({ timingFormat: format });
    update({}, "force");
}

export function setItems(items: SyncItem[], byHand: boolean): void {
    update({ items, orderEdited: byHand ? true : get().draft.orderEdited });
}

export function sortItemsByNumber(): void {
    update({ items: sortByNumber(get().draft.items), orderEdited: false });
}

/** "Save scene sheet": the sheet's three files into a new folder the user picks, opened afterwards. */
export async function saveSheet(): Promise<void> {
    const picked = await dialogs.open({ title: "Where should the scene sheet go?", directory: true });
    const dir = Array.isArray(picked) ? picked[0] : picked;
    if (!dir) return;
    await run("Saving the scene sheet…", async () => {
        const d = get().draft;
        const sheet = sceneSheet(d.name, d.audio?.label ?? "", d.guide, d.aspectRatio);
        const path = String(await sync.writeSheet(dir, sheet.folder, sheet.files));
        syncWizard.setState({ sheet: { path, id: sheet.id } });
        await opener.revealItemInDir(path).catch(() => undefined);
    });
}

/** "Open": the folder of the saved scene sheet. */
export async function openSheet(): Promise<void> {
    const sheet = get().sheet;
    if (sheet) await opener.revealItemInDir(sheet.path).catch(() => undefined);
}

/** Whether the saved sheet still matches the scenes. */
export function sheetCurrent(): boolean {
    const s = get();
    return !!s.sheet && s.sheet.id === sheetId(s.draft.guide);
}

/** "Create video", or (waiting) "Create now, add pictures later". */
export async function createVideo(waiting = false): Promise<void> {
    const stop = events.voiceoverProgress((p) => {
        if (get().busy && p.message) syncWizard.setState({ busy: p.message });
    });
    try {
        const doc = await run(waiting ? "Saving your video for later…" : "Building your video…", () =>
            buildSyncProject(
                get().draft,
                {
                    slice: (req) =>
                        audioApi.slice(req) as Promise<{ sceneId: string; path: string; durationMs: number }[]>,
                    clock: systemClock,
                    base: () => newProject(systemClock),
                },
                waiting,
            ),
        );
        if (!doc) return;
        if (waiting) {
            await appStore.getState().saveBuiltSync(doc);
            appStore.getState().setView("scenesync");
        } else await appStore.getState().adoptBuiltProject(doc);
        startSync();
    } finally {
        stop();
    }
}

/** "Cancel": the draft's folder goes when something was copied into it; back to the SceneSync home. */
export async function cancelSync(): Promise<void> {
    const s = get();
    if (s.busy) return;
    if (s.copied) await projects.delete(s.draft.id).catch(() => undefined);
    startSync();
    appStore.getState().setView("scenesync");
}

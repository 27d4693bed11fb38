import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WordTiming } from "../project/document";
import { appStore } from "../store/instance";
import { closePage, fakePage, type FakePage } from "./page.fixture";
import * as w from "./syncWizard";
import { patiently } from "../patience.fixture";
import { hopEnergies } from "../timeline/beat.fixture";

/** The native side answers through a page of the window; a window operation is asked under its own path. */
let page: FakePage;
const op = (name: string) => `/__native/${name}`;

/** A promise settled from outside. */
function deferred<T>() {
    let resolve!: (v: T) => void;
    const promise = new Promise<T>((r) => (resolve = r));
    return { promise, resolve };
}

const said = (...list: [string, number, number][]): WordTiming[] =>
    list.map(([word, startMs, endMs]) => ({ word, startMs, endMs }));

/** The audio picked in the dialog is copied in as talk.mp3 of 10 s, with pauses at 3–3.4 s and 6–6.4 s. */
function audioFiles(keys: string[] = ["GROQ_API_KEY"]) {
    page.handle(op("dialog_open"), () => "/home/me/talk.mp3");
    page.handle("audio_import", (a) => ({
        path: `/lib/${String(a.projectId)}/audio/talk.mp3`,
        label: "talk.mp3",
        durationMs: 10_000,
    }));
    page.handle("audio_silences", () => [
        [3000, 3400],
        [6000, 6400],
    ]);
    page.handle("keychain_status", (a) => (a.keys as string[]).map((key) => ({ key, isSet: keys.includes(key) })));
}

const settle = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => closePage());

beforeEach(() => {
    page = fakePage();
    w.startSync();
    appStore.setState({ view: "scenesync-wizard" });
});

describe("the audio of a new sync", () => {
    it.each([
        [["GROQ_API_KEY", "OPENAI_API_KEY", "DEEPGRAM_API_KEY"], "groq"],
        [["OPENAI_API_KEY", "DEEPGRAM_API_KEY"], "openai"],
        [["DEEPGRAM_API_KEY"], "deepgram"],
    ])("with the keys %j is transcribed by %s, the first set in the order Groq, OpenAI, Deepgram", async (keys, id) => {
        audioFiles(keys);
        page.handle("whisper_transcribe", () => ({ text: "Hello there.", words: said(["Hello", 0, 400]) }));
        await w.chooseAudio();
        await vi.waitFor(() => expect(w.syncWizard.getState().transcription.state).toBe("done"), patiently);
        expect(page.args("whisper_transcribe")).toEqual([
            { req: { provider: id, audioPath: w.syncWizard.getState().draft.audio!.path } },
        ]);
        expect(w.syncWizard.getState().draft.words).toHaveLength(1);
    });

    it("says a key is needed when no transcription key is set, and transcribes nothing", async () => {
        audioFiles([]);
        await w.chooseAudio();
        await vi.waitFor(() => expect(w.syncWizard.getState().transcription.state).toBe("nokey"), patiently);
        expect(page.args("whisper_transcribe")).toEqual([]);
        expect(w.syncWizard.getState().draft).toMatchObject({
            name: "talk",
            silences: [
                [3000, 3400],
                [6000, 6400],
            ],
        });
    });

    it("drops the transcript of an audio file that was replaced while it was being heard", async () => {
        audioFiles();
        let n = 0;
        page.handle("audio_import", () => ({
            path: `/lib/take${++n}.mp3`,
            label: "talk.mp3",
            durationMs: 10_000,
        }));
        const first = deferred<unknown>();
        page.handle("whisper_transcribe", (a) =>
            (a.req as { audioPath: string }).audioPath === "/lib/take1.mp3"
                ? first.promise
                : { text: "The second take.", words: said(["The", 0, 200], ["second", 300, 600], ["take", 700, 900]) },
        );
        await w.chooseAudio();
        await vi.waitFor(() => expect(page.args("whisper_transcribe")).toHaveLength(1), patiently);
        await w.chooseAudio();
        await vi.waitFor(() => expect(w.syncWizard.getState().transcription.state).toBe("done"), patiently);
        first.resolve({ text: "The first one.", words: said(["The", 0, 200], ["first", 300, 600]) });
        await settle();
        const d = w.syncWizard.getState().draft;
        expect(d.audio?.path).toBe("/lib/take2.mp3");
        expect(d.transcript).toBe("The second take.");
        expect(d.words.map((x) => x.word)).toEqual(["The", "second", "take"]);
    });
});

describe("the audio's beat and waveform", () => {
    /** The envelope answer of 20 s of clicks at 120 bpm, as the native side sends it. */
    function clickEnvelope() {
        const rate = 22050;
        const mono = new Float32Array(20 * rate);
        for (let t = 0.25; t < 20; t += 0.5) {
            const at = Math.round(t * rate);
            for (let k = 0; k < 0.04 * rate; k++) mono[at + k] = 0.5 * Math.sin((2 * Math.PI * 900 * k) / rate);
        }
        const e = hopEnergies(mono, rate);
        const b64 = (f: Float32Array) =>
            btoa(String.fromCharCode(...new Uint8Array(f.buffer, f.byteOffset, f.byteLength)));
        return { rate, hop: 256, samples: e.samples, low: b64(e.low), diff: b64(e.diff), rms: b64(e.rms) };
    }

    it("finds the beat from the loudness the native side reads, and reads no sample in the page", async () => {
        audioFiles();
        page.handle("audio_envelope", () => clickEnvelope());
        page.handle("audio_waveform", () => ({ peaks: [0.25, 0.5, 0], durationMs: 10_000 }));
        w.setMode("beat");
        await w.chooseAudio();
        await vi.waitFor(() => expect(w.syncWizard.getState().beatState).toBe("done"), patiently);
        const path = w.syncWizard.getState().draft.audio!.path;
        expect(page.args("audio_envelope")).toEqual([{ path, jobTag: expect.stringMatching(/^scenesync-beat-/) }]);
        const grid = w.syncWizard.getState().draft.beatGrid!;
        expect(Math.abs(grid.bpm - 120)).toBeLessThanOrEqual(0.5);
        expect(grid.beats.length).toBeGreaterThan(30);
        // The waveform of a short audio is its peaks scaled to the largest.
        expect(page.args("audio_waveform")).toEqual([{ path, buckets: 600 }]);
        expect(w.syncWizard.getState().peaks).toEqual([0.5, 1, 0]);
        expect(page.calls.some((c) => c.name.startsWith("/__asset"))).toBe(false);
    });

    it("says the beat couldn't be read when the envelope does not add up", async () => {
        audioFiles();
        const e = clickEnvelope();
        page.handle("audio_envelope", () => ({ ...e, rms: e.rms.slice(0, 8) }));
        w.setMode("beat");
        await w.chooseAudio();
        await vi.waitFor(() => expect(w.syncWizard.getState().beatState).toBe("failed"), patiently);
        expect(w.syncWizard.getState().draft.beatGrid).toBeUndefined();
    });

    it("draws no waveform of audio longer than 20 minutes", async () => {
        audioFiles();
        page.handle("audio_import", () => ({ path: "/lib/long.mp3", label: "long.mp3", durationMs: 2 * 3600_000 }));
        page.handle("audio_waveform", () => ({ peaks: [1], durationMs: 1 }));
        await w.chooseAudio();
        await settle();
        expect(page.args("audio_waveform")).toEqual([]);
        expect(w.syncWizard.getState().peaks).toBeUndefined();
    });

    it("stops reading an audio that was replaced or a draft that was left, and drops what it found", async () => {
        audioFiles();
        let n = 0;
        page.handle("audio_import", () => ({ path: `/lib/take${++n}.mp3`, label: "talk.mp3", durationMs: 20_000 }));
        const first = deferred<unknown>();
        page.handle("audio_envelope", (a) => (a.path === "/lib/take1.mp3" ? first.promise : clickEnvelope()));
        w.setMode("beat");
        await w.chooseAudio();
        await vi.waitFor(() => expect(page.args("audio_envelope")).toHaveLength(1), patiently);
        const firstTag = page.args("audio_envelope")[0]!.jobTag;
        await w.chooseAudio();
        expect(page.args("visuals_cancel")).toEqual([{ tag: firstTag }]);
        await vi.waitFor(() => expect(w.syncWizard.getState().beatState).toBe("done"), patiently);
        const found = w.syncWizard.getState().draft.beatGrid;
        // The first reading ends cancelled: the second take's beat stays.
        first.resolve(Promise.reject(new Error("cancelled")));
        await settle();
        expect(w.syncWizard.getState()).toMatchObject({
            beatState: "done",
            draft: { audio: { path: "/lib/take2.mp3" } },
        });
        expect(w.syncWizard.getState().draft.beatGrid).toBe(found);

        // A reading still going when the draft is left is stopped too.
        const hanging = deferred<unknown>();
        page.handle("audio_envelope", () => hanging.promise);
        void w.analyse();
        await vi.waitFor(() => expect(page.args("audio_envelope")).toHaveLength(3), patiently);
        const lastTag = page.args("audio_envelope")[2]!.jobTag;
        expect(lastTag).not.toBe(firstTag);
        w.startSync();
        expect(page.args("visuals_cancel").at(-1)).toEqual({ tag: lastTag });
    });
});

describe("cuts moved by hand", () => {
    const item = (n: number) => ({
        id: `it_${n}`,
        kind: "image" as const,
        path: `/lib/0${n}.png`,
        label: `0${n}.png`,
        kenBurns: { enabled: false, startZoom: 1, endZoom: 1 },
    });

    it("stay until a setting recomputes them or the number of pictures changes", async () => {
        audioFiles([]);
        await w.chooseAudio();
        w.setItems([item(1), item(2), item(3)], false);
        // Three pictures over 10 s follow the two pauses.
        expect(w.syncWizard.getState().draft.cuts).toEqual([3200, 6200]);
        w.moveCut(0, 2500);
        expect(w.syncWizard.getState()).toMatchObject({ handMoved: true, draft: { cuts: [2500, 6200] } });
        // A late transcript or a renamed sync leaves the hand-moved cut where it is.
        w.setLook({ captions: false });
        w.setItems([item(2), item(1), item(3)], true);
        expect(w.syncWizard.getState().draft.cuts).toEqual([2500, 6200]);
        // A fourth picture needs another cut: the cuts are made again.
        w.setItems([item(1), item(2), item(3), item(4)], true);
        expect(w.syncWizard.getState()).toMatchObject({ handMoved: false });
        expect(w.syncWizard.getState().draft.cuts).toHaveLength(3);
        w.moveCut(1, 4000);
        w.setSetting({ pacing: 0 });
        expect(w.syncWizard.getState()).toMatchObject({ handMoved: false, draft: { cuts: [2500, 5000, 7500] } });
    });
});

describe("a folder of pictures", () => {
    it("says per file why a picture was not used, and names the entries the folder's listing left out", async () => {
        page.handle(op("dialog_open"), () => "/home/me/pictures");
        page.handle("sync_folder_media", () => [
            { path: "/home/me/pictures/01.png", name: "01.png", kind: "image" },
            { path: "/home/me/pictures/x_text.jpg", name: "x_text.jpg", kind: "image" },
            { path: "/home/me/pictures/02.png", name: "02.png", kind: "image" },
            {
                path: "/home/me/pictures/03.png",
                name: "03.png",
                kind: "skipped",
                reason: "03.png can't be used: it is a named pipe, not a file.",
            },
        ]);
        page.handle("media_import", (a) => {
            const name = String(a.srcPath).split("/").pop()!;
            if (name === "x_text.jpg")
                throw new Error("x_text.jpg can't be used: it is not a picture the app can read.");
            if (name === "02.png") throw new Error("failed to copy the file: No space left on device");
            return { path: `/lib/${String(a.projectId)}/media/${name}`, label: name, kind: "image" };
        });
        await w.addFolder();
        const s = w.syncWizard.getState();
        expect(s.draft.items.map((i) => i.label)).toEqual(["01.png"]);
        // The pipe is never handed to the import: opening it would wait for a writer.
        expect(page.args("media_import").map((a) => a.srcPath)).not.toContain("/home/me/pictures/03.png");
        expect(s.couldNotUse).toEqual([
            "x_text.jpg can't be used: it is not a picture the app can read.",
            "02.png: failed to copy the file: No space left on device",
            "03.png can't be used: it is a named pipe, not a file.",
        ]);
    });
});

describe("Cancel", () => {
    it("removes the draft's folder only once something was copied into it, and never while work runs", async () => {
        page.handle("project_delete", () => null);
        await w.cancelSync();
        expect(page.args("project_delete")).toEqual([]);
        expect(appStore.getState().view).toBe("scenesync");

        audioFiles([]);
        const copying = deferred<unknown>();
        page.handle("audio_import", () => copying.promise);
        const choosing = w.chooseAudio();
        await vi.waitFor(() => expect(w.syncWizard.getState().busy).toBeDefined(), patiently);
        const id = w.syncWizard.getState().draft.id;
        await w.cancelSync();
        expect(page.args("project_delete")).toEqual([]);
        copying.resolve({ path: `/lib/${id}/audio/talk.mp3`, label: "talk.mp3", durationMs: 10_000 });
        await choosing;
        await w.cancelSync();
        expect(page.args("project_delete")).toEqual([{ id }]);
        expect(w.syncWizard.getState().draft.id).not.toBe(id);
    });
});

describe("the guided scenes and their sheet", () => {
    it("offers Split only where a scene can be split, and opens the saved sheet's folder", async () => {
        const words = said(
            ["One", 0, 300],
            ["two", 400, 700],
            ["three.", 800, 1100],
            ["Four", 2500, 2900],
            ["five", 4000, 4400],
            ["six.", 6000, 6400],
        );
        w.syncWizard.setState({
            draft: {
                ...w.syncWizard.getState().draft,
                mode: "guided",
                name: "Rivers",
                audio: { path: "/lib/talk.mp3", label: "talk.mp3", durationMs: 8000 },
                transcript: "One two three. Four five six.",
                words,
                guide: [
                    { id: "gs_1", startMs: 0, endMs: 1500, text: "One two three." },
                    { id: "gs_2", startMs: 1500, endMs: 8000, text: "Four five six." },
                ],
            },
        });
        // A scene of 1.5 s has no word gap 1.5 s from both its ends; one of 6.5 s has.
        expect(w.splittableScenes()).toEqual([false, true]);

        page.handle(op("dialog_open"), () => "/home/me/sheets");
        page.handle("sync_write_sheet", () => "/home/me/sheets/Rivers scenes");
        await w.saveSheet();
        expect(page.args("sync_write_sheet")[0]).toMatchObject({ dir: "/home/me/sheets", folder: "Rivers scenes" });
        expect(w.sheetCurrent()).toBe(true);
        w.splitScene(1);
        expect(w.syncWizard.getState().draft.guide).toHaveLength(3);
        expect(w.sheetCurrent()).toBe(false);
        page.calls.length = 0;
        await w.openSheet();
        expect(page.args(op("reveal_item_in_dir"))).toEqual([{ path: "/home/me/sheets/Rivers scenes" }]);
    });
});

import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project } from "../../project/document";
import { createAppStore } from "../../store/appStore";
import {
    deepgramFamily,
    failedWith,
    languageFor,
    musicFileName,
    spokenLanguageNote,
    transcriptionNote,
    transcriptionRows,
    hiddenServicesNote,
    loadPlan,
    missingKeyNotice,
    modelAfterLoad,
    modelVoices,
    offeredSpeechServices,
    PREVIEW_FALLBACK,
    previewSample,
    storedKeys,
    switchService,
    textFiltered,
    voiceAfterFilter,
    voiceChoices,
    zeriPanel,
    type Voice,
} from "./voiceModel";
import { batchLabel, batchScenes, voiceScene, voiceScenes, type Take, type VoicingDeps } from "./voicing";
import { systemClock } from "../../store/clock";
import { presentFailure } from "../../bridge/serviceSentences";

const voice = (shortName: string, locale = "en-US", gender = "Female"): Voice => ({
    shortName,
    friendly: shortName,
    gender,
    locale,
});

describe("preview sample", () => {
    const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i % 10}rd`).join(" ");
    // The first sentence ends at 30 characters; the rest is one long sentence.
    const early = `${"a".repeat(29)}. ${words(50)}`.slice(0, 250);
    const late = `${"b".repeat(59)}. ${words(40)}`;
    it.each([
        ["", PREVIEW_FALLBACK],
        ["  \n\t ", PREVIEW_FALLBACK],
        ["Short and\n\nsweet.", "Short and sweet."],
        ["x".repeat(180), "x".repeat(180)],
    ])("%j reads as %j", (text, sample) => {
        expect(previewSample(text)).toBe(sample);
    });

    it("cuts a long text with an early sentence end at the last space after 40, with an ellipsis", () => {
        expect(early).toHaveLength(250);
        const s = previewSample(early);
        expect(s.endsWith("…")).toBe(true);
        const body = s.slice(0, -1);
        expect(early.startsWith(body + " ")).toBe(true);
        expect(body.length).toBeGreaterThan(40);
        expect(body.length).toBeLessThanOrEqual(180);
        expect(early.slice(body.length + 1, 180)).not.toContain(" ");
    });

    it("keeps a sentence mark at 40 or later and cuts there", () => {
        expect(previewSample(late)).toBe(`${"b".repeat(59)}.`);
        expect(previewSample(`${"c".repeat(40)}। ${words(40)}`)).toBe(`${"c".repeat(40)}।`);
    });

    it("cuts a text without spaces at 180", () => {
        expect(previewSample("z".repeat(300))).toBe(`${"z".repeat(180)}…`);
    });
});

describe("voice list filters", () => {
    const deepgram = [
        voice("aura-2-thalia-en"),
        voice("aura-2-celeste-es"),
        voice("aura-2-andromeda-en"),
        voice("aura-asteria-en"),
        voice("flux-aria-en"),
        voice("flux-lia-de"),
    ];
    it.each([
        ["aura-2-en", ["aura-2-thalia-en", "aura-2-andromeda-en"]],
        ["aura-1-en", ["aura-asteria-en"]],
        ["flux-de", ["flux-lia-de"]],
        ["aura-2-ja", []],
    ])("Deepgram model %s shows %j", (model, shown) => {
        expect(modelVoices("deepgram", model, deepgram).map((v) => v.shortName)).toEqual(shown);
    });

    it.each([
        ["aura-2-thalia-en", "aura-2-en"],
        ["flux-x-y-fr", "flux-fr"],
        ["aura-luna-en", "aura-1-en"],
    ])("Deepgram voice %s belongs to %s", (name, family) => {
        expect(deepgramFamily(name)).toBe(family);
    });

    const genai = [voice("rachel", "labs"), voice("wise", "max"), voice("adam", "labs")];
    it.each([
        ["labs:eleven_v3", ["rachel", "adam"]],
        ["max:speech-2.6-hd", ["wise"]],
        ["", ["rachel", "adam"]],
    ])("GenAI Pro model %j shows its engine's voices %j", (model, shown) => {
        expect(modelVoices("genaipro", model, genai).map((v) => v.shortName)).toEqual(shown);
    });

    it.each([
        ["a voice the model hides is cleared", "deepgram", "aura-2-en", deepgram, "flux-aria-en", ""],
        ["a voice the model shows stays", "deepgram", "aura-2-en", deepgram, "aura-2-thalia-en", "aura-2-thalia-en"],
        ["an engine's voice on the other engine is cleared", "genaipro", "max:x", genai, "rachel", ""],
        ["a vanished ZeriTTS preset is cleared", "musaclone", "english", [voice("preset:alba")], "preset:cosmo", ""],
        ["an offered preset stays", "musaclone", "english", [voice("preset:alba")], "preset:alba", "preset:alba"],
        ["a typed Voice Store clip stays", "musaclone", "english", [], "my clip", "my clip"],
    ])("%s", (_what, provider, model, voices, chosen, kept) => {
        expect(voiceAfterFilter(provider, model, voices, chosen)).toBe(kept);
    });

    it("filters above 40 voices by name, locale, gender or id and always keeps the chosen voice", () => {
        const many = Array.from({ length: 41 }, (_, i) => voice(`v${i}`, i % 2 ? "de-DE" : "en-GB", "Male"));
        many.push(voice("chosen", "fr-FR", "Female"));
        expect(textFiltered(many, "de-de", "chosen").map((v) => v.shortName)).toContain("chosen");
        expect(textFiltered(many, "de-de", "chosen")).toHaveLength(21);
        expect(textFiltered(many, "female", "")).toEqual([voice("chosen", "fr-FR", "Female")]);
        expect(textFiltered(many.slice(0, 40), "de-de", "")).toHaveLength(40);
    });

    it.each([
        [
            "a catalogue voice another language hides",
            "en-US-AndrewMultilingualNeural",
            [],
            "AndrewMultilingual - English (United States)",
        ],
        ["a listed voice the filter hides", "x1", [{ ...voice("x1"), friendly: "Xavier" }], "Xavier"],
        ["a preset of a service", "preset:alba", [], "Alba"],
    ])("the select names %s by its name, not its id", (_what, chosen, all, label) => {
        const shown = [voice("en-GB-SoniaNeural")];
        expect(voiceChoices(chosen, shown, [...all, ...shown])).toEqual([
            { value: chosen, label },
            { value: "en-GB-SoniaNeural", label: "en-GB-SoniaNeural · Female" },
        ]);
        expect(voiceChoices("en-GB-SoniaNeural", shown)).toHaveLength(1);
        expect(voiceChoices("", shown)).toHaveLength(1);
    });
});

describe("speech services and keys", () => {
    it("reads the key store's answer; an unreadable answer hides nothing", () => {
        const keys = storedKeys([
            { key: "DEEPGRAM_API_KEY", isSet: true },
            { key: "AI33_API_KEY", isSet: false },
        ]);
        expect([...keys!]).toEqual(["DEEPGRAM_API_KEY"]);
        expect(storedKeys({ oops: 1 })).toBeUndefined();
        expect(offeredSpeechServices("edge", undefined).hidden).toBe(0);
    });

    it("lists keyless services and those with a key; the current keyed one is marked; the rest are counted", () => {
        const { rows, hidden } = offeredSpeechServices("elevenlabs", new Set(["DEEPGRAM_API_KEY"]));
        expect(rows.map((r) => r.label)).toEqual([
            "Murmuro TTS",
            "ElevenLabs (no API key)",
            "Deepgram",
            "Zeri (local)",
            "Zeri Voice Clone",
        ]);
        expect(hidden).toBe(5);
        expect(hiddenServicesNote(hidden)).toBe("5 more providers appear once you add their API key in Settings.");
        expect(hiddenServicesNote(1)).toBe("1 more provider appears once you add its API key in Settings.");
        expect(hiddenServicesNote(0)).toBeUndefined();
    });

    it("switching from edge to a keyed service without key lists its models only, with the notice", () => {
        const keys = new Set<string>();
        const v = switchService(
            { ...newProject(systemClock).voice, model: "m", name: "en-US-AvaNeural" },
            "elevenlabs",
        );
        expect([v.provider, v.model, v.name]).toEqual(["elevenlabs", "", ""]);
        expect(loadPlan("edge", keys)).toBe("catalogue");
        expect(loadPlan("elevenlabs", keys)).toBe("models");
        expect(missingKeyNotice("elevenlabs", keys)).toBe(
            "No API key for ElevenLabs. Add it in Settings to load its voices, or pick another provider.",
        );
        expect(loadPlan("elevenlabs", new Set(["ELEVENLABS_API_KEY"]))).toBe("models+voices");
        expect(loadPlan("zeri", keys)).toBe("models+voices");
        const models = [{ id: "a", label: "A" }];
        expect([modelAfterLoad("", models), modelAfterLoad("gone", models), modelAfterLoad("x", [])]).toEqual([
            "a",
            "a",
            "x",
        ]);
    });
});

describe("voicing a scene", () => {
    function setup(over: Partial<VoicingDeps> = {}) {
        const store = createAppStore({ invoke: async () => null as never, inWindow: () => false });
        const p: Project = { ...newProject(systemClock), transcription: "deepgram" };
        const scene = newScene("The keeper climbed the stairs.", "", 0, systemClock);
        p.scenes = [
            { ...scene, audio: { path: "/old.wav", durationMs: 900 }, words: [{ word: "old", startMs: 0, endMs: 9 }] },
        ];
        store.setState({ project: p, view: "project" });
        const calls: string[] = [];
        let release: (words: { words: { word: string; startMs: number; endMs: number }[] }) => void = () => {};
        const deps: VoicingDeps = {
            store,
            inWindow: () => true,
            synthesize: async (req) => {
                calls.push(`tts ${String(req.sceneId)} ${String(req.text)}`);
                return { path: "/new.wav", durationMs: 2400 } satisfies Take;
            },
            align: (req) => {
                calls.push(`align ${req.provider} ${req.audioPath}`);
                return new Promise((resolve) => (release = resolve));
            },
            ...over,
        };
        const scene0 = () => store.getState().project!.scenes[0]!;
        return { store, deps, calls, scene0, release: (w: Parameters<typeof release>[0]) => release(w) };
    }

    it("Generate puts the take in, clears the words until the timing answers, then sets them", async () => {
        const t = setup();
        const done = voiceScene(t.deps, t.scene0().id);
        await new Promise((r) => setTimeout(r, 0));
        expect(t.scene0().audio).toEqual({ path: "/new.wav", durationMs: 2400 });
        expect(t.scene0().words).toBeUndefined();
        const words = [{ word: "The", startMs: 0, endMs: 300 }];
        t.release({ words });
        expect(await done).toBeUndefined();
        expect(t.scene0().words).toEqual(words);
        expect(t.calls).toEqual([`tts ${t.scene0().id} The keeper climbed the stairs.`, "align deepgram /new.wav"]);
    });

    it("a timing failure keeps the take and says which service failed", async () => {
        const t = setup({ align: async () => Promise.reject(new Error("401 Invalid credentials")) });
        const message = await voiceScene(t.deps, t.scene0().id);
        expect(message).toBe("Captions could not be timed with Deepgram Nova-3 — 401 Invalid credentials");
        expect(t.scene0().audio?.path).toBe("/new.wav");
        expect(t.scene0().words).toBeUndefined();
    });

    it("a timing failure that has a dash of its own is said in one sentence with one dash", async () => {
        const missing = presentFailure("DEEPGRAM_API_KEY is not set — add it in Settings");
        const t = setup({ align: async () => Promise.reject(new Error(missing)) });
        expect(await voiceScene(t.deps, t.scene0().id)).toBe(
            "Captions could not be timed with Deepgram Nova-3: Deepgram has no key yet — add it in Settings → API keys, under Text to Speech",
        );
    });

    it("a synthesis failure is shown and keeps the old take and words", async () => {
        const t = setup({ synthesize: async () => Promise.reject(new Error("elevenlabs: quota exceeded")) });
        expect(await voiceScene(t.deps, t.scene0().id)).toBe("elevenlabs: quota exceeded");
        expect(t.scene0().audio?.path).toBe("/old.wav");
        expect(t.scene0().words).toHaveLength(1);
    });

    it("writes nothing once another project is open, and refuses outside the desktop window", async () => {
        const t = setup();
        const id = t.scene0().id;
        const done = voiceScene(t.deps, id);
        await new Promise((r) => setTimeout(r, 0));
        t.store.setState({ project: { ...newProject(systemClock), scenes: [newScene("Other.", "", 0, systemClock)] } });
        t.release({ words: [{ word: "x", startMs: 0, endMs: 1 }] });
        expect(await done).toBeUndefined();
        expect(t.store.getState().project!.scenes[0]!.words).toBeUndefined();
        const outside = setup({ inWindow: () => false });
        expect(await voiceScene(outside.deps, outside.scene0().id)).toMatch(/desktop application/);
        expect(outside.calls).toEqual([]);
    });
});

describe("a failure said after what failed", () => {
    it.each([
        ["Voice preview failed", "401 Invalid credentials", "Voice preview failed — 401 Invalid credentials"],
        [
            "Voice preview failed",
            presentFailure("ELEVENLABS_API_KEY is not set — add it in Settings"),
            "Voice preview failed: ElevenLabs has no key yet — add it in Settings → API keys, under Text to Speech",
        ],
    ])("%s with %s", (what, error, sentence) => {
        expect(failedWith(what, error)).toBe(sentence);
    });
});

describe("voicing every scene at once", () => {
    const scenes = (...takes: (boolean | "empty")[]) =>
        takes.map((t, i) => ({
            ...newScene(t === "empty" ? "  " : `Line ${i + 1}.`, "", i, systemClock),
            id: `s${i + 1}`,
            ...(t === true ? { audio: { path: `/s${i + 1}.wav`, durationMs: 900 } } : {}),
        }));

    it.each([
        { takes: [false, false, false], running: false, label: "Generate 3 scenes", ids: ["s1", "s2", "s3"] },
        { takes: [true, false, true], running: false, label: "Generate 1 scene", ids: ["s2"] },
        { takes: [true, "empty", true], running: false, label: "Regenerate all", ids: ["s1", "s3"] },
        { takes: [true, true], running: true, label: "Voicing…", ids: ["s1", "s2"] },
    ] as const)("$label", ({ takes, running, label, ids }) => {
        const p = { scenes: scenes(...takes) };
        expect(batchLabel(p, running)).toBe(label);
        expect(batchScenes(p).ids).toEqual(ids);
    });

    it("voices the scenes in turn, reports each one, and stops when another project opens", async () => {
        const store = createAppStore({ invoke: async () => null as never, inWindow: () => false });
        store.setState({
            project: { ...newProject(systemClock), scenes: scenes(false, false, false) },
            view: "project",
        });
        const log: string[] = [];
        const deps: VoicingDeps = {
            store,
            inWindow: () => true,
            synthesize: async (req) => {
                if (req.sceneId === "s2") throw new Error("Murmuro TTS sent no audio.");
                if (req.sceneId === "s3") store.setState({ project: { ...newProject(systemClock), scenes: [] } });
                return { path: `/${String(req.sceneId)}.wav`, durationMs: 1000 };
            },
            align: async () => ({ words: [{ word: "Line", startMs: 0, endMs: 400 }] }),
        };
        const first = store.getState().project!;
        await voiceScenes(deps, ["s1", "s2", "s3", "s4"], {
            progress: (id) => log.push(`start ${id ?? "-"}`),
            done: (id, failure) => log.push(`done ${id} ${failure ?? "ok"}`),
        });
        expect(log).toEqual([
            "start s1",
            "done s1 ok",
            "start s2",
            "done s2 Murmuro TTS sent no audio.",
            "start s3",
            "done s3 ok",
            "start -",
        ]);
        expect(first.id).not.toBe(store.getState().project!.id);
    });
});

describe("ZeriTTS voice clone status", () => {
    const label = (id: string) => ({ english: "English", german: "German" })[id] ?? id;
    it.each([
        [{ reachable: false }, { kind: "unreachable" }],
        [
            { reachable: true, error: "engine crashed" },
            { kind: "error", error: "engine crashed" },
        ],
        [
            { reachable: true, downloadedModels: ["german"] },
            { kind: "download", title: "English is not downloaded" },
        ],
        [
            { reachable: true, downloadedModels: ["english"] },
            { kind: "load", title: "Voice Clone Pro is not loaded" },
        ],
        [
            { reachable: true, downloadedModels: ["english"], modelLoaded: true, model: "german" },
            { kind: "load", title: "German is loaded, not English" },
        ],
        [
            { reachable: true, downloadedModels: ["english"], modelLoaded: true, model: "english" },
            { kind: "ready", title: "Voice Clone Pro ready · English" },
        ],
    ])("%j shows %j", (status, panel) => {
        expect(zeriPanel(status, "english", label)).toEqual(panel);
    });
});

describe("transcription, spoken language and music file", () => {
    it("marks transcription services without their key and says captions will not be timed", () => {
        const keys = new Set(["GROQ_API_KEY"]);
        expect(transcriptionRows(keys).map((r) => r.label)).toEqual([
            "Groq Whisper",
            "OpenAI Whisper (no API key)",
            "Deepgram Nova-3 (no API key)",
            "Deepgram Nova-2 (no API key)",
        ]);
        expect(transcriptionNote("groq", keys)).toBe("whisper-large-v3. Fast, and free on a Groq key.");
        expect(transcriptionNote("deepgram", keys)).toBe(
            "No API key for Deepgram Nova-3. Add it in Settings, or captions will not be timed.",
        );
        expect(spokenLanguageNote("deepgram-nova2")).toMatch(/^Deepgram detects/);
        expect(spokenLanguageNote("groq")).toMatch(/^Whisper guesses/);
    });

    it.each([
        ["de", [{ code: "de" }], "de"],
        ["haw", [{ code: "de" }], undefined],
        [undefined, [{ code: "de" }], undefined],
    ])("spoken language %j with %j is %j", (code, supported, kept) => {
        expect(languageFor(code, supported)).toBe(kept);
    });

    it.each([
        ["/home/a/Music/calm bed.mp3", "calm bed.mp3"],
        ["C:\\Music\\theme.ogg", "theme.ogg"],
        ["/music/", "Custom track"],
    ])("a music file %j is named %j", (path, name) => {
        expect(musicFileName(path)).toBe(name);
    });
});

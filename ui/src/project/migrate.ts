// Opening a stored project: format-version migration, refusal of newer formats, and normalisation of old or
// incomplete documents so that every screen can rely on the document's shape.

import {
    DEFAULT_PALETTE,
    SCHEMA_VERSION,
    VOICE_TUNING,
    defaultAuto,
    defaultCaption,
    defaultDirector,
    defaultMusic,
    defaultVoice,
    type Project,
    type Scene,
} from "./document";
import { fixLlmModel, DEFAULT_LLM } from "../tables/models";

export class NewerProjectError extends Error {
    readonly found: number;
    readonly supported: number;
    constructor(found: number, supported: number) {
        super(
            `This project was saved by a newer version of Lumarro (project format ${found}; this app reads up to ` +
                `${supported}). Update the app to open it. Opening it here could lose what the newer version added.`,
        );
        this.name = "NewerProjectError";
        this.found = found;
        this.supported = supported;
    }
}

export const NEWER_PROJECT_TITLE = "Update Lumarro to open this project";

type Doc = Record<string, unknown>;

/** Steps from format i to i + 1, in order. */
const MIGRATIONS: ((doc: Doc) => Doc)[] = [(doc) => doc];

export function isRecord(v: unknown): v is Record<string, unknown> {
    return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** The stored format: `schemaVersion` when it is a whole number of at least 0, else 0. */
export function foundFormat(doc: Doc): number {
    const v = doc.schemaVersion;
    return typeof v === "number" && Number.isInteger(v) && v >= 0 ? v : 0;
}

export interface Migrated {
    doc: Doc;
    found: number;
    upgraded: boolean;
}

export function migrate(raw: unknown): Migrated {
    if (!isRecord(raw)) throw new Error("This project file is damaged: it does not hold a project.");
    const found = foundFormat(raw);
    if (found > SCHEMA_VERSION) throw new NewerProjectError(found, SCHEMA_VERSION);
    let doc: Doc = structuredClone(raw);
    for (let v = found; v < SCHEMA_VERSION; v++) doc = MIGRATIONS[v]!(doc);
    doc.schemaVersion = SCHEMA_VERSION;
    return { doc, found, upgraded: found < SCHEMA_VERSION };
}

function fillFrom<T extends object>(defaults: T, value: unknown): T {
    return isRecord(value) ? ({ ...defaults, ...value } as T) : defaults;
}

function boardOn(scene: unknown): boolean {
    return isRecord(scene) && isRecord(scene.board) && scene.board.on === true;
}

function allScenesAreBoards(v: unknown): boolean {
    return v === true || v === "all";
}

/** Default transcription service: OpenAI's when the language model is OpenAI's, else Groq's. */
export function defaultTranscription(llmProvider: unknown): string {
    return llmProvider === "openai" ? "openai" : "groq";
}

/** Makes a migrated document whole and applies the fixes of older formats. Unknown fields are kept. */
export function normalise(doc: Doc, fallbackId = ""): Project {
    const p = doc;
    // Members that every screen relies on; a damaged or missing one gets its default, nothing else is dropped.
    if (typeof p.id !== "string" || !p.id) p.id = fallbackId;
    if (typeof p.title !== "string") p.title = "";
    if (typeof p.script !== "string") p.script = "";
    const now = Date.now();
    if (typeof p.createdAt !== "number") p.createdAt = typeof p.updatedAt === "number" ? p.updatedAt : now;
    if (typeof p.updatedAt !== "number") p.updatedAt = p.createdAt;
    if (!Array.isArray(p.scenes)) p.scenes = [];
    p.scenes = (p.scenes as unknown[]).filter(isRecord).map((s, i) => normaliseScene(s, i));
    if (typeof p.imageStyle !== "string" || !p.imageStyle) p.imageStyle = "cinematic";
    if (p.aspectRatio !== "9:16") p.aspectRatio = "16:9";
    if (!["ai-image", "stock-image", "stock-video", "ai-director"].includes(p.sourceMode as string)) {
        p.sourceMode = "ai-image";
    }
    if (typeof p.targetScenes !== "number" || !Number.isFinite(p.targetScenes)) p.targetScenes = 0;
    if (typeof p.fps !== "number" || !(p.fps > 0)) p.fps = 30;
    if (typeof p.cardBackground !== "string") p.cardBackground = "#101018";
    p.caption = fillFrom(defaultCaption(), p.caption);
    p.music = fillFrom(defaultMusic(), p.music);

    // 1. The old director field that marked whole projects as boards is removed (its meaning is read first).
    const director = isRecord(p.director) ? p.director : {};
    const oldAllBoards = allScenesAreBoards(director.whiteboardScenes);
    delete director.whiteboardScenes;

    // 2. A whiteboard project with nothing drawn is an ordinary video.
    const scenes = p.scenes as Scene[];
    const anyBoard = scenes.some(boardOn);
    let keepAsIs = false;
    if (p.origin === "whiteboard" && !isRecord(p.whiteboard) && !anyBoard) {
        delete p.origin;
        delete p.whiteboardStage;
        keepAsIs = true;
    }
    // 3. Projects from before the project kinds: boards decide.
    if (!keepAsIs && p.origin === undefined) {
        if (p.template === "whiteboard" || (oldAllBoards && anyBoard)) {
            p.origin = "whiteboard";
            delete p.template;
            p.whiteboardStage = "ready";
        } else {
            for (const s of scenes) if (boardOn(s)) s.board = { on: false };
        }
    }

    // 4. Settings completed from their defaults.
    const llm = isRecord(p.llm) && typeof p.llm.provider === "string" ? p.llm : { ...DEFAULT_LLM };
    llm.model = fixLlmModel(llm.provider as string, typeof llm.model === "string" ? llm.model : "");
    p.llm = llm;
    if (typeof p.transcription !== "string" || !p.transcription) p.transcription = defaultTranscription(llm.provider);
    const voice = isRecord(p.voice) ? p.voice : defaultVoice();
    for (const [k, v] of Object.entries(VOICE_TUNING)) if (voice[k] === undefined) voice[k] = v;
    p.voice = { ...defaultVoice(), ...voice };
    if (!Array.isArray(p.tracks)) p.tracks = [];
    p.auto = fillFrom(defaultAuto(), p.auto);
    p.director = readDirector(director);
    p.chunkMode = p.chunkMode === "manual" ? "manual" : "auto";
    return p as Project;
}

function normaliseScene(s: Record<string, unknown>, index: number): Scene {
    if (typeof s.id !== "string") s.id = `scene_${index}`;
    s.index = index;
    if (typeof s.narration !== "string") s.narration = "";
    if (typeof s.visualPrompt !== "string") s.visualPrompt = "";
    if (s.shots !== undefined && !Array.isArray(s.shots)) delete s.shots;
    if (Array.isArray(s.shots)) s.shots = s.shots.filter(isRecord);
    return s as Scene;
}

/** The director record as read: defaults filled, an empty palette is the default palette. */
export function readDirector(value: unknown): Project["director"] {
    const d = fillFrom(defaultDirector(), value);
    if (!Array.isArray(d.palette) || d.palette.length === 0) d.palette = [...DEFAULT_PALETTE];
    d.storyContinuity = !(isRecord(value) && value.storyContinuity === false);
    return d;
}

export interface Opened {
    project: Project;
    found: number;
    upgraded: boolean;
    /** The line the store logs at "info". */
    logLine: string;
}

/** Migrates and normalises a loaded document; throws `NewerProjectError` for a newer format. */
export function openDocument(raw: unknown, id = ""): Opened {
    const { doc, found, upgraded } = migrate(raw);
    const project = normalise(doc, id);
    const logLine =
        `opened project ${project.id} (${project.origin ?? "ai"}, ${project.scenes.length} scenes, format ${found}` +
        (upgraded ? ` upgraded to ${SCHEMA_VERSION})` : ")");
    return { project, found, upgraded, logLine };
}

// Opening a stored project: format-version migration, refusal of newer formats, and normalisation of old or
// incomplete documents so that every screen can rely on the document's shape.

import { SCHEMA_VERSION, type Project, type Scene } from "./document";
import { fixLlmModel, DEFAULT_LLM } from "../tables/models";
import { LIMITS } from "./limits";
import { isRecord, Reading, type Place } from "./readKit";
import { cutBoardShots } from "./readBoard";
import { readScene } from "./readScene";
import { readSettings } from "./readSettings";

export { isRecord };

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

/**
 * Brings a loaded document to the supported format. The document is taken over, not copied (each caller has just
 * read it from its file, and copying a huge one takes seconds): it is changed in place once it is not refused.
 */
export function migrate(raw: unknown): Migrated {
    if (!isRecord(raw)) throw new Error("This project file is damaged: it does not hold a project.");
    const found = foundFormat(raw);
    if (found > SCHEMA_VERSION) throw new NewerProjectError(found, SCHEMA_VERSION);
    let doc: Doc = raw;
    for (let v = found; v < SCHEMA_VERSION; v++) doc = MIGRATIONS[v]!(doc);
    doc.schemaVersion = SCHEMA_VERSION;
    return { doc, found, upgraded: found < SCHEMA_VERSION };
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

const ORIGINS = ["video", "whiteboard", "scenesync"];
const WHITEBOARD_STAGES = ["voice", "plan", "making", "ready"];
const OPTIONAL_TEXTS = [
    "template",
    "transcriptionLanguage",
    "mapTheme",
    "graphicsType",
    "cardBackdrop",
    "graphicsDirection",
    "editFamily",
    "marks",
    "atmosphere",
    "editing",
    "storyBibleHash",
    "renderPath",
];

/** The members of the document itself, each read as the screens use it. */
function readTopLevel(p: Doc, at: Place, fallbackId: string): void {
    if (typeof p.id !== "string" || !p.id) {
        if (p.id !== undefined) at.bad("id");
        p.id = fallbackId;
    }
    at.str(p, "title", "", LIMITS.titleChars);
    at.str(p, "script", "", LIMITS.scriptChars);
    const now = Date.now();
    at.num(p, "createdAt", typeof p.updatedAt === "number" && Number.isFinite(p.updatedAt) ? p.updatedAt : now);
    at.num(p, "updatedAt", p.createdAt as number);
    at.oneOf(p, "origin", ORIGINS);
    at.oneOf(p, "whiteboardStage", WHITEBOARD_STAGES);
    at.oneOf(p, "scriptSource", ["text", "voiceover"]);
    for (const key of OPTIONAL_TEXTS) at.str(p, key);
    at.num(p, "renderedAt");
    for (const key of ["loudness", "consistency", "skipPortraits"]) at.bool(p, key);
    at.num(p, "cutPunch");
    at.str(p, "imageStyle", "cinematic");
    if (!p.imageStyle) p.imageStyle = "cinematic";
    at.oneOf(p, "aspectRatio", ["16:9", "9:16"], "16:9");
    at.oneOf(p, "sourceMode", ["ai-image", "stock-image", "stock-video", "ai-director"], "ai-image");
    at.num(p, "targetScenes", 0, { min: 0, whole: true });
    at.num(p, "fps", 30, { min: 1, max: LIMITS.fps });
    at.str(p, "cardBackground", "#101018");
    at.str(p, "transcription");
}

/**
 * Makes a migrated document whole and applies the fixes of older formats. Every record the screens read is read by
 * its own reader; what was reset or cut is noted in `reading`. Unknown fields are kept.
 */
export function normalise(doc: Doc, fallbackId = "", reading = new Reading()): Project {
    const p = doc;
    const at = reading.at("Project");
    readTopLevel(p, at, fallbackId);
    const sceneIds = new Set<string>();
    at.list(p, "scenes", (s, i) => readScene(s, i, reading, sceneIds), { def: [] });
    p.scenes = (p.scenes as Scene[]).map((s, i) => (s.index === i ? s : { ...s, index: i }));
    readSettings(p, at);

    // 1. The old director field that marked whole projects as boards is removed (its meaning is read first).
    const director = p.director as Record<string, unknown>;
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

    // A board draws one thing per shot: a board scene keeps the shots a board can draw.
    scenes.forEach((s, i) => {
        if (boardOn(s)) cutBoardShots(s, `Scene ${i + 1}`, reading);
    });

    // 4. Settings completed from their defaults.
    if (p.llm !== undefined && !(isRecord(p.llm) && typeof p.llm.provider === "string")) at.bad("llm");
    const llm = isRecord(p.llm) && typeof p.llm.provider === "string" ? p.llm : { ...DEFAULT_LLM };
    llm.model = fixLlmModel(llm.provider as string, typeof llm.model === "string" ? llm.model : "");
    p.llm = llm;
    if (typeof p.transcription !== "string" || !p.transcription) p.transcription = defaultTranscription(llm.provider);
    p.chunkMode = p.chunkMode === "manual" ? "manual" : "auto";
    return p as Project;
}

export interface Opened {
    project: Project;
    found: number;
    upgraded: boolean;
    /** The line the store logs at "info". */
    logLine: string;
    /** What opening reset or cut, as sentences for the user (empty for a sound document). */
    notes: string[];
}

/** Migrates and normalises a loaded document; throws `NewerProjectError` for a newer format. */
export function openDocument(raw: unknown, id = ""): Opened {
    const { doc, found, upgraded } = migrate(raw);
    const reading = new Reading();
    const project = normalise(doc, id, reading);
    const logLine =
        `opened project ${project.id} (${project.origin ?? "ai"}, ${project.scenes.length} scenes, format ${found}` +
        (upgraded ? ` upgraded to ${SCHEMA_VERSION})` : ")");
    return { project, found, upgraded, logLine, notes: reading.notes() };
}

// A doodle video as a project: its defaults, its boards made from the script, the state of each
// board and of the whole video, and the texts of its screens.
import { BOARD_ROW } from "../../draw/board/boardClip";
import { listDrawnClipJobs } from "../../draw/clips/clipKinds";
import { countText } from "../../project/countText";
import { splitWords, type Project, type Scene, type WhiteboardStage } from "../../project/document";
import { screenProject } from "../../project/screenText";
import { cutRecordingIntoScenes, recordingPlan, type CutDeps } from "../../script/recording";
import { splitScript } from "../../script/split";
import { isBusy, type AutoRunState } from "../director/run/runState";
import { aiPictureCount, makingPicturesText, picturesToMake } from "./pictures";

export const NO_WORDS = "There are no words to make boards from.";

/** The settings a new doodle video starts with, over the app's and the wizard's defaults. */
export function doodleDefaults(p: Project): Project {
    return {
        ...p,
        origin: "whiteboard",
        sourceMode: "ai-director",
        chunkMode: "auto",
        imageStyle: "whiteboard-drawing",
        customStyle: undefined,
        template: undefined,
        look: undefined,
        whiteboard: { ...(p.whiteboard ?? {}), wobble: true },
        consistency: true,
        sfx: { ...(p.sfx ?? { volume: 0.35, cuts: "all", style: "auto" }), enabled: false },
        lightFx: { ...(p.lightFx ?? { strength: 0.7, cuts: "scenes", style: "auto" }), enabled: false },
        auto: { ...p.auto, continueOnError: true },
        caption: { ...p.caption, overGraphics: "cards" },
        director: {
            ...p.director,
            openingHook: false,
            photoTreatments: false,
            pictureHeadings: false,
            chapterTitles: false,
            timeJumps: false,
            reHooks: false,
            nameTags: false,
            storyContinuity: false,
            transitionsEnabled: false,
            directTransitions: false,
        },
    };
}

/** The title of a video without one: the script's first seven words without trailing punctuation. */
export function titleFromScript(script: string): string {
    return splitWords(script)
        .slice(0, 7)
        .join(" ")
        .replace(/[^\p{L}\p{N}]+$/u, "");
}

/** Boards of a written script: its scenes, each a board; or the sentence that says there are none. */
export function boardsFromScript(
    p: Project,
    newScene: (narration: string, index: number) => Scene,
): { scenes: Scene[] } | { error: string } {
    const hasWords = /[\p{L}\p{N}]/u.test(p.script);
    const narrations = hasWords
        ? splitScript(p.script, p.chunkMode, p.targetScenes).filter((n) => /[\p{L}\p{N}]/u.test(n))
        : [];
    if (narrations.length === 0) return { error: NO_WORDS };
    return { scenes: narrations.map((n, i) => ({ ...newScene(n, i), board: { on: true } })) };
}

/** Boards cut from the recording, one take each with its words; or the sentence that says there are none. */
export async function boardsFromRecording(p: Project, deps: CutDeps): Promise<{ scenes: Scene[] } | { error: string }> {
    const vo = p.voiceover;
    const plan = vo ? recordingPlan(vo.transcript, vo.words, vo.durationMs) : [];
    if (!vo || plan.length === 0) return { error: NO_WORDS };
    const scenes = await cutRecordingIntoScenes(p.id, vo, plan, deps);
    return { scenes: scenes.map((s) => ({ ...s, board: { on: true } })) };
}

/** A board's pictures still to make: picture things with a prompt and no picture. */
export const missingPictures = (scene: Scene): number => picturesToMake(scene).length;

const drawnThings = (scene: Scene) => (scene.shots ?? []).length;

/** "{n} boards · {m} things drawn · {p} pictures to make" ("1 board", "1 thing", "1 picture"), or the line before any plan. */
export function planSummary(p: Project): string {
    const boards = p.scenes.length;
    const things = p.scenes.reduce((a, s) => a + drawnThings(s), 0);
    if (things === 0) return "The Director decides what is drawn on every board, on the words that need it.";
    const pictures = p.scenes.reduce((a, s) => a + missingPictures(s), 0);
    return `${countText(boards, "board")} · ${countText(things, "thing")} drawn · ${countText(pictures, "picture")} to make`;
}

/** The sentence that keeps the plan waiting for voices, or none when every board has one. */
export function voiceMissingLine(p: Project): string | undefined {
    const n = p.scenes.filter((s) => !s.audio).length;
    if (n === 0) return undefined;
    return `${n === 1 ? "1 board has" : `${n} boards have`} no voice yet. The Director plans on the real word timings, so finish the voice first.`;
}

/** A board's state in the board list; `drawn` is none for a board with nothing to draw. */
export function boardStatus(scene: Scene, drawn: boolean | undefined): string {
    const n = missingPictures(scene);
    if (n > 0) return `${countText(n, "picture")} to make`;
    if (drawn === undefined) return "Nothing to draw";
    return drawn ? "Drawn" : "Ready to draw";
}

/** The text of the remake question. */
export function remakeText(n: number, where: string): string {
    const what = n === 1 ? "This makes the 1 AI picture" : `This makes all ${n} AI pictures`;
    return `${what} ${where} again with the provider, model and style chosen now. Your own pictures stay as they are.`;
}

/** The remake question for the whole video, or for board `board` (1-based); none when no AI picture is there. */
export function remakeQuestion(scenes: readonly Scene[], board?: number): string | undefined {
    const n = aiPictureCount(board === undefined ? scenes : scenes.slice(board - 1, board));
    if (n === 0) return undefined;
    return remakeText(n, board === undefined ? "in this video" : `on board ${board}`);
}

/** The footer line of the Boards stage when nothing runs and nothing failed. */
function boardsFooter(p: Project, allDrawn: boolean): string {
    const n = p.scenes.reduce((a, s) => a + missingPictures(s), 0);
    if (n > 0) return `${countText(n, "picture")} to make.`;
    return allDrawn
        ? "Every board is drawn."
        : "All pictures are in. Auto fill draws every board, or draw them one by one.";
}

/** What Auto fill is doing while it runs: its own step, else the pictures or voices still to come. */
function autoFillLine(run: AutoRunState): string {
    if (run.activity) return run.activity.charAt(0).toUpperCase() + run.activity.slice(1);
    if (run.lanes.visual && run.visualed < run.visualTotal) return makingPicturesText(run.visualed, run.visualTotal);
    if (run.lanes.voice && run.voiced < run.total) return `Voicing the boards: ${run.voiced} of ${run.total}`;
    return "Auto fill is finishing the video…";
}

/** The Boards stage's footer: its line and its one button, which always say the same thing. */
export interface BoardsFooterView {
    text: string;
    /** "Stop" while this video's Auto fill runs, else the button that starts or continues it. */
    button: "Stop" | "Auto fill" | "Continue auto fill";
    /** Auto fill cannot start: a board's own job runs, or another video's run holds the services. */
    disabled: boolean;
}

/**
 * The footer from what runs: a job of the stage (`status`, its progress), this video's Auto fill (what it is doing,
 * with Stop), or nothing (the pictures that failed, else what is left to do). Another video's run is not this
 * video's to stop: it only keeps Auto fill from starting.
 */
export function boardsFooterView(
    p: Project,
    o: { allDrawn: boolean; run: AutoRunState; status?: string; failure?: string },
): BoardsFooterView {
    const busy = isBusy(o.run);
    if (busy && o.run.projectId === p.id)
        return { text: o.status ?? autoFillLine(o.run), button: "Stop", disabled: false };
    return {
        text: o.status ?? o.failure ?? boardsFooter(p, o.allDrawn),
        button: p.whiteboardStage === "making" ? "Continue auto fill" : "Auto fill",
        disabled: busy || o.status !== undefined,
    };
}

/** The question before planning one board again, or none when the board has no pictures to lose. */
export function planAgainText(boardNumber: number, scene: Scene): string | undefined {
    const n = (scene.shots ?? []).filter((s) => !!s.visual?.path).length;
    if (n === 0) return undefined;
    const pictures = n === 1 ? "1 picture" : `${n} pictures`;
    return `Planning board ${boardNumber} again replaces ${pictures}, which will need filling again. Every other board stays as it is.`;
}

/**
 * The boards that have something to draw, each with whether its clip is drawn and current. Boards are drawn in
 * the words shown on screen, so they are current by those words. A board with nothing on it is not listed.
 */
export function boardDrawnStates(p: Project): Map<string, boolean> {
    const jobs = listDrawnClipJobs(screenProject(p), [BOARD_ROW]);
    return new Map(jobs.map((j) => [j.scene.id, j.drawn]));
}

/** Whether every board that needs drawing is drawn; a video with nothing to draw has nothing drawn yet. */
export function everyBoardDrawn(p: Project): boolean {
    const states = [...boardDrawnStates(p).values()];
    return states.length > 0 && states.every(Boolean);
}

/** The stage a video moves to by itself: "ready" once every board is drawn while nothing runs; else none. */
export function stageByItself(p: Project, allDrawn: boolean, busy: boolean): WhiteboardStage | undefined {
    if (busy || !allDrawn || p.scenes.length === 0) return undefined;
    return p.whiteboardStage === "plan" || p.whiteboardStage === "making" ? "ready" : undefined;
}

/** The progress of converting the notes into the chosen language. */
export const convertingText = (done: number, total: number): string =>
    `Putting the words in the chosen language: ${done} of ${total}…`;

// The whiteboard board of a scene as a drawn clip: its inputs (whose JSON text is the key), its
// record on the scene, and the painter that prepares the board and draws each frame as JPEG.
import type { DrawnClip, Project, Scene } from "../../project/document";
import { screenBoardItems } from "../../project/screenText";
import { sceneSpans } from "../../project/shotSpans";
import { frameSize } from "../../tables/catalog";
import type { ClipKindRow, DrawnSources, PaintDeps } from "../clips/clipKinds";
import type { BoardElement, BoardInputs, BoardLook, PreparedBoard } from "./boardTypes";
import { boardVideoInserts, drawBoardFrame, penStateAt, type VideoInsert } from "./drawBoardFrame";
import { loadHandFaces } from "./handFaces";
import type { EdgeShare } from "./layout";
import { penSoundWav } from "./penSound";
import { captionBand, hostArea } from "./planning/areas";
import { boardPlan } from "./planning/boardPlan";
import { BOARD_VERSION, prepareBoard } from "./prepareBoard";

/** The board clip record of a scene: the clip, and its pen sound and live-video inserts when it has them. */
export interface BoardRecord extends DrawnClip {
    sound?: string;
    videos?: VideoInsert[];
}

type PlanOf = Pick<Project, "sourceMode" | "director" | "whiteboard">;

/**
 * The elements of a scene's board: those its board record gives, else the board plan of its shots.
 * A plan depends only on the scene and a few project settings, so it is kept per scene object.
 */
const plans = new WeakMap<Scene, { key: string; elements: BoardElement[] }>();
function elementsOf(project: PlanOf, scene: Scene): BoardElement[] {
    const given = scene.board?.elements;
    if (Array.isArray(given)) return given as BoardElement[];
    if (!scene.shots?.length) return [];
    const look = (project.whiteboard ?? {}) as { colour?: string; camera?: string; notes?: string };
    const key = JSON.stringify([project.sourceMode, project.director, look.colour, look.camera, look.notes]);
    const kept = plans.get(scene);
    if (kept?.key === key) return kept.elements;
    const elements = boardPlan(scene, project, look) as BoardElement[];
    plans.set(scene, { key, elements });
    return elements;
}

/** Whether a scene is drawn as a board: its board is on and holds elements. */
export const isBoardScene = (project: PlanOf, scene: Scene): boolean =>
    scene.board?.on === true && elementsOf(project, scene).length > 0;

const edgeShare = (v: unknown): EdgeShare | undefined => {
    const e = v as Partial<EdgeShare> | undefined;
    return e && typeof e.edge === "string" && typeof e.share === "number"
        ? { edge: e.edge, share: e.share }
        : undefined;
};

/** How a board loads its pictures: a picture of a video is the video's frame at the element's time. */
export const boardPictures =
    (deps: Pick<PaintDeps, "loadPicture">, inputs: Pick<BoardInputs, "w" | "h">) => (path: string, frameMs?: number) =>
        deps.loadPicture(path, inputs.w, inputs.h, frameMs);

/** Every item the project's board scenes draw, with its words as written. */
export function boardItemsOf(project: Project): BoardElement[] {
    return project.scenes.flatMap((scene) => (isBoardScene(project, scene) ? elementsOf(project, scene) : []));
}

/**
 * The inputs of a scene's board: frame size, length, the whiteboard settings (without sounds) and the elements as
 * given, their words as they show on screen.
 */
export function boardInputs(project: Project, scene: Scene, durMs: number): BoardInputs {
    const { width, height } = frameSize(project.aspectRatio);
    const { sounds: _sounds, ...look } = (project.whiteboard ?? {}) as BoardLook & { sounds?: unknown };
    const inputs: BoardInputs = {
        wb: BOARD_VERSION,
        w: width,
        h: height,
        durMs: Math.round(durMs),
        look,
        elements: screenBoardItems(project, elementsOf(project, scene)),
    };
    // Areas a board record gives win over the project's captions and the scene's host.
    const band = edgeShare(scene.board?.band) ?? captionBand(project);
    const host = edgeShare(scene.board?.host) ?? hostArea(project, scene);
    if (band) inputs.band = band;
    if (host) inputs.host = host;
    return inputs;
}

/** The pen sound of a prepared board as WAV bytes: the pen sampled once per frame as the samples reach it. */
export function boardSoundWav(board: PreparedBoard, fps: number): ArrayBuffer {
    const seconds = board.inputs.durMs / 1000;
    const frames = Math.ceil(seconds * fps) + 1;
    return penSoundWav((k) => penStateAt(board, k / fps), frames, fps, seconds);
}

/** Whether the project's boards have a drawing sound. */
const soundsOn = (project: Pick<Project, "whiteboard">) => (project.whiteboard?.sounds ?? "subtle") !== "off";

/** The level the boards' drawing sound is mixed at: 1.6 when "normal", none when "off", else "subtle" (the default). */
export function penSoundLevel(project: Pick<Project, "whiteboard">): number {
    if (!soundsOn(project)) return 0;
    return project.whiteboard?.sounds === "normal" ? 1.6 : 0.8;
}

const recordOf = (scene: Scene): BoardRecord | undefined => {
    const r = scene.boardClip as BoardRecord | undefined;
    return r?.path ? r : undefined;
};

export const BOARD_ROW: ClipKindRow<BoardInputs, PreparedBoard> = {
    kind: "board",
    places: (project) =>
        project.scenes.flatMap((scene, sceneIndex) =>
            isBoardScene(project, scene)
                ? [
                      {
                          scene,
                          durMs: sceneSpans(project, scene, sceneIndex, 0).reduce((a, s) => a + s.durationMs, 0),
                          at: [sceneIndex, 0] as const,
                      },
                  ]
                : [],
        ),
    inputs: (project, place) => boardInputs(project, place.scene, place.durMs),
    key: (inputs) => JSON.stringify(inputs),
    record: (scene) => recordOf(scene),
    write: (scene, _, record) => ({ sceneId: scene.id, patch: { boardClip: record } }),
    mediaId: (scene) => `${scene.id}__board`,
    keep: (scene) => (recordOf(scene) ? [recordOf(scene)!.path] : []),
    stored: (project) =>
        project.scenes.flatMap((scene) => {
            const r = recordOf(scene);
            if (!r) return [];
            const paths = r.sound ? [r.path, r.sound] : [r.path];
            return [{ sceneId: scene.id, paths, clear: { sceneId: scene.id, patch: { boardClip: undefined } } }];
        }),
    format: (inputs) => ({ width: inputs.w, height: inputs.h, clipMs: inputs.durMs, jpeg: true }),
    prepare: async (deps, inputs) => {
        await loadHandFaces();
        const board = await prepareBoard(inputs, { loadPicture: boardPictures(deps, inputs) });
        // A streamed clip only goes forward: finished items let go of their working canvases.
        board.forwardOnly = true;
        return board;
    },
    paint: (ctx, _, tMs, board) => drawBoardFrame(ctx.canvas, board, tMs / 1000),
    // The render plays a current board clip as its scene's one shot.
    sources: (current) => {
        const byPath = new Map(current.map((r) => [r.path, r as BoardRecord]));
        const sources: DrawnSources & { boardClip: (scene: Scene) => unknown } = {
            boardClip: (scene) => {
                const r = recordOf(scene);
                const cur = r && byPath.get(r.path);
                if (!cur) return undefined;
                return { path: cur.path, sound: cur.sound, overlays: cur.videos };
            },
        };
        return sources;
    },
    warning: (n) => `The whiteboard for scene ${n} could not be drawn; its shots will play instead.`,
    // After the clip: the pen sound under "{sceneId}__boardsound" (keeping the previous one) when
    // sounds are on, and the live-video inserts the render plays over the clip.
    finish: async (deps, project, place, board, record) => {
        const out: BoardRecord = { ...record };
        if (soundsOn(project)) {
            if (!deps.storeSound) throw new Error("The pen sound cannot be stored here.");
            const wav = boardSoundWav(board, deps.fps ?? 30);
            out.sound = await deps.storeSound(
                project.id,
                `${place.scene.id}__boardsound`,
                wav,
                recordOf(place.scene)?.sound,
            );
        }
        const videos = boardVideoInserts(board);
        if (videos.length > 0) out.videos = videos;
        return out;
    },
    // With sounds on, a board drawn without its sound is drawn again.
    lacks: (project, record) => soundsOn(project) && !(record as BoardRecord).sound,
};

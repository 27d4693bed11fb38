// The whiteboard board of a scene as a drawn clip: its inputs (whose JSON text is the key), its
// record on the scene, and the painter that prepares the board and draws each frame as JPEG.
import type { DrawnClip, Project, Scene } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import { frameSize } from "../../tables/catalog";
import type { ClipKindRow, DrawnSources } from "../clips/clipKinds";
import { wavBytes } from "../clips/wav";
import type { BoardElement, BoardInputs, BoardLook, PreparedBoard } from "./boardTypes";
import { drawBoardFrame, penStateAt, type VideoInsert } from "./drawBoardFrame";
import { loadHandFaces } from "./handFaces";
import type { EdgeShare } from "./layout";
import { penSound } from "./penSound";
import { BOARD_VERSION, prepareBoard } from "./prepareBoard";

/** The board clip record of a scene: the clip, and its pen sound and live-video inserts when it has them. */
export interface BoardRecord extends DrawnClip {
    sound?: string;
    videos?: VideoInsert[];
}

const elementsOf = (scene: Scene): BoardElement[] => {
    const list = scene.board?.elements;
    return Array.isArray(list) ? (list as BoardElement[]) : [];
};

/** Whether a scene is drawn as a board: its board is on and holds elements. */
export const isBoardScene = (scene: Scene): boolean => scene.board?.on === true && elementsOf(scene).length > 0;

const edgeShare = (v: unknown): EdgeShare | undefined => {
    const e = v as Partial<EdgeShare> | undefined;
    return e && typeof e.edge === "string" && typeof e.share === "number"
        ? { edge: e.edge, share: e.share }
        : undefined;
};

/** The inputs of a scene's board: frame size, length, the whiteboard settings (without sounds) and the elements as given. */
export function boardInputs(project: Project, scene: Scene, durMs: number): BoardInputs {
    const { width, height } = frameSize(project.aspectRatio);
    const { sounds: _sounds, ...look } = (project.whiteboard ?? {}) as BoardLook & { sounds?: unknown };
    const inputs: BoardInputs = {
        wb: BOARD_VERSION,
        w: width,
        h: height,
        durMs: Math.round(durMs),
        look,
        elements: elementsOf(scene),
    };
    const band = edgeShare(scene.board?.band);
    const host = edgeShare(scene.board?.host);
    if (band) inputs.band = band;
    if (host) inputs.host = host;
    return inputs;
}

/** The pen sound of a prepared board as WAV bytes: the pen sampled once per frame. */
export function boardSoundWav(board: PreparedBoard, fps: number): ArrayBuffer {
    const seconds = board.inputs.durMs / 1000;
    const frames = Math.ceil(seconds * fps) + 1;
    const states = Array.from({ length: frames }, (_, k) => penStateAt(board, k / fps));
    return wavBytes(penSound(states, fps, seconds));
}

const recordOf = (scene: Scene): BoardRecord | undefined => {
    const r = scene.boardClip as BoardRecord | undefined;
    return r?.path ? r : undefined;
};

export const BOARD_ROW: ClipKindRow<BoardInputs, PreparedBoard> = {
    kind: "board",
    places: (project) =>
        project.scenes.flatMap((scene, sceneIndex) =>
            isBoardScene(scene)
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
        const board = await prepareBoard(inputs, {
            loadPicture: (path) => deps.loadPicture(path, inputs.w, inputs.h),
        });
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
};

import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene } from "../../project/document";
import { assembleRequest } from "../../render/assemble";
import { clipKind, drawnSources, listDrawnClipJobs, storedClips } from "../clips/clipKinds";
import { BOARD_ROW, boardPictures } from "./boardClip";

const element = { kind: "text", page: 1, slot: "title", at: 0.5, draw: 2, colourDur: 1, text: "Hello board" };

function project(): Project {
    const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
    p.whiteboard = { board: "chalk", sounds: "subtle" };
    const scene = (id: string, index: number, board?: Scene["board"], extra: Partial<Scene> = {}): Scene => ({
        id,
        index,
        narration: "One two three four",
        visualPrompt: "",
        durationMs: 4000,
        board,
        ...extra,
    });
    p.scenes = [
        scene("s1", 0, { on: true, elements: [element], band: { edge: "bottom", share: 0.12 } }),
        scene("s2", 1, { on: true, elements: [] }),
        scene("s3", 2, { on: false, elements: [element] }),
    ];
    return p;
}

describe("the board clip kind", () => {
    it("is a row of the drawn kinds with a job for each board scene that holds elements", () => {
        const p = project();
        expect(clipKind("board")).toBe(BOARD_ROW);
        const jobs = listDrawnClipJobs(p).filter((j) => j.kind === "board");
        expect(jobs.map((j) => [j.scene.id, j.durMs, j.drawn])).toEqual([["s1", 4000, false]]);
    });

    it("keys the clip by its inputs: frame, length, settings without sounds, elements as given", () => {
        const p = project();
        const job = listDrawnClipJobs(p).find((j) => j.kind === "board")!;
        const inputs = BOARD_ROW.inputs(p, job);
        expect(inputs).toMatchObject({ wb: 3, durMs: 4000, look: { board: "chalk" }, elements: [element] });
        expect(inputs.look).not.toHaveProperty("sounds");
        expect(inputs.band).toEqual({ edge: "bottom", share: 0.12 });
        expect(BOARD_ROW.key(inputs)).toBe(JSON.stringify(inputs));
        // The sound setting alone does not change the key.
        const quieter = project();
        quieter.whiteboard = { board: "chalk", sounds: "off" };
        expect(BOARD_ROW.key(BOARD_ROW.inputs(quieter, job))).toBe(BOARD_ROW.key(inputs));
        expect(BOARD_ROW.format(inputs, undefined as never)).toMatchObject({ clipMs: 4000, jpeg: true });
    });

    it("stores the record on the scene under its own media id, keeping the old clip, and the render plays it", () => {
        const p = project();
        const job = listDrawnClipJobs(p).find((j) => j.kind === "board")!;
        const scene = p.scenes[0]!;
        expect(BOARD_ROW.mediaId(scene, undefined)).toBe("s1__board");
        const key = BOARD_ROW.key(BOARD_ROW.inputs(p, job));
        scene.boardClip = { path: "/v/s1__board.mp4", key, sound: "/v/s1__boardsound.wav" };
        expect(BOARD_ROW.keep(scene, undefined)).toEqual(["/v/s1__board.mp4"]);
        expect(BOARD_ROW.write(scene, undefined, undefined)).toEqual({
            sceneId: "s1",
            patch: { boardClip: undefined },
        });
        expect(storedClips(p).filter((s) => s.sceneId === "s1")).toEqual([
            {
                sceneId: "s1",
                paths: ["/v/s1__board.mp4", "/v/s1__boardsound.wav"],
                clear: { sceneId: "s1", patch: { boardClip: undefined } },
            },
        ]);
        const sources = drawnSources(p) as { boardClip?: (s: Scene) => unknown };
        expect(sources.boardClip?.(scene)).toMatchObject({ path: "/v/s1__board.mp4", sound: "/v/s1__boardsound.wav" });
        const request = assembleRequest(p, { width: 1280, height: 720, sources: drawnSources(p) });
        expect(JSON.stringify(request)).toContain("/v/s1__board.mp4");
        // A stale key: no longer drawn, and the render does not play it.
        scene.boardClip = { path: "/v/s1__board.mp4", key: "old" };
        expect((drawnSources(p) as { boardClip?: (s: Scene) => unknown }).boardClip?.(scene)).toBeUndefined();
    });
});

describe("a board scene planned from its shots", () => {
    function planned(): Project {
        const p = project();
        p.whiteboard = { sounds: "subtle", notes: "off" };
        p.caption = { ...p.caption, enabled: true, position: "bottom", overGraphics: "cards" };
        const words = "A big red rocket rises over the town tonight".split(" ");
        p.scenes = [
            {
                id: "b1",
                index: 0,
                narration: words.join(" "),
                visualPrompt: "",
                words: words.map((word, i) => ({ word, startMs: i * 500, endMs: i * 500 + 400 })),
                audio: { path: "/a/b1.mp3", durationMs: 5000 },
                board: { on: true },
                shots: [
                    {
                        id: "k0",
                        footage: "ai-image",
                        visualPrompt: "a rocket",
                        weight: 1,
                        fromWord: 0,
                        visual: { kind: "image", source: "ai", path: "/v/rocket.png" },
                    },
                    {
                        id: "k1",
                        footage: "ai-image",
                        visualPrompt: "",
                        weight: 1,
                        fromWord: 5,
                        wb: { kind: "text", text: "over the town" },
                    },
                ],
            },
        ];
        return p;
    }

    it("draws the plan's items with the caption band, and is pending until drawn with its sound", () => {
        const p = planned();
        const job = listDrawnClipJobs(p).find((j) => j.kind === "board")!;
        const inputs = BOARD_ROW.inputs(p, job);
        expect(inputs.elements.map((e) => [e.kind, e.picture ?? e.text])).toEqual([
            ["picture", "/v/rocket.png"],
            ["text", "over the town"],
        ]);
        expect(inputs.band?.edge).toBe("bottom");
        const key = BOARD_ROW.key(inputs);
        p.scenes[0]!.boardClip = { path: "/v/b1__board.mp4", key };
        expect(listDrawnClipJobs(p).find((j) => j.kind === "board")!.drawn).toBe(false);
        p.scenes[0]!.boardClip = { path: "/v/b1__board.mp4", key, sound: "/v/b1__boardsound.wav" };
        expect(listDrawnClipJobs(p).find((j) => j.kind === "board")!.drawn).toBe(true);
        p.whiteboard = { sounds: "off", notes: "off" };
        p.scenes[0]!.boardClip = { path: "/v/b1__board.mp4", key };
        expect(listDrawnClipJobs(p).find((j) => j.kind === "board")!.drawn).toBe(true);
    });

    it("stores the pen sound under the scene's sound id, keeping the last one, only when sounds are on", async () => {
        const p = planned();
        const job = listDrawnClipJobs(p).find((j) => j.kind === "board")!;
        p.scenes[0]!.boardClip = { path: "/v/old.mp4", key: "old", sound: "/v/old.wav" };
        job.scene = p.scenes[0]!;
        const board = {
            inputs: { wb: 3, w: 64, h: 36, durMs: 1000, look: {}, elements: [] },
            items: [],
            keys: [],
            erases: [],
            sprites: {},
            penTool: "marker",
        } as unknown as Parameters<NonNullable<typeof BOARD_ROW.finish>>[3];
        const calls: unknown[][] = [];
        const deps = {
            fps: 10,
            storeSound: async (projectId: string, mediaId: string, wav: ArrayBuffer, keep?: string) => {
                calls.push([projectId, mediaId, wav.byteLength, keep]);
                return "/v/b1__boardsound.wav";
            },
        } as never;
        const record = { path: "/v/new.mp4", key: "k" };
        expect(await BOARD_ROW.finish!(deps, p, job, board, record)).toEqual({
            ...record,
            sound: "/v/b1__boardsound.wav",
        });
        // One second at 48 kHz, 16-bit mono, after the 44-byte header.
        expect(calls).toEqual([[p.id, "b1__boardsound", 44 + 48000 * 2, "/v/old.wav"]]);
        p.whiteboard = { sounds: "off" };
        expect(await BOARD_ROW.finish!(deps, p, job, board, record)).toEqual(record);
        expect(calls).toHaveLength(1);
    });
});

describe("the board's pictures", () => {
    it.each([
        ["a picture file", "/p/ship.png", undefined],
        ["a frame of a video at the element's time", "/p/harbour.mp4", 2500],
    ])("%s is asked for at the board's size", async (_, path, frameMs) => {
        const asked: unknown[][] = [];
        const load = boardPictures(
            { loadPicture: async (...args) => (asked.push(args), {} as ImageBitmap) },
            { w: 1920, h: 1080 },
        );
        await load(path, frameMs);
        expect(asked).toEqual([[path, 1920, 1080, frameMs]]);
    });
});

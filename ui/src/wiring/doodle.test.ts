// The doodle road as the application wires it: planning every board of the open video and making its pictures,
// with the native side answering through a fake page.

import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { afterEach, describe, expect, it } from "vitest";
import { BOARD_ROW } from "../draw/board/boardClip";
import { listDrawnClipJobs } from "../draw/clips/clipKinds";
import { editThing, orderWithPoint } from "../plan/board/edits";
import { newProject, type Project, type Scene, type Shot } from "../project/document";
import { appStore } from "../store/instance";
import { ThingEditor } from "../screens/doodle/ThingEditor";
import { boardDrawnStates } from "../plan/board/doodle";
import { makeBoardPictures, planBoardsNow } from "./doodle";
import { closePage, fakePage, type Args } from "./page.fixture";

const NARRATIONS = [
    "Ada Brook kept the harbour for forty years. Every morning she rang the bell before the boats went out.",
    "One winter a young docker named Tom Reed came to work for her. He had never seen the sea before.",
];

const BIBLE = {
    logline: "A harbour master and her apprentice",
    locations: [{ id: "L1", name: "Harbour", desc: "stone quay, fishing boats" }],
    sequences: [{ from: 1, to: 2, beat: "setup" }],
    characters: [
        { id: "C1", name: "Ada Brook", desc: "harbour master, grey coat" },
        { id: "C2", name: "Tom Reed", desc: "young docker, red cap" },
    ],
};

function doodle(consistency: boolean): Project {
    const p = newProject({ now: () => 1700000000000, random: () => 0.7 });
    p.id = "proj_doodle";
    p.origin = "whiteboard";
    p.sourceMode = "ai-director";
    p.imageStyle = "whiteboard-drawing";
    p.consistency = consistency;
    p.auto.imageProvider = "runware";
    p.scenes = NARRATIONS.map((narration, i): Scene => ({
        id: `b${i + 1}`,
        index: i,
        narration,
        visualPrompt: "",
        board: { on: true },
    }));
    return p;
}

const picture = ({ req }: Args) => ({ kind: "image", source: "ai", path: `/v/${(req as Args).sceneId}.png` });

afterEach(() => {
    appStore.setState({ project: undefined });
    closePage();
});

describe("planning the boards with the same characters on every board", () => {
    it("reads the story bible, fills the cast, sends the returning characters and draws their portraits first", async () => {
        const page = fakePage({
            llm_story_bible: () => ({ bible: BIBLE }),
            llm_whiteboard_brief: () => "World of the video: a small fishing harbour",
            llm_whiteboard_plan: ({ req }: Args) =>
                (req as { boards: unknown[] }).boards.map((_, k) => [
                    {
                        kind: "picture",
                        word: 0,
                        prompt: k === 0 ? "Ada Brook ringing the bell" : "Tom Reed on the quay",
                    },
                ]),
            image_generate: picture,
            reference_import: ({ name }: Args) => `/refs/${String(name)}.png`,
        });
        appStore.setState({ project: doodle(true) });
        const steps: string[] = [];
        expect(await planBoardsNow((t) => steps.push(t))).toBe(true);
        expect(steps).toContain("Finding the characters…");
        expect(page.reqs("llm_story_bible")).toHaveLength(1);
        const p = appStore.getState().project!;
        expect(p.cast?.map((c) => [c.name, c.description])).toEqual([
            ["Ada Brook", "harbour master, grey coat"],
            ["Tom Reed", "young docker, red cap"],
        ]);
        const brief = String(page.reqs("llm_whiteboard_plan")[0]!.brief);
        expect(brief).toContain("World of the video: a small fishing harbour");
        expect(brief).toContain(
            "Characters who come back: Ada Brook (harbour master, grey coat); Tom Reed (young docker, red cap). Whenever a picture shows one of them",
        );

        await makeBoardPictures(["b1"], () => undefined);
        const asked = page.reqs("image_generate").map((r) => String(r.sceneDescription));
        expect(asked[0]).toMatch(/^Character reference portrait of Ada Brook: harbour master, grey coat\./);
        expect(asked).toHaveLength(2);
        expect(appStore.getState().project!.cast![0]!.images).toEqual(["/refs/cast_Ada Brook.png"]);
    });

    it("without consistent characters, reads no bible and sends no cast line", async () => {
        const page = fakePage({
            llm_whiteboard_brief: () => "",
            llm_whiteboard_plan: ({ req }: Args) =>
                (req as { boards: unknown[] }).boards.map(() => [{ kind: "picture", word: 0, prompt: "a harbour" }]),
        });
        appStore.setState({ project: doodle(false) });
        expect(await planBoardsNow(() => undefined)).toBe(true);
        expect(page.reqs("llm_story_bible")).toEqual([]);
        expect(String(page.reqs("llm_whiteboard_plan")[0]!.brief)).not.toContain("Characters who come back");
    });
});

describe("a picture's drawing order", () => {
    it("is offered on a picture thing, and once set the board is drawn again", () => {
        const p = doodle(false);
        const words = NARRATIONS[0]!.split(" ");
        const shot: Shot = {
            id: "t1",
            footage: "ai-image",
            visualPrompt: "a harbour bell",
            weight: 1,
            fromWord: 0,
            visual: { kind: "image", source: "ai", path: "/v/b1__t1.png" },
        };
        p.scenes = [
            {
                ...p.scenes[0]!,
                audio: { path: "/a/b1.mp3", durationMs: words.length * 300 },
                words: words.map((word, k) => ({ word, startMs: k * 300, endMs: k * 300 + 250 })),
                shots: [shot],
            },
        ];
        const job = listDrawnClipJobs(p, [BOARD_ROW])[0]!;
        p.scenes[0]!.boardClip = {
            path: "/v/b1__board.mp4",
            sound: "/v/b1.wav",
            key: BOARD_ROW.key(BOARD_ROW.inputs(p, job)),
        };
        appStore.setState({ project: p });
        expect(boardDrawnStates(p).get("b1")).toBe(true);

        const scene = p.scenes[0]!;
        const editor = renderToStaticMarkup(
            createElement(ThingEditor, { scene, shot, items: [], durMs: 4000, open: true, busy: false }),
        );
        expect(editor).toContain('id="thing-order-picture"');
        // A click on the picture with "Draw first" chosen, as the editor writes it.
        const order = orderWithPoint(shot.wb, "first", 0.25, 0.6);
        appStore.getState().updateScene("b1", { shots: editThing(scene, "t1", { order }).shots });
        const now = appStore.getState().project!;
        expect(now.scenes[0]!.shots![0]!.wb).toEqual({ order: { first: [[0.25, 0.6]] } });
        expect(boardDrawnStates(now).get("b1")).toBe(false);
    });
});

describe("the icon picker of a thing's editor", () => {
    it("offers the icon set's names that hold what is typed, those starting with it first", () => {
        const scene: Scene = { id: "b1", index: 0, narration: "A ship.", visualPrompt: "", board: { on: true } };
        const shot: Shot = {
            id: "i1",
            footage: "ai-image",
            visualPrompt: "",
            weight: 1,
            wb: { kind: "icon", icon: "ship" },
        };
        const editor = renderToStaticMarkup(
            createElement(ThingEditor, { scene, shot, items: [], durMs: 2000, open: true, busy: false }),
        );
        const offered = [...editor.matchAll(/<option value="([^"]+)"><\/option>/g)].map((m) => m[1]!);
        expect(offered.length).toBeGreaterThan(0);
        expect(offered.every((name) => name.includes("ship"))).toBe(true);
        expect(offered[0]!.startsWith("ship")).toBe(true);
        const all = renderToStaticMarkup(
            createElement(ThingEditor, {
                scene,
                shot: { ...shot, wb: { kind: "icon" } },
                items: [],
                durMs: 2000,
                open: true,
                busy: false,
            }),
        );
        expect([...all.matchAll(/<option value="[^"]+"><\/option>/g)]).toHaveLength(84);
    });
});

import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene, type Shot } from "../../project/document";
import { systemClock } from "../../store/clock";
import { remakeQuestion } from "./doodle";
import { SUBJECT_LINE } from "./prompts";
import {
    aiPictureCount,
    asLineArt,
    pictureFailureText,
    picturesToMake,
    portraitsFirst,
    withoutAiPictures,
} from "./pictures";

const shot = (id: string, fields: Partial<Shot>): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: "",
    weight: 1,
    ...fields,
});

/** A board with each kind of picture thing: made by a service, the user's own, to make, a note, no prompt. */
function board(id: string): Scene {
    return {
        id,
        index: 0,
        narration: "Farmers planted wheat by the river and the captain sailed home.",
        visualPrompt: "",
        board: { on: true },
        shots: [
            shot(`${id}-ai`, {
                visualPrompt: "a farmer planting wheat",
                visual: { kind: "image", source: "replicate", path: "/p/ai.png" },
                wb: { page: 2 },
            }),
            shot(`${id}-own`, {
                fromWord: 4,
                visualPrompt: "a river",
                visual: { kind: "image", source: "upload", path: "/p/own.png" },
            }),
            shot(`${id}-todo`, { fromWord: 7, visualPrompt: "Captain Ahab sailing home" }),
            shot(`${id}-note`, { fromWord: 9, wb: { kind: "text", text: "sailed home" } }),
            shot(`${id}-blank`, { fromWord: 10, visualPrompt: "  " }),
        ],
    };
}

const idsOf = (shots: readonly Shot[]) => shots.map((s) => s.id);

describe("a board's pictures", () => {
    it("lists only picture things without a picture but with a prompt as to make", () => {
        expect(idsOf(picturesToMake(board("b")))).toEqual(["b-todo"]);
    });

    it("counts and clears only pictures an image service made", () => {
        const scenes = [board("a"), board("b"), { ...board("c"), shots: [] }];
        expect(aiPictureCount(scenes)).toBe(2);
        const cleared = withoutAiPictures(scenes[0]!);
        expect(cleared.shots!.map((s) => s.visual?.path)).toEqual([
            undefined,
            "/p/own.png",
            undefined,
            undefined,
            undefined,
        ]);
        expect(idsOf(picturesToMake(cleared))).toEqual(["a-ai", "a-todo"]);
        expect(withoutAiPictures(scenes[2]!)).toBe(scenes[2]);
    });

    it("remakes service pictures as line drawings, once, and leaves the user's own and its other settings", () => {
        const once = asLineArt(board("b"));
        const twice = asLineArt({
            ...once,
            shots: once.shots!.map((s) => (s.id === "b-ai" ? { ...s, visual: board("b").shots![0]!.visual } : s)),
        });
        for (const out of [once, twice]) {
            const [ai, own, todo] = out.shots!;
            expect(ai!.visual).toBeUndefined();
            expect(ai!.visualPrompt).toBe(`a farmer planting wheat, ${SUBJECT_LINE}`);
            expect(ai!.wb).toEqual({ page: 2, recipe: "lineart" });
            expect(own).toEqual(board("b").shots![1]);
            expect(todo).toEqual(board("b").shots![2]);
        }
    });
});

describe("the Boards stage's picture texts", () => {
    it.each([
        [[], undefined],
        [
            [3],
            "A picture on board 3 could not be made. Press Auto fill or Generate assets to try again; until then its words are written instead.",
        ],
        [
            [1, 1, 4],
            "3 pictures could not be made. Press Auto fill or Generate assets to try again; until then its words are written instead.",
        ],
    ])("failures on boards %j", (boards, want) => expect(pictureFailureText(boards)).toBe(want));

    const two = [board("a"), { ...board("b"), shots: [board("b").shots![2]!] }, board("c")];
    it.each([
        [undefined, "This makes all 2 AI pictures in this video again"],
        [1, "This makes the 1 AI picture on board 1 again"],
        [2, undefined],
    ])("the remake question for board %s", (at, start) => {
        const text = remakeQuestion(two, at);
        if (start === undefined) expect(text).toBeUndefined();
        else
            expect(text).toBe(
                `${start} with the provider, model and style chosen now. Your own pictures stay as they are.`,
            );
    });
});

describe("portraits before a board's pictures", () => {
    const cast = [
        { id: "ahab", name: "Captain Ahab", description: "a tall sailor", images: [] },
        { id: "mary", name: "Mary", description: "his wife", images: [] },
        { id: "ishmael", name: "Captain", description: "", images: ["/p/c.png"] },
    ];
    const project = (extra: Partial<Project>): Project => {
        const p = newProject(systemClock);
        return { ...p, consistency: true, cast, auto: { ...p.auto, imageProvider: "runware" }, ...extra };
    };
    it.each([
        ["a character a picture to make names, without a picture", {}, ["ahab"]],
        ["characters not kept the same", { consistency: false }, []],
        ["portraits skipped", { skipPortraits: true }, []],
        [
            "a service that cannot send them",
            { auto: { ...newProject(systemClock).auto, imageProvider: "replicate" } },
            [],
        ],
    ])("%s", (_, extra, want) => {
        expect(portraitsFirst(project(extra), board("b")).map((c) => c.id)).toEqual(want);
    });
});

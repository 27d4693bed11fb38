import { describe, expect, it } from "vitest";
import { newProject, type Scene, type Shot } from "../../project/document";
import { systemClock } from "../../store/clock";
import { imageRequestFor } from "../director/pictures";
import {
    BOARD_PICTURE_LINE,
    boardImagePrompt,
    boardPictureSubject,
    DRAWN_STYLES,
    drawnSubjectPrompt,
    shotNeedsNoPicture,
    SUBJECT_LINE,
} from "./prompts";

const scene = (narration: string): Scene => ({ id: "s", index: 0, narration, visualPrompt: "", board: { on: true } });
const shot = (visualPrompt: string, fromWord = 0, wb?: Record<string, unknown>): Shot => ({
    id: "k",
    footage: "ai-image",
    visualPrompt,
    weight: 1,
    fromWord,
    wb,
});

describe("board picture prompts", () => {
    it.each([
        [
            "drops photographic parts, keeps the subject and a trailing parenthesis",
            "A blurred lighthouse on a cliff, golden hour light, red roof, shallow depth of field (1890s)",
            undefined,
            `A lighthouse on a cliff, red roof (1890s). ${BOARD_PICTURE_LINE}`,
        ],
        [
            "adds the setting",
            "A farmer, cinematic",
            "ancient Egypt",
            `A farmer (setting: ancient Egypt). ${BOARD_PICTURE_LINE}`,
        ],
        [
            "keeps a prompt already made for a board",
            `A cat. ${BOARD_PICTURE_LINE}`,
            "x",
            `A cat. ${BOARD_PICTURE_LINE}`,
        ],
    ])("%s", (_, prompt, setting, want) =>
        expect(
            boardImagePrompt(
                { cast: [], imageStyle: DRAWN_STYLES[0]!, boardWorld: setting },
                scene("A farmer walked to the lighthouse."),
                shot(prompt),
                {},
            ),
        ).toBe(want),
    );

    it("asks for a drawable subject once", () => {
        expect(drawnSubjectPrompt("a fox")).toBe(`a fox, ${SUBJECT_LINE}`);
        expect(drawnSubjectPrompt(drawnSubjectPrompt("a fox"))).toBe(`a fox, ${SUBJECT_LINE}`);
    });

    it.each([
        [
            "a cast name does what the words say",
            "Mara",
            "It rained. Mara carried the heavy baskets to the market. Then night fell.",
            2,
            'Mara, shown doing what these words say: "Mara carried the heavy baskets to the market.", in a pose of their own, not a portrait',
        ],
        [
            "a short prompt is drawn as the words describe it, at the nearest word naming it",
            "old baskets",
            "It rained all day. Mara carried the heavy baskets to the market. Then night fell.",
            0,
            'old baskets, drawn as these words describe it: "Mara carried the heavy baskets to the market."',
        ],
        ["a longer prompt stays", "a woman carrying baskets", "Mara carried baskets.", 0, "a woman carrying baskets"],
    ])("%s", (_, prompt, narration, fromWord, want) =>
        expect(boardPictureSubject(scene(narration), shot(prompt, fromWord), ["Mara"])).toBe(want),
    );

    it("keeps at most 18 words around the word", () => {
        const long = Array.from({ length: 40 }, (_, i) => `w${i}`).join(" ") + ".";
        const got = boardPictureSubject(scene(long), shot("thing", 30), []);
        const quoted = /"(.*)"/u.exec(got)![1]!;
        expect(quoted.split(" ")).toHaveLength(18);
        expect(quoted).toContain("w30");
    });

    it.each([
        [{ kind: "text" }, true],
        [{ kind: "picture" }, false],
        [undefined, false],
    ])("a shot with %j needs no picture: %s", (wb, want) =>
        expect(shotNeedsNoPicture({ board: { on: true } }, shot("x", 0, wb))).toBe(want),
    );
});

describe("the image request of a picture drawn on a board", () => {
    const NARRATION = "The captain sailed at dawn. Mara waved from the quay as the ship left the harbour.";
    const request = (
        prompt: string,
        change: { style?: string; board?: boolean; loc?: string; world?: string; consistency?: boolean } = {},
    ) => {
        const p = newProject(systemClock);
        p.imageStyle = change.style ?? "whiteboard-drawing";
        p.consistency = change.consistency ?? true;
        if (change.world) p.boardWorld = change.world;
        p.storyBible = { locations: [{ id: "L1", name: "Quay", desc: "a stone quay in 1850" }] };
        p.cast = [{ id: "c1", name: "Mara", description: "red shawl", images: [] }];
        const k: Shot = { ...shot(prompt, 5), ...(change.loc ? { loc: change.loc } : {}) };
        p.scenes = [{ ...scene(NARRATION), board: { on: change.board ?? true }, shots: [k] }];
        return imageRequestFor(p, "s", k).sceneDescription;
    };

    it.each([
        [
            "a photographic prompt loses its photo words and gains the place and the board line",
            request("A tall ship leaving port, golden hour light, three masts, cinematic", { loc: "L1" }),
            `A tall ship leaving port, three masts (setting: a stone quay in 1850). ${BOARD_PICTURE_LINE}`,
        ],
        [
            "a short prompt becomes what the words say, in the video's drawn world",
            request("ship", { world: "a harbour town of the 1850s" }),
            `ship, drawn as these words describe it: "Mara waved from the quay as the ship left the harbour." (setting: a harbour town of the 1850s). ${BOARD_PICTURE_LINE}`,
        ],
        [
            "a cast name shows the person doing what is said, with their looks",
            request("Mara"),
            `Mara, shown doing what these words say: "Mara waved from the quay as the ship left the harbour.", in a pose of their own, not a portrait (Mara: red shawl). ${BOARD_PICTURE_LINE}`,
        ],
        [
            "a style not made for drawing asks for a line drawing as well",
            request("A lighthouse on a cliff", { style: "cinematic" }),
            `A lighthouse on a cliff. ${BOARD_PICTURE_LINE}, ${SUBJECT_LINE}`,
        ],
        [
            "a picture remade as line art keeps its whole line-drawing line, once, at the end",
            request(drawnSubjectPrompt("A lighthouse on a cliff")),
            `A lighthouse on a cliff. ${BOARD_PICTURE_LINE}, ${SUBJECT_LINE}`,
        ],
        [
            "a scene that is not a board sends its prompt as before",
            request("A tall ship leaving port, golden hour light", { board: false, loc: "L1" }),
            "A tall ship leaving port, golden hour light (setting: a stone quay in 1850)",
        ],
    ])("%s", (_why, sent, want) => {
        expect(sent).toBe(want);
    });
});

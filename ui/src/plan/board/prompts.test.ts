import { describe, expect, it } from "vitest";
import type { Scene, Shot } from "../../project/document";
import {
    BOARD_PICTURE_LINE,
    boardPicturePrompt,
    boardPictureSubject,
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
    ])("%s", (_, prompt, setting, want) => expect(boardPicturePrompt(undefined, prompt, setting)).toBe(want));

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

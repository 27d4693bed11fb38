import { describe, expect, it } from "vitest";
import { selectedScene, selectionForScene, selectionWhilePlaying, type Selection } from "./selection";

describe("one selection shared with the preview", () => {
    const scene2: Selection = { type: "scene", index: 2, shotId: "s2b" };
    const caption: Selection = { type: "caption", key: "c7", sceneIndex: 2 };
    const clip: Selection = { type: "clip", trackId: "t1", clipId: "k1" };
    const cut: Selection = { type: "cut", key: "cut-1" };

    it.each([
        ["a scene", scene2, 2],
        ["a caption", caption, 2],
        ["a clip", clip, undefined],
        ["a cut", cut, undefined],
        ["nothing", null, undefined],
    ])("the scene of %s", (_, s, want) => {
        expect(selectedScene(s)).toBe(want);
    });

    it.each([
        ["keeps a selection inside the chosen scene", scene2, 2, scene2],
        ["keeps a caption of the chosen scene", caption, 2, caption],
        ["moves to another scene", scene2, 4, { type: "scene", index: 4 }],
        ["replaces a clip", clip, 1, { type: "scene", index: 1 }],
        ["replaces nothing", null, 0, { type: "scene", index: 0 }],
    ])("%s", (_, current, index, want) => {
        expect(selectionForScene(current, index)).toEqual(want);
    });

    // While the preview plays, a chosen scene follows the scene being played; a cut, a clip or a caption the user is
    // looking at stays.
    it.each([
        ["moves a scene to the scene played", scene2, 3, { type: "scene", index: 3 }],
        ["keeps a scene already played", scene2, 2, scene2],
        ["keeps a caption", caption, 3, caption],
        ["keeps a clip", clip, 3, clip],
        ["keeps a cut", cut, 3, cut],
        ["keeps nothing", null, 3, null],
    ])("while playing, %s", (_, current, index, want) => {
        expect(selectionWhilePlaying(current, index)).toEqual(want);
    });
});

import { describe, expect, it } from "vitest";
import { foundText, newMember, styleLockLine, withPhoto, type Member } from "./castModel";

const m = (id: string): Member => ({ id, name: id, description: "", images: [] });

describe("Cast & style texts", () => {
    it.each([
        [[], [], 0, "No recurring people found in the script."],
        [[m("a")], [m("a")], 1, "Everyone in the script is already in the cast."],
        [[], [m("a")], 1, "Found 1 new character."],
        [[m("a")], [m("a"), m("b"), m("c")], 3, "Found 2 new characters."],
    ])("find characters %#", (before, after, n, text) => expect(foundText(before, after, n)).toBe(text));

    it.each([
        [undefined, "Off. Each image follows the text style only."],
        [{ enabled: true }, "Add a picture without people, or open any image and choose Style anchor."],
        [
            { enabled: true, image: "refs/style.png" },
            "Every AI image matches this picture's look. Use one without people, or its face can turn up in every shot.",
        ],
    ])("style lock %j", (styleLock, text) => expect(styleLockLine({ styleLock })).toBe(text));

    it("keeps at most three photos, the main one first, and makes unique members", () => {
        let a = m("a");
        for (const p of ["1", "2", "3", "4", "2"]) a = withPhoto(a, p);
        expect(a.images).toEqual(["1", "3", "2"]);
        const first = newMember([], 36);
        expect(newMember([first], 36).id).not.toBe(first.id);
    });
});

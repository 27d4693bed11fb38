import { describe, expect, it } from "vitest";
import type { Project } from "../../project/document";
import {
    castPhotosNote,
    foundText,
    newMember,
    styleLockLine,
    styleServiceNote,
    withPhoto,
    type Member,
} from "./castModel";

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

describe("what reaches the image model", () => {
    const STYLE_SERVICE =
        "Style pictures are only sent to Runware and the Lumarro Image Server. Switch to one of them (on Runware, pick a model that reads references).";
    const NO_PHOTOS =
        "The chosen model can't read photos, so only names and looks reach it. Pick a Runware model under “Keeps faces & style”.";
    it.each([
        {
            name: "a service that sends no pictures",
            provider: "replicate",
            model: undefined,
            style: STYLE_SERVICE,
            photos: NO_PHOTOS,
        },
        {
            name: "a model that reads none",
            provider: "runware",
            model: { label: "FLUX.2 Klein", maxRefs: 0 },
            style: "FLUX.2 Klein can't read reference images, so the picture is skipped. Seedream 4.5, Muse Image, Nano Banana and FLUX.2 Pro can.",
            photos: NO_PHOTOS,
        },
        {
            name: "a model that reads them",
            provider: "runware",
            model: { label: "Seedream 4.5", maxRefs: 4 },
            style: undefined,
            photos: undefined,
        },
        { name: "a model not listed yet", provider: "lumarro", model: undefined, style: undefined, photos: undefined },
    ])("$name", ({ provider, model, style, photos }) => {
        const project = { auto: { imageProvider: provider } } as Pick<Project, "auto">;
        expect(styleServiceNote(project, model)).toBe(style);
        expect(castPhotosNote(project, model)).toBe(photos);
    });
});

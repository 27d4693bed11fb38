import { describe, expect, it } from "vitest";
import { readCustomStyles, readOwnCharacters, removeOwnCharacter, writeCustomStyles } from "./ownLists";
import { Prefs, type StorageLike } from "./storage";

function prefs(init: Record<string, string> = {}) {
    const data = new Map(Object.entries(init));
    const s: StorageLike = {
        getItem: (k) => data.get(k) ?? null,
        setItem: (k, v) => void data.set(k, v),
        removeItem: (k) => void data.delete(k),
    };
    return { prefs: new Prefs(s), data };
}

describe("the user's own lists in local storage", () => {
    it("keeps only own characters from storage and clears the channel host with its character", () => {
        const { prefs: p, data } = prefs({
            "lumarro.characters": JSON.stringify([
                { id: "own:1", face: "dog" },
                { id: "anchor", face: "human" },
                { id: "own:2" },
                "x",
            ]),
            "lumarro.channelHost": "own:1",
        });
        expect(readOwnCharacters(p).map((c) => c.id)).toEqual(["own:1"]);
        removeOwnCharacter(p, "own:1");
        expect(data.has("lumarro.channelHost")).toBe(false);
        expect(readOwnCharacters(p)).toEqual([]);
    });

    it("reads back only complete custom styles", () => {
        const { prefs: p } = prefs();
        writeCustomStyles(p, [
            { id: "custom:a", label: "A", prompt: " soft ", createdAt: 1 },
            { id: "custom:b", label: "", prompt: "x", createdAt: 2 },
        ]);
        expect(readCustomStyles(p).map((s) => s.id)).toEqual(["custom:a"]);
        expect(readCustomStyles(prefs({ "lumarro.customStyles": "not json" }).prefs)).toEqual([]);
    });
});

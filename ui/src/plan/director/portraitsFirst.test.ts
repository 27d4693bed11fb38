import { describe, expect, it } from "vitest";
import type { Project } from "../../project/document";
import {
    drawPortraits,
    generatePortraitsLabel,
    missingPortraits,
    portraitsFirstText,
    withoutPortraitsLabel,
} from "./portraitsFirst";

type Member = NonNullable<Project["cast"]>[number];

const member = (id: string, name: string, images: string[] = []): Member => ({ id, name, description: "", images });
const CAST = [
    member("c_mara", "Mara"),
    member("c_tom", "Tom", ["refs/tom.png"]),
    member("c_nameless", ""),
    member("c_ada", "Ada Lind"),
];
const shot = (visualPrompt: string, characterIds?: string[]) => ({ visualPrompt, characterIds });

describe("the people to draw before filling", () => {
    it.each([
        { name: "named in a prompt, without a photo", shots: [shot("Mara at the helm")], want: ["c_mara"] },
        { name: "a photo already there", shots: [shot("Tom at the helm")], want: [] },
        { name: "a name only inside another word", shots: [shot("Tomas and Maraud on deck")], want: [] },
        {
            name: "the shot's own characters win over the prompt",
            shots: [shot("Mara at the helm", ["c_ada"])],
            want: ["c_ada"],
        },
        { name: "a member without a name is never matched", shots: [shot("x", ["c_nameless"])], want: [] },
        {
            name: "each person once, in cast order",
            shots: [shot("ada lind waves"), shot("Mara and Ada Lind"), shot("Mara alone")],
            want: ["c_mara", "c_ada"],
        },
    ])("$name", ({ shots, want }) => {
        const p = { cast: CAST, consistency: true };
        expect(missingPortraits(p, shots).map((c) => c.id)).toEqual(want);
    });

    it.each([
        ["characters are not kept consistent", { consistency: false }],
        ["the user said to go on without portraits", { consistency: true, skipPortraits: true }],
    ])("asks about nobody when %s", (_why, over) => {
        expect(missingPortraits({ cast: CAST, ...over }, [shot("Mara and Ada Lind")])).toEqual([]);
    });

    it("words the question and its ways on", () => {
        expect(portraitsFirstText(2)).toBe(
            "2 characters in these shots have no portrait yet. A portrait is what keeps a face the same in every picture, and each one is one image from your provider.",
        );
        expect(generatePortraitsLabel(2)).toBe("Generate 2 portraits");
        expect(withoutPortraitsLabel({ styleLock: { enabled: true, image: "refs/style.png" } })).toBe("Use style only");
        expect(withoutPortraitsLabel({ styleLock: { enabled: false } })).toBe("Continue without portraits");
    });
});

describe("drawing portraits one at a time", () => {
    const three = [member("a", "Ann"), member("b", "Ben"), member("c", "Cy")];
    it.each([
        { name: "all drawn", fails: [], stopAfter: 9, drawn: ["a", "b", "c"], failed: [], stopped: false },
        {
            name: "a failure never stops the others",
            fails: ["b"],
            stopAfter: 9,
            drawn: ["a", "b", "c"],
            failed: ["Ben"],
            stopped: false,
        },
        {
            name: "stopping starts no further portrait",
            fails: [],
            stopAfter: 1,
            drawn: ["a"],
            failed: [],
            stopped: true,
        },
    ])("$name", async ({ fails, stopAfter, drawn, failed, stopped }) => {
        const started: string[] = [];
        const progress: string[] = [];
        const out = await drawPortraits(
            three,
            async (m) => {
                started.push(m.id);
                if (fails.includes(m.id)) throw new Error("the service refused it");
            },
            (i, n) => progress.push(`${i}/${n}`),
            () => started.length >= stopAfter,
        );
        expect(started).toEqual(drawn);
        expect(progress).toEqual(drawn.map((_, i) => `${i + 1}/3`));
        expect(out.failed.map((f) => f.name)).toEqual(failed);
        expect(out.stopped).toBe(stopped);
    });

    it("tries again only the ones that failed", async () => {
        const started: string[] = [];
        const first = await drawPortraits(
            three,
            async (m) => {
                started.push(m.id);
                if (m.id !== "a") throw new Error("busy");
            },
            () => undefined,
            () => false,
        );
        const again = three.filter((m) => first.failed.some((f) => f.id === m.id));
        const second = await drawPortraits(
            again,
            async (m) => void started.push(m.id),
            () => undefined,
            () => false,
        );
        expect(started).toEqual(["a", "b", "c", "b", "c"]);
        expect(second.failed).toEqual([]);
    });
});

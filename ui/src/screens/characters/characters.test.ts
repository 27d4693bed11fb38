import { describe, expect, it } from "vitest";
import { characterFileText, HOST_PRESETS, NOT_JSON } from "../../tables/characters";
import { Prefs, type StorageLike } from "../../store/storage";
import {
    characterShelf,
    duplicateName,
    importCharacters,
    markedSwatch,
    newFromPreset,
    fitFigure,
    previewFrame,
    previewLine,
    previewMouth,
    previewState,
    previewTiming,
    selectionAfterDelete,
    showsHairColour,
    showsHatColour,
} from "./charactersModel";

function memory(): StorageLike {
    const m = new Map<string, string>();
    return {
        getItem: (k) => m.get(k) ?? null,
        setItem: (k, v) => void m.set(k, v),
        removeItem: (k) => void m.delete(k),
    };
}

function shelf() {
    let n = 0;
    return characterShelf(new Prefs(memory()), () => `own:${++n}`);
}

describe("talking preview", () => {
    it.each([
        ["Hi.", [[400, 650]], 1970],
        ["Hi, you", [[400, 650, 850, 1155]], 1155 + 60 + 900],
        ["A 42", [[400, 595, 655, 905]], 905 + 60 + 900],
    ])("times %j", (line, spans, loop) => {
        const t = previewTiming(line);
        expect(t.words.flatMap((w) => [w.startMs, w.endMs])).toEqual(spans[0]);
        expect(t.loopMs).toBe(loop);
    });

    it("says the greeting when the line is blank", () => {
        expect(previewLine("  ", "Ada")).toBe("Hello, I'm Ada. Welcome back to the channel!");
        expect(previewLine("Hey", "Ada")).toBe("Hey");
    });
});

describe("the user's characters", () => {
    it("cuts names to 40 characters, also for a duplicate", () => {
        const s = shelf();
        const c = s.put({ ...HOST_PRESETS[0], id: "anchor", name: "N".repeat(45) })!;
        expect(c.id).toBe("own:1");
        expect(c.name).toHaveLength(40);
        expect(duplicateName(c.name)).toBe("N".repeat(40));
        expect(duplicateName("Ada")).toBe("Ada copy");
        // Putting it again with its own id replaces it.
        s.put({ ...c, name: "Ada" });
        expect(s.list().map((x) => x.name)).toEqual(["Ada"]);
    });

    it("clears the channel host when that character is deleted", () => {
        const s = shelf();
        const a = newFromPreset(s, HOST_PRESETS[0]!)!;
        const b = newFromPreset(s, HOST_PRESETS[1]!)!;
        expect(a.name).toBe("My news anchor");
        s.setChannelHost(b.id);
        s.remove(a.id);
        expect(s.channelHost()).toBe(b.id);
        s.remove(b.id);
        expect(s.channelHost()).toBeUndefined();
        expect(s.list()).toEqual([]);
    });

    it("imports three files with one bad: only the error shows, two are stored, the last good is selected", async () => {
        const s = shelf();
        const files: Record<string, string> = {
            "/in/a.json": characterFileText({ ...HOST_PRESETS[2]!, name: "Ada" }),
            "C:\\in\\bad.json": "{not json",
            "/in/c.json": characterFileText({ ...HOST_PRESETS[3]!, name: "Cy" }),
        };
        const out = await importCharacters(Object.keys(files), async (p) => files[p]!, s);
        expect(out.error).toBe(`bad.json: ${NOT_JSON}`);
        expect(out.message).toBeUndefined();
        expect(s.list().map((c) => c.name)).toEqual(["Ada", "Cy"]);
        expect(out.selected).toBe(s.list()[1]!.id);
    });

    it.each([
        [["/a.json"], "Imported Ada."],
        [["/a.json", "/a.json"], "Imported 2 characters."],
    ])("notes a clean import of %j", async (paths, message) => {
        const text = characterFileText({ ...HOST_PRESETS[0]!, name: "Ada" });
        const out = await importCharacters(paths, async () => text, shelf());
        expect(out).toMatchObject({ message, error: undefined });
    });

    it("selects the next character after a delete, else the previous", () => {
        const list = ["a", "b", "c"].map((id) => ({ ...HOST_PRESETS[0]!, id }));
        expect(selectionAfterDelete(list, "b")).toBe("c");
        expect(selectionAfterDelete(list, "c")).toBe("b");
        expect(selectionAfterDelete([list[0]!], "a")).toBeUndefined();
    });

    it("shows the hair and hat colours where they apply and marks swatches in lower case", () => {
        const base = HOST_PRESETS[0]!;
        expect([showsHairColour(base), showsHatColour(base)]).toEqual([true, false]);
        const fedora = { ...base, hat: "fedora" };
        expect([showsHairColour(fedora), showsHatColour(fedora)]).toEqual([false, true]);
        expect(showsHairColour({ ...fedora, beard: true })).toBe(true);
        expect(showsHairColour({ ...base, hat: "crown" })).toBe(true);
        expect(showsHatColour({ ...base, hat: "none" })).toBe(false);
        expect(markedSwatch(["#3B2A20", "#ffffff"], "#3b2a20")).toBe("#3B2A20");
        expect(markedSwatch(["#ffffff"], "#123456")).toBeUndefined();
    });
});

describe("talking preview figure", () => {
    const timing = previewTiming("Hi there.");
    const mouth = previewMouth(timing);

    it("opens the mouth only on words, and turns from standing to the chosen pose from 0.15 s", () => {
        // "Hi" is said from 400 to 650 ms, "there." from 710 to 1125 ms.
        expect(previewState(mouth, 100, "wave", "happy")).toMatchObject({ jaw: 0, shape: "X" });
        expect(previewState(mouth, 500, "wave", "happy").jaw).toBeGreaterThan(0.3);
        expect(previewState(mouth, 900, "wave", "happy").jaw).toBeGreaterThan(0.3);
        expect(previewState(mouth, timing.loopMs - 100, "wave", "happy")).toMatchObject({ jaw: 0, shape: "X" });
        expect(previewState(mouth, 0, "wave", "happy").pose).toMatchObject({ R: [10, -6] });
        expect(previewState(mouth, 1000, "wave", "happy").pose).toMatchObject({ R: [140, 25], hand: "open" });
        expect(previewState(mouth, 1000, "idle", "sad")).toMatchObject({ mood: "sad", pose: { R: [10, -6] } });
    });

    it("talks with the host's own mouth track: the frames of a host clip made from the same words", () => {
        expect(mouth.frames).toBe(Math.ceil((timing.loopMs / 1000) * 30) + 1);
        expect(mouth.source).toBe("sound");
        for (const ms of [450, 600, 800, 1000])
            expect(previewState(mouth, ms, "wave", "happy").shape).toBe(mouth.shapes[Math.round((ms / 1000) * 30)]);
    });

    it("moves the same way on every loop (seed 3)", () => {
        expect(previewState(mouth, 777, "point", "neutral")).toEqual(previewState(mouth, 777, "point", "neutral"));
    });

    it("fits a span of figure space in the middle of a canvas", () => {
        const f = fitFigure(100, 200, 250, -700, -100);
        expect(f.scale).toBeCloseTo(0.2);
        expect(f.y + -700 * f.scale).toBeCloseTo(40);
        expect(f.y + -100 * f.scale).toBeCloseTo(160);
    });

    it("stands the host box on the bottom edge of the 16:9 preview, on the left", () => {
        const f = previewFrame(640, 360);
        expect(f.y + 30 * f.scale).toBeCloseTo(360);
        expect(f.x - 390 * f.scale).toBeCloseTo(0.06 * 640);
        expect(f.y - 650 * f.scale).toBeGreaterThan(0);
    });
});

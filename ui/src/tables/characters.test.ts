import { describe, expect, it } from "vitest";
import {
    characterFileName,
    characterFileText,
    characterFromPreset,
    cleanCharacter,
    readCharacterFile,
    refreshProjectCharacters,
    sameCharacter,
    HOST_PRESETS,
    NOT_A_CHARACTER,
    NOT_JSON,
} from "./characters";
import { HOST_LIBRARY } from "./hostLibrary";
import {
    boosterWords,
    normaliseStylePrompt,
    promptForEditing,
    promptUnfinished,
    completeCustomStyles,
    selectStyle,
    styleText,
    STARTER_STYLES,
    STYLE_TEMPLATE,
} from "./customStyles";

describe("character records", () => {
    it("imports a messy character file with safe values under a new own id", () => {
        const text = JSON.stringify({
            kind: "lumarro-character",
            version: 1,
            character: {
                name: "  Ann \t  Lee ",
                face: "cat",
                hat: "fedora",
                skin: "red",
                glasses: "yes",
                beard: true,
                shirtText: "  way   too long a shirt text ",
            },
        });
        const c = readCharacterFile(text, "own:new1");
        expect(c).toEqual({
            id: "own:new1",
            name: "Ann Lee",
            face: "human",
            hat: "fedora",
            outfit: "suit",
            skin: "#f2c6a0",
            color: "#2f4a7a",
            accent: "#c0392b",
            beard: true,
            shirtText: "way too long a",
        });
    });

    it.each([
        ["a number", "42", NOT_A_CHARACTER],
        ["plain text", "hello there", NOT_JSON],
        ["an object without face, outfit or hat", '{"name":"x"}', NOT_A_CHARACTER],
    ])("refuses %s", (_n, text, message) => {
        expect(() => readCharacterFile(text)).toThrow(message);
    });

    it("reads a bare record and writes the file without the id", () => {
        const c = readCharacterFile('{"name":"","outfit":"toga","hair":"#ABCDEF","hatColor":"blue"}', "own:z");
        expect(c).toMatchObject({ name: "My host", outfit: "toga", hair: "#abcdef" });
        expect(c.hatColor).toBeUndefined();
        const text = characterFileText(c);
        expect(JSON.parse(text)).toEqual({ kind: "lumarro-character", version: 1, character: { ...c, id: undefined } });
        expect(text).toContain('\n  "kind"');
        expect(characterFileName({ name: 'a/b:c*?"<>|' })).toBe("a b c.json");
        expect(characterFileName({ name: "///" })).toBe("character.json");
    });

    it("keeps every preset and library character as it is when cleaned", () => {
        for (const c of [...HOST_PRESETS, ...HOST_LIBRARY]) expect(cleanCharacter(c, c.id), c.id).toEqual(c);
    });

    it("compares characters without id, absent, false and empty values", () => {
        const a = characterFromPreset(HOST_PRESETS[0]!, undefined, "own:a");
        expect(a.name).toBe("My news anchor");
        expect(sameCharacter(a, { ...a, id: "own:b", shirtText: "" } as typeof a)).toBe(true);
        expect(sameCharacter(a, { ...a, glasses: true })).toBe(false);
    });

    it("refreshes a project's copy from the user's list when they differ", () => {
        const mine = characterFromPreset(HOST_PRESETS[1]!, "Sam", "own:s");
        const out = refreshProjectCharacters(
            [
                { ...mine, accent: "#000000" },
                { id: "other", face: "robot" },
            ],
            [mine],
        );
        expect(out[0]).toEqual(mine);
        expect(out[1]).toEqual({ id: "other", face: "robot" });
    });
});

describe("custom styles", () => {
    it("normalises a prompt into one line per idea", () => {
        expect(normaliseStylePrompt("# Style\n- **Medium**: oil paint,\n\n* Colours:   warm;  \n• Mood: calm...")).toBe(
            "Style; Medium: oil paint; Colours: warm; Mood: calm",
        );
        expect(Array.from(normaliseStylePrompt("x".repeat(3000)))).toHaveLength(2500);
    });

    it("turns labelled parts back into lines for editing", () => {
        const stored = normaliseStylePrompt(STARTER_STYLES[0]!.prompt);
        expect(stored).toBe(
            "Medium: 1970s 35mm film photograph; Colours: warm faded oranges and browns, teal shadows; Lighting: natural light suited to the scene; Texture: visible film grain, slight softness, light vignette; Mood: nostalgic and warm; Framing: candid eye-level shots",
        );
        expect(promptForEditing(stored).split("\n")).toHaveLength(6);
        expect(promptForEditing("soft light; warm tones")).toBe("soft light; warm tones");
    });

    it("flags unfinished prompts and quality boosters", () => {
        expect(promptUnfinished(STYLE_TEMPLATE)).toBe(true);
        expect(STYLE_TEMPLATE.split("\n").map((l) => l.split(":")[0])).toEqual([
            "Medium",
            "Colours",
            "Lighting",
            "Texture",
            "Mood",
            "Framing",
        ]);
        expect(boosterWords("Masterpiece, 8k, ultra-detailed, HDR and best quality photo").sort()).toEqual(
            ["8k", "HDR", "Masterpiece", "best quality", "ultra-detailed"].sort(),
        );
        expect(boosterWords("a calm 35mm film look")).toEqual([]);
    });

    it("loads only complete custom styles and sends the right style text", () => {
        const styles = completeCustomStyles([
            { id: "custom:a", label: "A", prompt: " soft ", createdAt: 1 },
            { id: "custom:b", label: "", prompt: "x" },
            { id: "other", label: "C", prompt: "x" },
        ]);
        expect(styles.map((s) => s.id)).toEqual(["custom:a"]);
        expect(selectStyle("custom:a", styles[0])).toEqual({
            imageStyle: "custom:a",
            customStyle: { id: "custom:a", label: "A", prompt: " soft " },
        });
        expect(styleText({ imageStyle: "custom:a" }, styles)).toBe("soft");
        expect(styleText({ imageStyle: "custom:gone" }, styles)).toBe("");
        expect(styleText({ imageStyle: "ghibli" })).toBe("ghibli");
    });
});

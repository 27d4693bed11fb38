import { describe, expect, it } from "vitest";
import { sceneSheet, sheetId } from "./sceneSheet";

const SCENES = [
    { startMs: 0, endMs: 7500, text: "It began, as these things do, with a letter." },
    { startMs: 7500, endMs: 15000, text: 'Nobody read it. "Not yet," she said.' },
    { startMs: 15000, endMs: 3723000, text: "" },
];

describe("scene sheet", () => {
    it("writes the three files as kept in goldens/ (CR LF, id, CSV quoting)", async () => {
        const sheet = sceneSheet("The Letter", "letter.wav", SCENES, "16:9");
        expect(sheet.folder).toBe("The Letter scenes");
        for (const [name, text] of Object.entries(sheet.files))
            await expect(text).toMatchFileSnapshot(`./goldens/${name}`);
    });

    it.each([
        ["zero-padded to six", [{ startMs: 0, endMs: 1, text: "" }]],
        ["of the scenes' times only", SCENES],
    ])("the id is six base-36 capitals: %s", (_, scenes) => {
        expect(sheetId(scenes)).toMatch(/^[0-9A-Z]{6}$/);
        expect(sheetId(scenes)).toBe(sheetId(scenes.map((s) => ({ ...s, text: "other" }))));
    });

    it("changes with any time; numbers widen past 99 scenes; portrait shape; unnamed", () => {
        expect(sheetId(SCENES)).not.toBe(sheetId([{ ...SCENES[0]!, endMs: 7400 }, ...SCENES.slice(1)]));
        const many = Array.from({ length: 120 }, (_, i) => ({
            startMs: i * 1000,
            endMs: (i + 1) * 1000,
            text: `s${i}`,
        }));
        const sheet = sceneSheet("", "a.mp3", many, "9:16");
        expect(sheet.folder).toBe("My video scenes");
        expect(sheet.files["scene_sheet.csv"]!.split("\r\n")[1]).toBe("001,0:00,0:01,1.0,001.jpg,s0");
        expect(sheet.files["scene_sheet.txt"]!.split("\r\n")[2]).toBe(
            "120 scenes · make one picture or clip for each · vertical 9:16 (1080 × 1920)",
        );
    });
});

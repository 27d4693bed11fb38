import { describe, expect, it } from "vitest";
import { matchCameraPreset, moveForMotionWord, randomCameraMove, CAMERA_PRESETS } from "./camera";
import { IMAGE_STYLES, STYLE_CATEGORIES } from "./styles";
import { BUILTIN_VOICES, defaultVoiceName } from "./voices";
import { LANGUAGES, NOVA2_LANGUAGES, NOVA3_LANGUAGES, languageName } from "./languages";
import { captionsHidden, cardKind } from "./catalog";
import { sourceLabel, offeredImageServices } from "./services";
import { directorShotCount, visualPromptCount } from "./pacings";
import { resolveVision, fixLlmModel } from "./models";
import { HOST_LIBRARY } from "./hostLibrary";
import { HOST_PRESETS, findCharacter } from "./characters";

describe("camera moves", () => {
    it.each([
        [{ enabled: true, startZoom: 1, endZoom: 1.0702 }, "zoom-in"],
        [{ enabled: true, startZoom: 1, endZoom: 1.08 }, "custom"],
        [{ enabled: false, startZoom: 1, endZoom: 1.07 }, "custom"],
        [{ enabled: false, startZoom: 1, endZoom: 1 }, "off"],
        [{ enabled: true, startZoom: 1.1, endZoom: 1, startX: 0.75, startY: 0.4 }, "zoom-out-wide"],
    ])("%j matches %s", (move, id) => {
        expect(matchCameraPreset(move)).toBe(id);
    });

    it("never draws the preset the current move matches, nor a disabled one", () => {
        let i = 0;
        const seq = () => (i++ * 0.37) % 1;
        const zoomIn = CAMERA_PRESETS.find((p) => p.id === "zoom-in")!.move;
        for (let k = 0; k < 200; k++) {
            const m = randomCameraMove(seq, zoomIn);
            expect(m.enabled).toBe(true);
            expect(matchCameraPreset(m)).not.toBe("zoom-in");
        }
    });

    it("maps the director's motion words", () => {
        expect(moveForMotionWord("left", () => 0)).toMatchObject({
            startZoom: 1.12,
            endZoom: 1.12,
            startX: 0.75,
            endX: 0.25,
        });
        expect(moveForMotionWord("still", () => 0, undefined, true).enabled).toBe(false);
        expect(moveForMotionWord("still", () => 0)).toMatchObject({ enabled: true, startZoom: 1, endZoom: 1.04 });
    });
});

describe("catalogues", () => {
    it("holds 111 unique styles in eleven categories with labels and descriptions", () => {
        expect(IMAGE_STYLES).toHaveLength(111);
        expect(new Set(IMAGE_STYLES.map((s) => s.id)).size).toBe(111);
        expect(STYLE_CATEGORIES).toHaveLength(11);
        expect(IMAGE_STYLES.find((s) => s.id === "ghibli")).toEqual({
            id: "ghibli",
            label: "Ghibli",
            description: "Hand-painted, gentle and dreamy.",
            category: "Animation",
        });
        for (const s of IMAGE_STYLES) expect(s.description).toMatch(/^\S.*\.$/);
    });

    it("names the 47 built-in voices and picks the default", () => {
        expect(BUILTIN_VOICES).toHaveLength(47);
        expect(BUILTIN_VOICES.find((v) => v.shortName === "en-US-AndrewMultilingualNeural")).toEqual({
            shortName: "en-US-AndrewMultilingualNeural",
            gender: "Male",
            locale: "en-US",
            friendly: "AndrewMultilingual - English (United States)",
        });
        expect(BUILTIN_VOICES.find((v) => v.shortName === "en-TZ-ImaniNeural")!.friendly).toBe(
            "Imani - English (Tanzania)",
        );
        expect(
            defaultVoiceName([
                { shortName: "en-GB-RyanNeural", locale: "en-GB" },
                { shortName: "en-US-GuyNeural", locale: "en-US" },
            ]),
        ).toBe("en-US-GuyNeural");
        expect(defaultVoiceName([{ shortName: "fr-FR-X", locale: "fr-FR" }])).toBe("fr-FR-X");
    });

    it("lists the languages by name from the ISO data", () => {
        expect(LANGUAGES).toHaveLength(100);
        expect(NOVA3_LANGUAGES).toHaveLength(61);
        expect(NOVA2_LANGUAGES).toHaveLength(35);
        expect(NOVA3_LANGUAGES[0]).toEqual({ code: "multi", name: "Mixed languages (multilingual)" });
        expect(NOVA2_LANGUAGES[0]).toEqual({ code: "multi", name: "Mixed Spanish and English" });
        expect(languageName("zh-TW")).toBe("Chinese (Traditional)");
        expect(languageName("pt-BR")).toBe("Portuguese (Brazil)");
        expect(languageName("el")).toBe("Greek");
        const names = LANGUAGES.map((l) => l.name);
        expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b, "en")));
        expect(names.every((n) => !/[;(]/.test(n))).toBe(true);
    });

    it("hides captions under graphics as the setting says", () => {
        const worded = { visual: {}, photoTreatment: { kind: "headline", kicker: "Now" } };
        const framed = { visual: {}, photoTreatment: { kind: "print", text: "1969" } };
        expect(captionsHidden({ footage: "motion-graphic" }, "show")).toBe(false);
        expect(captionsHidden({ footage: "motion-graphic" }, "cards")).toBe(true);
        expect(captionsHidden(worded, "cards")).toBe(true);
        expect(captionsHidden({ ...worded, photoTreatment: { kind: "headline", off: true } }, "cards")).toBe(false);
        expect(captionsHidden({ footage: "chart" }, "cards")).toBe(false);
        expect(captionsHidden({ footage: "chart" }, "graphics")).toBe(true);
        expect(captionsHidden({ visual: {}, photoTreatment: { kind: "headline", text: " " } }, "cards")).toBe(false);
        expect(captionsHidden(framed, "cards")).toBe(false);
        expect(captionsHidden(framed, "graphics")).toBe(true);
        expect(cardKind("nope")).toBe("statement");
    });

    it("labels sources and limits services for consistent people", () => {
        expect(["upload", "graphic", "pexels", "together", "mystery"].map(sourceLabel)).toEqual([
            "Your file",
            "Graphic",
            "Pexels",
            "Together AI",
            "mystery",
        ]);
        expect(offeredImageServices(true).map((s) => s.id)).toEqual(["runware", "lumarro"]);
    });

    it("counts shots from pacing", () => {
        expect(directorShotCount(12000, 4, "standard")).toBe(4);
        expect(directorShotCount(12000, 9, "documentary")).toBe(2);
        expect(directorShotCount(2000, 4, "punchy")).toBe(1);
        expect(directorShotCount(9000, 4)).toBe(3);
        expect(visualPromptCount(10000)).toBe(4);
    });

    it("resolves models", () => {
        expect(resolveVision(undefined)).toEqual({ provider: "auto", model: "" });
        expect(resolveVision({ provider: "groq", model: "x" })).toEqual({
            provider: "groq",
            model: "qwen/qwen3.8-27b",
        });
        expect(fixLlmModel("gemini", "gemini-3.8-flash")).toBe("gemini-3.8-flash");
    });

    it("holds 20 presets and a library of 55 valid characters", () => {
        expect(HOST_PRESETS).toHaveLength(20);
        expect(HOST_LIBRARY).toHaveLength(55);
        const groups = HOST_LIBRARY.reduce<Record<string, number>>(
            (a, c) => ({ ...a, [c.group!]: (a[c.group!] ?? 0) + 1 }),
            {},
        );
        expect(groups).toEqual({ history: 32, jobs: 12, everyday: 6, story: 5 });
        expect(new Set([...HOST_PRESETS, ...HOST_LIBRARY].map((c) => c.id)).size).toBe(75);
        expect(findCharacter("caveman")).toMatchObject({
            name: "Caveman",
            hat: "hair-wild",
            outfit: "tunic",
            beard: true,
            tags: ["caveman", "cavemen", "stone age", "prehistoric", "hunter"],
        });
        expect(findCharacter("nobody").id).toBe("anchor");
        expect(findCharacter("anchor", [{ id: "anchor", face: "robot" }]).face).toBe("robot");
    });
});

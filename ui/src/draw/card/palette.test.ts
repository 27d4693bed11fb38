import { describe, expect, it } from "vitest";
import { defaultCaption, type Project } from "../../project/document";
import { graphicPalette, paletteOf } from "./palette";

const project = (over: Partial<Project> = {}) => ({
    caption: { ...defaultCaption(), highlight: "#8b5cf6" },
    cardBackground: "",
    ...over,
});

describe("graphic palette", () => {
    it.each([
        [
            "background from the accent, white ink",
            project(),
            {},
            { bg: "#161622", accent: "#8b5cf6", ink: "#ffffff", muted: "#96969c", faint: "#373741", mapTheme: "clean" },
        ],
        [
            "white card background, dark ink",
            project({ cardBackground: "#FFFFFF", mapTheme: "vintage" }),
            {},
            { bg: "#ffffff", ink: "#111111", muted: "#7c7c7c", faint: "#dedede", mapTheme: "vintage" },
        ],
        [
            "the shot's own background wins",
            project({ cardBackground: "#ffffff", mapTheme: "relief" }),
            { graphicBg: "0x000000" },
            { bg: "#000000", ink: "#ffffff", muted: "#8c8c8c", faint: "#242424", mapTheme: "relief" },
        ],
        ["an unknown map theme is clean", project({ mapTheme: "moon" }), {}, { mapTheme: "clean" }],
        ["a map theme in capitals is unknown", project({ mapTheme: "Dark" }), {}, { mapTheme: "clean" }],
    ])("%s", (_, p, shot, want) => {
        expect(graphicPalette(p, shot)).toMatchObject(want);
    });

    it("recomputes the shades from a theme's own ink and background", () => {
        expect(paletteOf({ bg: "#0f3c6b", accent: "#8b5cf6", ink: "#ffffff" }, "blueprint")).toEqual({
            bg: "#0f3c6b",
            accent: "#8b5cf6",
            ink: "#ffffff",
            muted: "#93a7bc",
            faint: "#315780",
            mapTheme: "blueprint",
        });
    });
});

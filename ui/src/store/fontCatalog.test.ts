import { describe, expect, it, vi } from "vitest";
import { CAPTION_FONTS } from "../tables/catalog";
import { catalogOf, createFontCatalog, faceRules } from "./fontCatalog";

const answer = [
    { family: "Inter", path: "/fonts/Inter.ttf", scripts: ["Latin"], rtl: false, variable: true },
    { family: "Noto Naskh", path: "/fonts/Naskh.ttf", scripts: ["Arabic"], rtl: true, variable: false },
    { family: "Impact", scripts: [], rtl: false, variable: false },
];

describe("font catalogue", () => {
    it("adds the built-in caption fonts the answer lacks, after its own", () => {
        const c = catalogOf(answer);
        expect(c.all.slice(0, 3).map((f) => f.family)).toEqual(["Inter", "Noto Naskh", "Impact"]);
        expect(c.all).toHaveLength(2 + CAPTION_FONTS.length);
        expect(c.all.filter((f) => f.family === "Impact")).toHaveLength(1);
        expect(c.all.at(-1)).toEqual({ family: "Ebrima", scripts: [], rtl: false, variable: false });
        expect(c.bundled.map((f) => f.family)).toEqual(["Inter", "Noto Naskh"]);
        expect(c.system).toHaveLength(CAPTION_FONTS.length);
        expect(c.rightToLeft.map((f) => f.family)).toEqual(["Noto Naskh"]);
    });

    it("writes a face per font file, a weight range for variable fonts, and escapes names", () => {
        const css = faceRules(
            [...answer, { family: 'Odd"Name\\', path: "/f/o.otf", scripts: [], rtl: false, variable: false }],
            (p) => `/__asset/${encodeURIComponent(p)}`,
        );
        expect(css.split("\n")).toEqual([
            '@font-face { font-family: "Inter"; src: url("/__asset/%2Ffonts%2FInter.ttf"); font-display: swap; }',
            '@font-face { font-family: "Inter Variable"; src: url("/__asset/%2Ffonts%2FInter.ttf"); font-weight: 100 900; font-display: swap; }',
            '@font-face { font-family: "Noto Naskh"; src: url("/__asset/%2Ffonts%2FNaskh.ttf"); font-display: swap; }',
            '@font-face { font-family: "Odd\\"Name\\\\"; src: url("/__asset/%2Ff%2Fo.otf"); font-display: swap; }',
        ]);
    });

    it.each<[string, boolean, () => Promise<unknown>, number, number]>([
        ["in the window", true, async () => answer, 2 + CAPTION_FONTS.length, 1],
        ["outside the window", false, async () => answer, CAPTION_FONTS.length, 0],
        ["when the question fails", true, async () => Promise.reject("no fonts folder"), CAPTION_FONTS.length, 0],
    ])("asks once %s and shares the answer", async (_, win, list, count, rules) => {
        const listFonts = vi.fn(list);
        const installRules = vi.fn();
        const load = createFontCatalog({ inWindow: () => win, listFonts, installRules });
        const [a, b] = await Promise.all([load(), load()]);
        const c = await load();
        expect(a).toBe(b);
        expect(c).toBe(a);
        expect(a.all).toHaveLength(count);
        expect(listFonts).toHaveBeenCalledTimes(win ? 1 : 0);
        expect(installRules).toHaveBeenCalledTimes(rules);
    });
});

import { describe, expect, it } from "vitest";
import { CARD_ICON_NAMES, FURTHER_ICON_NAMES } from "./iconNames";
import { ICON_SHAPES, LUCIDE_VERSION } from "./iconShapes";
import { iconForWord, isCardIcon, isIcon, searchIcons, SORTED_ICON_NAMES, wordStem } from "./iconLookup";
import pkg from "../../../package.json";

// The icon files of the installed package, by name (the loaders are never called).
const lucideFiles = import.meta.glob("../../../node_modules/lucide/dist/esm/icons/*.js");
const lucideNames = new Set(Object.keys(lucideFiles).map((path) => path.replace(/^.*\//, "").replace(/\.js$/, "")));

describe("icon tables", () => {
    it("pins the icon package the table was written from, which only the generator and this test read", () => {
        expect(pkg.devDependencies.lucide).toBe("0.482.0");
        expect(pkg.dependencies).not.toHaveProperty("lucide");
        expect(LUCIDE_VERSION).toBe("0.482.0");
    });

    it("holds 159 curated and 833 further icons, none twice", () => {
        expect(CARD_ICON_NAMES).toHaveLength(159);
        expect(FURTHER_ICON_NAMES).toHaveLength(833);
        expect(SORTED_ICON_NAMES).toHaveLength(992);
    });

    it("has every named icon in the package and in the written table", () => {
        const missingInPackage = SORTED_ICON_NAMES.filter((n) => !lucideNames.has(n));
        const missingInTable = SORTED_ICON_NAMES.filter((n) => !ICON_SHAPES[n]?.length);
        expect(missingInPackage).toEqual([]);
        expect(missingInTable).toEqual([]);
        expect(Object.keys(ICON_SHAPES).sort()).toEqual(SORTED_ICON_NAMES);
        expect(lucideNames.size).toBeGreaterThan(1000);
    });

    it("keeps cards to the curated icons while boards use the whole set", () => {
        expect(isCardIcon("wine")).toBe(false);
        expect(isIcon("wine")).toBe(true);
        expect(isCardIcon("house")).toBe(true);
        expect(isIcon("no-such-icon")).toBe(false);
    });
});

describe("word stems", () => {
    it.each([
        ["Trees", "tree"],
        ["cities", "city"],
        ["boxes", "box"],
        ["churches", "church"],
        ["dishes", "dish"],
        ["glasses", "glass"],
        ["houses", "house"],
        ["dollars", "dollar"],
        ["bus", "bus"],
        ["iris", "iris"],
        ["grass", "grass"],
        ["rock'n'rolls", "rocknroll"],
    ])("%s -> %s", (word, stem) => {
        expect(wordStem(word)).toBe(stem);
    });
});

describe("iconForWord", () => {
    it.each([
        ["Trees", "trees"],
        ["dollars", "dollar-sign"],
        ["ox", null],
        ["houses", "house"],
        ["bus", "bus"],
        ["buses", "bus"],
        ["Rockets", "rocket"],
        ["batteries", "battery"],
        ["shopping cart", "shopping-cart"],
        ["off", null],
        ["zzzzz", null],
    ])("%s -> %s", (word, icon) => {
        expect(iconForWord(word)).toBe(icon);
    });

    it("prefers the shortest name with a matching part, then byte order", () => {
        // "pound" is no icon; the only name with that part wins.
        expect(iconForWord("pounds")).toBe("pound-sterling");
        // "cloud" is an icon itself, before every longer cloud-* name.
        expect(iconForWord("clouds")).toBe("cloud");
        // "chart" is a part of many names; chart-bar and chart-pie are the shortest, and bar sorts first.
        expect(iconForWord("charts")).toBe("chart-bar");
    });
});

describe("searchIcons", () => {
    it("puts names starting with the query first and honours the limit", () => {
        const found = searchIcons("sun");
        expect(found.slice(0, 2)).toEqual(["sun", "sun-dim"]);
        expect(found).toContain("cloud-sun");
        expect(found.indexOf("cloud-sun")).toBeGreaterThan(found.lastIndexOf("sunset"));
        expect(searchIcons("Cloud Rain", 3)).toEqual(["cloud-rain", "cloud-rain-wind"]);
        expect(searchIcons("", 84)).toEqual(SORTED_ICON_NAMES.slice(0, 84));
        expect(searchIcons("qqq")).toEqual([]);
    });
});

// The fonts every caption and text font picker offers: the fonts the renderer can use (asked once per run from
// the native side, with page font rules for those that come with a file), then the built-in caption fonts the
// answer lacks. Outside the window, or when the question fails, the built-in list alone.

import { useEffect, useState } from "react";
import { assetUrl, fonts as nativeFonts, inWindow } from "../bridge/api";
import { CAPTION_FONTS } from "../tables/catalog";

export interface CatalogFont {
    family: string;
    /** The font file, for fonts that come with one. */
    path?: string;
    scripts: string[];
    rtl: boolean;
    variable: boolean;
}

export interface FontCatalog {
    all: CatalogFont[];
    /** Fonts that come with a file. */
    bundled: CatalogFont[];
    /** Fonts of the system (no file). */
    system: CatalogFont[];
    rightToLeft: CatalogFont[];
}

/** The id of the style element that holds the page font rules of the fonts with a file. */
export const FACES_STYLE_ID = "bundled-caption-faces";

function builtIn(family: string): CatalogFont {
    return { family, scripts: [], rtl: false, variable: false };
}

function fromAnswer(raw: unknown): CatalogFont[] {
    if (!Array.isArray(raw)) return [];
    const out: CatalogFont[] = [];
    for (const f of raw as Record<string, unknown>[]) {
        if (!f || typeof f.family !== "string" || f.family.trim() === "") continue;
        out.push({
            family: f.family,
            ...(typeof f.path === "string" && f.path !== "" ? { path: f.path } : {}),
            scripts: Array.isArray(f.scripts) ? f.scripts.filter((s): s is string => typeof s === "string") : [],
            rtl: f.rtl === true,
            variable: f.variable === true,
        });
    }
    return out;
}

/** The answer's fonts, then the built-in caption fonts it lacks; and the three views of that list. */
export function catalogOf(answer: readonly CatalogFont[]): FontCatalog {
    const all = [...answer];
    for (const family of CAPTION_FONTS) if (!all.some((f) => f.family === family)) all.push(builtIn(family));
    return {
        all,
        bundled: all.filter((f) => f.path !== undefined),
        system: all.filter((f) => f.path === undefined),
        rightToLeft: all.filter((f) => f.rtl),
    };
}

/** A family name as a CSS string. */
function cssString(text: string): string {
    return `"${text.replace(/[\\"]/g, (c) => `\\${c}`).replace(/[\n\r\f]/g, " ")}"`;
}

/** The page font rules of the fonts with a file: the family, and for variable fonts "{family} Variable" too. */
export function faceRules(fonts: readonly CatalogFont[], url: (path: string) => string): string {
    const rules: string[] = [];
    for (const f of fonts) {
        if (!f.path) continue;
        const src = `url(${cssString(url(f.path))})`;
        rules.push(`@font-face { font-family: ${cssString(f.family)}; src: ${src}; font-display: swap; }`);
        if (f.variable)
            rules.push(
                `@font-face { font-family: ${cssString(`${f.family} Variable`)}; src: ${src}; font-weight: 100 900; font-display: swap; }`,
            );
    }
    return rules.join("\n");
}

export interface FontCatalogDeps {
    inWindow: () => boolean;
    listFonts: () => Promise<unknown>;
    /** Puts the font rules into the page, once. */
    installRules: (css: string) => void;
}

/** The catalogue loader: one question per run, shared by requests made while it is pending. */
export function createFontCatalog(deps: FontCatalogDeps): () => Promise<FontCatalog> {
    let pending: Promise<FontCatalog> | undefined;
    const load = async (): Promise<FontCatalog> => {
        if (!deps.inWindow()) return catalogOf([]);
        let answer: CatalogFont[];
        try {
            answer = fromAnswer(await deps.listFonts());
        } catch {
            return catalogOf([]);
        }
        const css = faceRules(answer, assetUrl);
        if (css !== "") deps.installRules(css);
        return catalogOf(answer);
    };
    return () => (pending ??= load());
}

export const loadFontCatalog = createFontCatalog({
    inWindow,
    listFonts: () => nativeFonts.list(),
    installRules: (css) => {
        if (typeof document === "undefined" || document.getElementById(FACES_STYLE_ID)) return;
        const style = document.createElement("style");
        style.id = FACES_STYLE_ID;
        style.textContent = css;
        document.head.appendChild(style);
    },
});

/** The font catalogue for screens: the built-in list until the answer arrives. */
export function useFonts(): FontCatalog {
    const [catalog, setCatalog] = useState<FontCatalog>(() => catalogOf([]));
    useEffect(() => {
        let live = true;
        void loadFontCatalog().then((c) => live && setCatalog(c));
        return () => {
            live = false;
        };
    }, []);
    return catalog;
}

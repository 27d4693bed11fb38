// The visual-style and colour-look pickers' texts and choices: which styles a search and a tab show, what choosing
// one stores in the project, which picture a look tile shows, and the look's own settings.

import type { Project, Scene, Shot } from "../../project/document";
import { type CustomStyle, selectStyle, type StyleChoice } from "../../tables/customStyles";
import { DATA_FOOTAGE } from "../../tables/catalog";
import { LOOK_PRESETS, readLook, type Look } from "../../tables/looks";
import { IMAGE_STYLES, STYLE_CATEGORIES } from "../../tables/styles";

export const ALL_TAB = "All";
export const CUSTOM_TAB = "Custom";

/** One entry of the style grid: a preset, or one of the user's custom styles. */
export interface StyleEntry {
    id: string;
    label: string;
    description: string;
    custom?: CustomStyle;
}

export function searchPlaceholder(customCount: number): string {
    return `Search ${IMAGE_STYLES.length + customCount} styles…`;
}

/** The tabs: All, Custom (with the number of custom styles when any) and the preset categories. */
export function styleTabs(customCount: number): { id: string; label: string }[] {
    return [
        { id: ALL_TAB, label: ALL_TAB },
        { id: CUSTOM_TAB, label: customCount > 0 ? `${CUSTOM_TAB} (${customCount})` : CUSTOM_TAB },
        ...STYLE_CATEGORIES.map((c) => ({ id: c, label: c })),
    ];
}

/**
 * The styles a tab shows whose label holds the search text (ignoring case): custom styles first on All and Custom,
 * then the presets; `first` lists the given preset ids before the others.
 */
export function visibleStyles(
    custom: readonly CustomStyle[],
    tab: string,
    text: string,
    first: readonly string[] = [],
): StyleEntry[] {
    const q = text.trim().toLowerCase();
    const hit = (label: string) => q === "" || label.toLowerCase().includes(q);
    const own: StyleEntry[] =
        tab === ALL_TAB || tab === CUSTOM_TAB
            ? custom.filter((s) => hit(s.label)).map((s) => ({ id: s.id, label: s.label, description: "", custom: s }))
            : [];
    if (tab === CUSTOM_TAB) return own;
    const presets = IMAGE_STYLES.filter((s) => (tab === ALL_TAB || s.category === tab) && hit(s.label));
    const rank = (id: string) => (first.includes(id) ? first.indexOf(id) : first.length);
    const ordered = [...presets].sort((a, b) => rank(a.id) - rank(b.id));
    return [...own, ...ordered.map((s) => ({ id: s.id, label: s.label, description: s.description }))];
}

/** What an empty grid says. */
export function emptyStylesText(tab: string, text: string, customCount: number): string {
    const q = text.trim();
    if (tab === CUSTOM_TAB && customCount === 0)
        return "No custom styles yet — describe a look once and use it in every project.";
    if (tab === CUSTOM_TAB) return `No custom styles match “${q}”.`;
    return `No styles match “${q}”.`;
}

export const DELETE_STYLE_NOTE = "The projects already using it keep their copy";

/** The project fields stored by choosing a style; a custom style is copied, so later edits leave the project alone. */
export function chooseStyle(entry: StyleEntry): StyleChoice {
    return selectStyle(entry.id, entry.custom);
}

/** Whether the entry is the project's chosen style. */
export function styleChosen(p: Pick<Project, "imageStyle">, entry: StyleEntry): boolean {
    return p.imageStyle === entry.id;
}

// ---- Colour look ---------------------------------------------------------------------------------------------

const itemsOf = (scene: Scene): (Shot | Scene)[] => (scene.shots && scene.shots.length > 0 ? scene.shots : [scene]);

/**
 * The project's first picture or clip a look can be shown on: not drawn by the interface, not a motion graphic,
 * and not a chart, map, timeline or figure scene.
 */
export function firstUsablePicture(p: Pick<Project, "scenes">): { path: string; kind: string } | undefined {
    for (const scene of p.scenes) {
        for (const item of itemsOf(scene)) {
            const footage = typeof (item as Shot).footage === "string" ? (item as Shot).footage : undefined;
            if (footage === "motion-graphic" || (footage && DATA_FOOTAGE.includes(footage))) continue;
            const v = item.visual;
            if (!v || !v.path || v.source === "graphic") continue;
            if (v.kind === "image" || v.kind === "video") return { path: v.path, kind: v.kind };
        }
    }
    return undefined;
}

/** A look's sample picture, shown when the project has no picture of its own yet. */
export function lookSample(id: string, aspectRatio: string): string {
    return `/looks/${id}-${aspectRatio === "9:16" ? "tall" : "wide"}.jpg`;
}

export const KEEP_COLOURS = " Maps, charts, text cards and the hook keep their own colours.";
export const LOOK_FOOTNOTE =
    "Grain and vignette cover the whole frame; captions always stay clean on top. The live preview is close; a generated preview shows the exact export.";

/** The hint under the tiles: the chosen preset's hint, and what keeps its colours when a look is chosen. */
export function lookHint(look: Look): string {
    const p = LOOK_PRESETS.find((x) => x.id === look.preset) ?? LOOK_PRESETS[0]!;
    if (p.id === "none") return p.hint;
    // The preset's hint is a phrase: it ends as a sentence before the next one.
    return (/[.!?]$/.test(p.hint) ? p.hint : `${p.hint}.`) + KEEP_COLOURS;
}

/** The strength slider in whole percent, in steps of 5. */
export function strengthPercent(look: Look): number {
    return Math.round((look.strength * 100) / 5) * 5;
}

export function cinemaBarsText(aspectRatio: string): { text: string; allowed: boolean } {
    return aspectRatio === "16:9"
        ? { text: "Black bars to a 2.39:1 widescreen frame", allowed: true }
        : { text: "Only on 16:9 videos — a vertical frame has no room", allowed: false };
}

/** The project's look after changing one setting; bars never switch on where they do not fit. */
export function changeLook(p: Pick<Project, "look" | "aspectRatio">, change: Partial<Look>): Look {
    const next = { ...readLook(p.look), ...change };
    if (next.letterbox && !cinemaBarsText(p.aspectRatio).allowed) next.letterbox = false;
    next.strength = Math.max(0, Math.min(1, next.strength));
    return next;
}

/** The look as a short line: the preset, its strength when below full, grain, vignette and bars; or "No look". */
export function lookLine(p: Pick<Project, "look" | "aspectRatio">): string {
    const look = readLook(p.look);
    const parts: string[] = [];
    const preset = LOOK_PRESETS.find((x) => x.id === look.preset);
    if (preset && preset.id !== "none") {
        parts.push(preset.label);
        if (look.strength < 0.999) parts.push(`${strengthPercent(look)}%`);
    }
    if (look.grain === "fine" || look.grain === "heavy")
        parts.push(look.grain === "fine" ? "Fine grain" : "Heavy grain");
    if (look.vignette === "soft" || look.vignette === "strong")
        parts.push(look.vignette === "soft" ? "Soft vignette" : "Strong vignette");
    if (look.letterbox && cinemaBarsText(p.aspectRatio).allowed) parts.push("Cinema bars");
    return parts.length > 0 ? parts.join(" · ") : "No look";
}

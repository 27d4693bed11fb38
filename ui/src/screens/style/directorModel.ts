// The AI Director's settings: the sources it may choose from (one besides the data graphics always stays), the
// hook styles and photo treatments it may use, cut rhythm, continuity, motion, transitions and the shot ceiling.

import { paletteOf } from "../../plan/director/shotsFromPlan";
import { HOOK_STYLES } from "../../plan/openingHook";
import type { DirectorSettings, Project } from "../../project/document";
import { DATA_FOOTAGE } from "../../tables/catalog";
import { PACINGS } from "../../tables/pacings";
import { TREATMENT_KINDS } from "../../tables/treatmentKinds";

export interface Labelled {
    id: string;
    label: string;
    hint: string;
}

export const DIRECTOR_SOURCES: Labelled[] = [
    { id: "ai-image", label: "AI images", hint: "Pictures made for the shot by your image service" },
    { id: "stock-image", label: "Stock photos", hint: "Real photographs from the stock libraries" },
    { id: "stock-video", label: "Stock video", hint: "Real footage from the stock libraries" },
    { id: "motion-graphic", label: "Motion graphics", hint: "Text cards, lists and key lines drawn by the app" },
    { id: "chart", label: "Charts", hint: "Where the narration says a figure" },
    { id: "map", label: "Maps", hint: "Where the narration names places" },
    { id: "timeline", label: "Timelines", hint: "Where the narration runs through dates" },
    { id: "figures", label: "Stick-figure scenes", hint: "Drawn figures acting out a moment" },
];

export const NEEDS_A_SOURCE = "The director needs at least one source besides charts and maps";

/** The director's sources after ticking or unticking one; unticking the last one that is not data is refused. */
export function toggleSource(p: Pick<Project, "director">, id: string): { palette?: string[]; refused?: string } {
    const palette = paletteOf(p);
    if (!palette.includes(id)) {
        const next = new Set([...palette, id]);
        return { palette: DIRECTOR_SOURCES.map((s) => s.id).filter((s) => next.has(s)) };
    }
    const rest = palette.filter((s) => s !== id);
    if (!rest.some((s) => !DATA_FOOTAGE.includes(s))) return { refused: NEEDS_A_SOURCE };
    return { palette: rest };
}

/** Why a ticked source cannot be unticked, or undefined when it can. */
export function sourceLocked(p: Pick<Project, "director">, id: string): string | undefined {
    return paletteOf(p).includes(id) ? toggleSource(p, id).refused : undefined;
}

export const HOOK_TEXT =
    "The first seconds grab the viewer: a line from the narration slams onto the first picture with a hit. Only words the narration says.";
export const HOOK_ANY_NOTE = "None ticked lets the director pick the style that fits the opening line.";
export const TREATMENTS_TEXT =
    "Some pictures appear as real objects: a print dropped on a desk, a polaroid, a newspaper clipping, an old TV. At most one picture in four, and no extra images.";
export const TREATMENTS_ANY_NOTE =
    "None ticked lets the director take turns with all of them, except Sketch reveal, which it only uses when ticked.";
export const HEADINGS_TEXT =
    "Some pictures carry a heading: a headline, a big number, a quote or a place and date. At most one picture in five, and only words the narration says.";
export const MAX_SHOTS_NOTE =
    "Every shot is one provider call, so this is the ceiling on what a run can spend per scene. Short scenes take fewer whatever this says.";

export const HOOK_CHOICES: Labelled[] = HOOK_STYLES.map((h) => ({ id: h.id, label: h.label, hint: h.hint }));
export const TREATMENT_CHOICES: Labelled[] = TREATMENT_KINDS.filter((t) => t.group === "photo").map((t) => ({
    id: t.id,
    label: t.label,
    hint: t.hint,
}));
export const PACING_CHOICES: Labelled[] = PACINGS.map((p) => ({ id: p.id, label: p.label, hint: p.hint }));

/** The chosen ones of a list as a short line: their labels joined, or "— any" when none is ticked. */
export function tickedLine(choices: readonly Labelled[], ticked: readonly string[] | undefined): string {
    const labels = choices.filter((c) => ticked?.includes(c.id)).map((c) => c.label);
    return labels.length > 0 ? labels.join(", ") : "— any";
}

/** A list of ids with one ticked or unticked, kept in the table's order. */
export function toggleIn(choices: readonly Labelled[], ticked: readonly string[] | undefined, id: string): string[] {
    const set = new Set(ticked ?? []);
    if (set.has(id)) set.delete(id);
    else set.add(id);
    return choices.map((c) => c.id).filter((c) => set.has(c));
}

export const SWITCHES: (Labelled & { key: keyof DirectorSettings; shown?: (d: DirectorSettings) => boolean })[] = [
    {
        id: "storyContinuity",
        key: "storyContinuity",
        label: "Story continuity",
        hint: "Reads the whole script first, so places, people and chapters stay the same from scene to scene.",
    },
    {
        id: "directMotion",
        key: "directMotion",
        label: "Choose the motion",
        hint: "The director picks each shot's camera move; off, every shot gets a gentle random move.",
    },
    {
        id: "transitionsEnabled",
        key: "transitionsEnabled",
        label: "Transitions",
        hint: "Cuts may dissolve, slide or zoom; off, every cut is hard.",
    },
    {
        id: "directTransitions",
        key: "directTransitions",
        label: "Choose the transitions",
        hint: "The director picks the transition of each cut where it fits the story; off, they follow the pacing.",
        shown: (d) => d.transitionsEnabled,
    },
];

/** The shot ceiling of a scene, 1 to 6. */
export function maxShots(d: Pick<DirectorSettings, "maxShotsPerScene">): number {
    const n = Math.round(Number(d.maxShotsPerScene));
    return Number.isFinite(n) ? Math.max(1, Math.min(6, n)) : 4;
}

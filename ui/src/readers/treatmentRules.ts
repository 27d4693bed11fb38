// The rules a picture treatment's texts keep: each within its slot's length, a chapter number a short numeral, and
// every other text said in the scene's narration. A treatment is cleaned of the texts that break them, both where
// the editor shows them and where the treatment is drawn, so a text the editor warns about never reaches the video.

import { splitWords, type Project, type Scene, type Shot } from "../project/document";
import { screenSources } from "../project/screenText";
import { ARROW_POSITIONS } from "../tables/catalog";
import { treatmentKind, type TreatmentKind } from "../tables/treatmentKinds";
import { saidInScene } from "./said";

export interface Treatment {
    kind: string;
    text?: string;
    kicker?: string;
    sub?: string;
    off?: boolean;
    /** Sketch-reveal only: the pen, colouring, what draws and the hand's skin. */
    sketch?: boolean | Record<string, string>;
    spot?: string;
    mark?: string;
    [extra: string]: unknown;
}

export const countWords = (s: string) => splitWords(s).length;
export const present = (s: unknown): s is string => typeof s === "string" && s.trim() !== "";

type SlotName = "text" | "kicker" | "sub";

function slotProblem(kind: TreatmentKind, name: SlotName, value: string, narration: string): string | undefined {
    const slot = kind[name];
    if (!slot) return undefined;
    const label = slot.label.toLowerCase();
    if (countWords(value) > slot.max)
        return `The ${label} is too long — ${slot.max} ${slot.max === 1 ? "word" : "words"} at most.`;
    if (name === "kicker" && kind.kicker?.numeral) {
        return /^\d{1,3}$/u.test(value.trim()) ? undefined : `The ${label} is a chapter number, like 01 or 3.`;
    }
    return saidInScene(value, narration) ? undefined : `"${value.trim()}" isn't said in this scene's narration.`;
}

/** The messages of the rules a treatment breaks; empty when it keeps them all. */
export function treatmentProblems(t: Treatment, narration: string): string[] {
    const kind = treatmentKind(t.kind);
    if (!kind) return [];
    const out: string[] = [];
    for (const name of ["text", "kicker", "sub"] as const) {
        const v = t[name];
        if (!present(v)) continue;
        const p = slotProblem(kind, name, v, narration);
        if (p) out.push(p);
    }
    return out;
}

/** The treatment with only what its kind uses and the texts that keep the rules on their own. */
export function cleanTreatment(t: Treatment, narration: string): Treatment {
    const kind = treatmentKind(t.kind);
    const out: Treatment = { kind: t.kind };
    if (t.off === true) out.off = true;
    if (t.mark !== undefined) out.mark = t.mark;
    if (t.kind === "sketch-reveal" && t.sketch !== undefined) out.sketch = t.sketch;
    if (t.kind === "point-label" && typeof t.spot === "string" && ARROW_POSITIONS.includes(t.spot)) out.spot = t.spot;
    if (!kind) return out;
    for (const name of ["text", "kicker", "sub"] as const) {
        const v = t[name];
        if (present(v) && kind[name] && !slotProblem(kind, name, v, narration)) out[name] = v.trim();
    }
    return out;
}

/**
 * The shot as its treatment is drawn: a text that breaks the rules is left off. A project showing its words in
 * another language holds the converted texts; each is judged by the words it was converted from.
 */
export function treatmentAsDrawn(
    project: Pick<Project, "screenText">,
    scene: Pick<Scene, "narration">,
    shot: Shot,
): Shot {
    const t = shot.photoTreatment as Treatment | undefined;
    const kind = t && treatmentKind(t.kind);
    if (!t || !kind) return shot;
    const sources = screenSources(project);
    let kept: Treatment | undefined;
    for (const name of ["text", "kicker", "sub"] as const) {
        const v = t[name];
        if (!present(v) || !kind[name]) continue;
        if ([v, ...sources(v)].some((said) => !slotProblem(kind, name, said, scene.narration))) continue;
        kept ??= { ...t };
        delete kept[name];
    }
    return kept ? { ...shot, photoTreatment: kept } : shot;
}

// The photo treatment & heading editor's model: the kinds a picture can take, what choosing one writes, the hints
// and warnings under its fields, the heading suggestions (the language model's first, then phrases of the
// narration) and applying a kind to every picture.

import { countText } from "../../../project/countText";
import type { Project, Scene, Shot } from "../../../project/document";
import { isPictureShot, videoSpans, withShot } from "../../../project/shotSpans";
import {
    chapterNumber,
    cleanTreatment,
    readingMs,
    treatmentProblems,
    treatmentSuggestions,
    treatmentText,
    treatmentWords,
    type Treatment,
} from "../../../plan/treatments";
import { treatmentKind, TREATMENT_KINDS, type TreatmentKind } from "../../../plan/treatmentKinds";

export const NO_TREATMENT = "none";

/** The choices of the kind picker: "None", the photo treatments, then the text-on-picture kinds. */
export const TREATMENT_CHOICES: readonly { group: string; kinds: readonly { id: string; label: string }[] }[] = [
    { group: "Photo treatment", kinds: TREATMENT_KINDS.filter((k) => k.group === "photo") },
    { group: "Heading on the picture", kinds: TREATMENT_KINDS.filter((k) => k.group === "text") },
];

/** The sketch-reveal's options: the stored value and the label of each. */
export const SKETCH_OPTIONS: readonly {
    key: "pen" | "colour" | "draws" | "skin";
    label: string;
    values: [string, string][];
}[] = [
    {
        key: "pen",
        label: "Pen",
        values: [
            ["marker", "Marker"],
            ["pencil", "Pencil"],
            ["chalk", "Chalk"],
        ],
    },
    {
        key: "colour",
        label: "Colour",
        values: [
            ["wash", "Wash in"],
            ["fade", "Fade in"],
            ["none", "Sketch only"],
        ],
    },
    {
        key: "draws",
        label: "What draws",
        values: [
            ["tool", "Pen only"],
            ["hand", "Hand"],
            ["none", "Nothing"],
        ],
    },
    {
        key: "skin",
        label: "Hand skin",
        values: [
            ["light", "Light"],
            ["medium", "Medium"],
            ["dark", "Dark"],
        ],
    },
];

export const SKETCH_DEFAULT = { pen: "marker", colour: "wash", draws: "tool", skin: "light" } as const;

/** The treatment a shot carries, when it names a kind. */
export function shotTreatment(shot: Pick<Shot, "photoTreatment">): Treatment | undefined {
    const t = shot.photoTreatment as Treatment | undefined;
    return t && typeof t.kind === "string" && t.kind !== NO_TREATMENT ? t : undefined;
}

/** The kind's line under the picker: its hint, and how many pictures it takes when it takes several. */
export function kindNotes(kind: TreatmentKind): string[] {
    const out = [kind.hint];
    if (kind.uses > 1) out.push(`Uses up to ${kind.uses} pictures from the shots around this one.`);
    return out;
}

/** The hint beside a text slot's label. */
export function slotHint(kind: TreatmentKind, slot: "text" | "kicker" | "sub"): string | undefined {
    if (slot === "kicker" && kind.kicker?.numeral) return "a chapter number, like 01";
    const s = kind[slot];
    return s ? `— words the narration says, up to ${s.max}` : undefined;
}

/**
 * What choosing a kind writes: "None" takes the treatment off; another kind keeps the texts its slots still take,
 * picks a main text from the shot's words when it has none, numbers a chapter and gives a sketch its defaults.
 * The drawn clip goes, so the picture is drawn again.
 */
export function chooseTreatment(
    project: Pick<Project, "scenes">,
    shot: Shot,
    kindId: string,
    words: readonly string[],
): Partial<Shot> {
    if (kindId === NO_TREATMENT) return { photoTreatment: undefined, treatmentClip: undefined };
    const kind = treatmentKind(kindId);
    if (!kind) return {};
    const old = shotTreatment(shot);
    const next: Treatment = { kind: kindId };
    const keep = (slot: "text" | "kicker" | "sub") => {
        const v = old?.[slot];
        if (kind[slot] && typeof v === "string" && v.trim() !== "") next[slot] = v;
    };
    keep("text");
    keep("sub");
    if (kind.kicker?.numeral) next.kicker = chapterNumber(project, shot);
    else if (!old || !treatmentKind(old.kind)?.kicker?.numeral) keep("kicker");
    if (kind.text && next.text === undefined) {
        const picked = treatmentText(kindId, words);
        if (picked) next.text = picked;
    }
    if (kindId === "sketch-reveal") next.sketch = typeof old?.sketch === "object" ? old.sketch : { ...SKETCH_DEFAULT };
    if (kindId === "point-label") next.spot = typeof old?.spot === "string" ? old.spot : "center";
    return { photoTreatment: next, treatmentClip: undefined };
}

/** An edit of the treatment's fields: the new fields over the old, empty texts removed, the drawn clip cleared. */
export function editTreatment(shot: Shot, fields: Partial<Treatment>): Partial<Shot> {
    const old = shotTreatment(shot);
    if (!old) return {};
    const next: Treatment = { ...old, ...fields };
    for (const slot of ["text", "kicker", "sub"] as const)
        if (typeof next[slot] === "string" && next[slot].trim() === "") delete next[slot];
    return { photoTreatment: next, treatmentClip: undefined };
}

/** The rule messages of the treatment's texts, each saying that text is left off. */
export function treatmentWarnings(t: Treatment, narration: string): string[] {
    return treatmentProblems(t, narration).map((p) => `${p} It will be left off.`);
}

const seconds = (ms: number) => String(Math.round(ms / 100) / 10);

/** The reading-time warning when the words on the picture need longer than the shot is on. */
export function readingWarning(t: Treatment, shotMs: number): string | undefined {
    const n = treatmentWords(t);
    // Compared as the sentence shows them, to the tenth of a second: never "on for 1.7 s — … need about 1.7 s".
    if (n === 0 || Math.round(shotMs / 100) >= Math.round(readingMs(n) / 100)) return undefined;
    return `This picture is on for ${seconds(shotMs)} s — ${countText(n, "word")} need${n === 1 ? "s" : ""} about ${seconds(readingMs(n))} s to read. Shorten the words, or put them on a longer shot.`;
}

/** The line of a treatment the director placed for a story mark. */
export function storyMarkNote(t: Treatment): string | undefined {
    if (!t.mark) return undefined;
    const label = treatmentKind(t.kind)?.label ?? t.kind;
    return `${label}, placed by the Director. Edit it like any heading; Story marks above the scenes places them all again.`;
}

// ---- heading suggestions ---------------------------------------------------------------------------------------

export interface HeadingChoice {
    text: string;
    kicker?: string;
    sub?: string;
}

/** What the language model is asked for: the kind's slots, the words said under the picture and around it. */
export interface HeadingAsk {
    style: string;
    styleHint: string;
    text: { label: string; maxWords: number };
    kicker?: { label: string; maxWords: number };
    sub?: { label: string; maxWords: number };
    shotWords: string;
    narration: string;
    before: string;
    after: string;
    avoid: string[];
}

export interface Suggestions {
    /** Choices not shown yet, the next first. */
    queue: HeadingChoice[];
    /** Main texts already shown (sent as the ones to avoid). */
    shown: string[];
}

export const NOTHING_TO_SUGGEST = "Nothing short enough is said under this picture. Type a phrase the narration says.";
export const aiUnreachable = (error: string) =>
    `The AI couldn't be asked (${error}), so these are phrases from the narration.`;

/** The request for heading suggestions for a shot's treatment, avoiding what was already shown. */
export function headingAsk(
    kind: TreatmentKind,
    scene: Pick<Scene, "narration">,
    shotWords: readonly string[],
    neighbours: { before: string; after: string },
    shown: readonly string[],
): HeadingAsk | undefined {
    if (!kind.text) return undefined;
    const ask: HeadingAsk = {
        style: kind.label,
        styleHint: kind.hint,
        text: { label: kind.text.label, maxWords: kind.text.max },
        shotWords: shotWords.join(" "),
        narration: scene.narration,
        before: neighbours.before,
        after: neighbours.after,
        avoid: [...shown],
    };
    if (kind.kicker && !kind.kicker.numeral) ask.kicker = { label: kind.kicker.label, maxWords: kind.kicker.max };
    if (kind.sub) ask.sub = { label: kind.sub.label, maxWords: kind.sub.max };
    return ask;
}

const fold = (s: string) => s.trim().toLowerCase();

/** The model's answer read without trusting it: choices with a text. */
function readChoices(answer: unknown): HeadingChoice[] {
    if (!Array.isArray(answer)) return [];
    const out: HeadingChoice[] = [];
    for (const a of answer) {
        if (!a || typeof a !== "object") continue;
        const r = a as Record<string, unknown>;
        if (typeof r.text !== "string" || r.text.trim() === "") continue;
        const c: HeadingChoice = { text: r.text.trim() };
        if (typeof r.kicker === "string" && r.kicker.trim()) c.kicker = r.kicker.trim();
        if (typeof r.sub === "string" && r.sub.trim()) c.sub = r.sub.trim();
        out.push(c);
    }
    return out;
}

/**
 * The next suggestion: when none is queued the language model is asked (avoiding what was shown) and its
 * choices that keep the rules are queued before the narration's own phrases; a failure queues only the phrases.
 * Answers the suggestion (or none), the new state and a note for the user.
 */
export async function nextSuggestion(
    kind: TreatmentKind,
    narration: string,
    shotWords: readonly string[],
    state: Suggestions,
    ask: ((shown: readonly string[]) => Promise<unknown>) | undefined,
): Promise<{ choice?: HeadingChoice; state: Suggestions; note?: string }> {
    let queue = state.queue;
    let note: string | undefined;
    if (queue.length === 0 && kind.text) {
        const seen = new Set(state.shown.map(fold));
        let asked: HeadingChoice[] = [];
        if (ask) {
            try {
                asked = readChoices(await ask(state.shown)).map((c) => {
                    // Only what keeps the rules is offered; a kicker or sub that breaks them is dropped.
                    const clean = cleanTreatment({ kind: kind.id, ...c }, narration);
                    return { text: clean.text ?? "", kicker: clean.kicker, sub: clean.sub };
                });
            } catch (e) {
                note = aiUnreachable(e instanceof Error ? e.message : String(e));
            }
        }
        const phrases: HeadingChoice[] = treatmentSuggestions(kind.text.role, shotWords, kind.text.max).map((text) => ({
            text,
        }));
        queue = [];
        for (const c of [...asked, ...phrases]) {
            if (!c.text || seen.has(fold(c.text))) continue;
            seen.add(fold(c.text));
            const entry: HeadingChoice = { text: c.text };
            if (c.kicker) entry.kicker = c.kicker;
            if (c.sub) entry.sub = c.sub;
            queue.push(entry);
        }
    }
    const [choice, ...rest] = queue;
    if (!choice) return { state: { queue: [], shown: state.shown }, note: NOTHING_TO_SUGGEST };
    return { choice, state: { queue: rest, shown: [...state.shown, choice.text] }, note };
}

/** A suggestion written into the treatment: its text, and the kicker and sub it brings (a numbered kicker stays). */
export function suggestionFields(kind: TreatmentKind, choice: HeadingChoice): Partial<Treatment> {
    const out: Partial<Treatment> = { text: choice.text };
    if (kind.kicker && !kind.kicker.numeral && choice.kicker) out.kicker = choice.kicker;
    if (kind.sub && choice.sub) out.sub = choice.sub;
    return out;
}

// ---- every picture ---------------------------------------------------------------------------------------------

/** Whether a shot is a still the kind can go on: a picture shot that has its picture. */
function takesTreatment(shot: Shot): boolean {
    return isPictureShot(shot) && !!shot.visual?.path;
}

/**
 * The scenes with the kind on every still picture: each with a text picked from its own words (kept only when
 * the narration says it), numbered kickers counting 01, 02 … in order, and its drawn clip cleared.
 */
export function treatmentOnAll(project: Project, kindId: string): Scene[] {
    const kind = treatmentKind(kindId);
    const scenes = project.scenes.slice();
    if (!kind) return scenes;
    let number = 0;
    for (const span of videoSpans(project)) {
        if (!takesTreatment(span.shot)) continue;
        const t: Treatment = { kind: kindId };
        const text = treatmentText(kindId, span.words);
        if (text) t.text = text;
        if (kind.kicker?.numeral) t.kicker = String(++number).padStart(2, "0");
        if (kindId === "sketch-reveal") t.sketch = { ...SKETCH_DEFAULT };
        if (kindId === "point-label") t.spot = "center";
        const shot: Shot = { ...span.shot, photoTreatment: cleanTreatment(t, span.scene.narration) };
        delete shot.treatmentClip;
        scenes[span.sceneIndex] = withShot(scenes[span.sceneIndex]!, span.shotIndex, shot);
    }
    return scenes;
}

/** The narration of the scenes either side of a scene, for the heading writer's context. */
export function neighbourNarration(
    project: Pick<Project, "scenes">,
    sceneId: string,
): { before: string; after: string } {
    const i = project.scenes.findIndex((s) => s.id === sceneId);
    return { before: project.scenes[i - 1]?.narration ?? "", after: project.scenes[i + 1]?.narration ?? "" };
}

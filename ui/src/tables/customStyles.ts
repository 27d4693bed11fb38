// The user's own image styles: which stored ones are complete, normalising a prompt, turning it back into lines for
// editing, the editor's template and checks, the starter styles, and the style text sent with a picture request.

import { newId } from "./ids";

export interface CustomStyle {
    id: string;
    label: string;
    prompt: string;
    createdAt: number;
    preview?: string;
}

export const MAX_PROMPT_CHARS = 2500;

/** The longest name of a custom style. */
export const MAX_LABEL_CHARS = 40;

/** A prompt's lines with bold marks, list bullets and headings dropped, white space collapsed, joined with "; ". */
function joinedStyleLines(text: string): string {
    const lines = text
        .split(/\r?\n/)
        .map((line) =>
            line
                .replace(/\*\*|__/g, "")
                .replace(/^\s*(?:[-*•]|#+)\s+/, "")
                .replace(/\s+/g, " ")
                .trim()
                .replace(/[;,.\s]+$/, ""),
        )
        .filter((line) => line.length > 0);
    return lines.join("; ");
}

/** A prompt as stored: one line per idea, marks and list bullets removed, joined with "; ", at most 2,500 characters. */
export function normaliseStylePrompt(text: string): string {
    return Array.from(joinedStyleLines(text)).slice(0, MAX_PROMPT_CHARS).join("");
}

/** A stored prompt as lines for editing: "; " before a capitalised label of one to three words and ": " breaks. */
export function promptForEditing(prompt: string): string {
    return prompt.replace(/; (?=\p{Lu}[\p{L}'-]*(?: [\p{L}'-]+){0,2}: )/gu, "\n");
}

export const STYLE_TEMPLATE = [
    "Medium: [the kind of picture first, then details after a comma, e.g. watercolor painting, on rough cold-press paper]",
    "Colours: [the palette and how strong it is, e.g. muted earth tones with one bright red accent]",
    "Lighting: [where the light comes from and its mood, e.g. low golden sun from the side, long shadows]",
    "Texture: [the surface of the picture, e.g. visible brush strokes, paper grain, soft film grain]",
    "Mood: [the feeling the pictures should give, e.g. quiet, nostalgic and a little melancholy]",
    "Framing: [how shots are composed, e.g. wide shots at eye level, subject off-centre]",
].join("\n");

/** Whether a prompt still holds a bracketed part of the template. */
export function promptUnfinished(prompt: string): boolean {
    return /\[[^\]]*\]/.test(prompt);
}

const BOOSTERS: RegExp[] = [
    /\b\d+\s?k\b/i,
    /\bultra[\s-]detailed\b/i,
    /\bhyper[\s-]detailed\b/i,
    /\bhighly[\s-]detailed\b/i,
    /\bbest[\s-]quality\b/i,
    /\bhigh[\s-]quality\b/i,
    /\bmasterpiece\b/i,
    /\baward[\s-]winning\b/i,
    /\btrending on artstation\b/i,
    /\bprofessional[\s-]quality\b/i,
    /\bultra[\s-]hd\b/i,
    /\buhd\b/i,
    /\bhdr\b/i,
];

/** The quality-booster words found in a prompt (they add nothing to a style and are pointed out). */
export function boosterWords(prompt: string): string[] {
    const found: string[] = [];
    for (const re of BOOSTERS) {
        const m = new RegExp(re.source, "gi");
        for (const hit of prompt.matchAll(m)) found.push(hit[0]);
    }
    return found;
}

export const STARTER_STYLES: { label: string; prompt: string }[] = [
    {
        label: "Vintage Film",
        prompt: [
            "Medium: 1970s 35mm film photograph",
            "Colours: warm faded oranges and browns, teal shadows",
            "Lighting: natural light suited to the scene",
            "Texture: visible film grain, slight softness, light vignette",
            "Mood: nostalgic and warm",
            "Framing: candid eye-level shots",
        ].join("\n"),
    },
    {
        label: "Storybook Watercolor",
        prompt: [
            "Medium: watercolor illustration, ink outlines on cold-press paper",
            "Colours: soft pastel washes, gentle greens, blues and warm yellows",
            "Lighting: even daylight with soft shadows",
            "Texture: visible paper grain, pigment blooms and loose edges",
            "Mood: gentle, whimsical and cosy",
            "Framing: storybook scenes with the subject in the middle, room around it",
        ].join("\n"),
    },
    {
        label: "Neon Noir",
        prompt: [
            "Medium: cinematic night photograph, anamorphic lens",
            "Colours: deep blacks with magenta and cyan neon, wet reflections",
            "Lighting: hard neon signs and street lamps, strong rim light",
            "Texture: rain, haze and slight lens bloom",
            "Mood: tense, lonely and mysterious",
            "Framing: low angles, long shadows, subjects half in darkness",
        ].join("\n"),
    },
];

function isObject(v: unknown): v is Record<string, unknown> {
    return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** The custom styles as stored: only entries with a "custom:" id, a label and a prompt. */
export function completeCustomStyles(stored: unknown): CustomStyle[] {
    if (!Array.isArray(stored)) return [];
    return stored.filter(
        (s): s is CustomStyle =>
            isObject(s) &&
            typeof s.id === "string" &&
            s.id.startsWith("custom:") &&
            typeof s.label === "string" &&
            s.label.trim() !== "" &&
            typeof s.prompt === "string" &&
            s.prompt.trim() !== "",
    );
}

export function newCustomStyle(
    label: string,
    prompt: string,
    now: () => number = Date.now,
    random: () => number = Math.random,
): CustomStyle {
    return {
        id: newId("custom:", random, now),
        label: label.trim(),
        prompt: normaliseStylePrompt(prompt),
        createdAt: Math.floor(now()),
    };
}

/** A project's chosen picture style: a built-in style's id, or a custom style's id with a copy of it. */
export interface StyleChoice {
    imageStyle: string;
    customStyle?: { id: string; label: string; prompt: string };
}

/** The project fields set when a style is chosen. */
export function selectStyle(id: string, custom?: CustomStyle): StyleChoice {
    if (custom && custom.id === id)
        return { imageStyle: id, customStyle: { id, label: custom.label, prompt: custom.prompt } };
    return { imageStyle: id, customStyle: undefined };
}

/** The style text sent to the picture and director commands. */
export function styleText(p: StyleChoice, styles: readonly CustomStyle[] = []): string {
    if (!p.imageStyle.startsWith("custom:")) return p.imageStyle;
    const found = p.customStyle?.id === p.imageStyle ? p.customStyle : styles.find((s) => s.id === p.imageStyle);
    return found ? found.prompt.trim() : "";
}

// ---- The custom-style editor ----------------------------------------------------------------------------------

export const PLACEHOLDER_LEFT = "Replace every [ … ] with your own words, or delete that line.";

export function nameTakenText(name: string): string {
    return `You already have a style called “${name}”.`;
}

export function boostersText(words: readonly string[]): string {
    return `“${words.join(", ")}” adds little on today's image models — describe the surface or detail you want instead.`;
}

export interface StyleDraft {
    label: string;
    text: string;
}

export interface StyleChecks {
    /** The name is already one of the user's other styles, ignoring case. */
    nameTaken?: string;
    placeholders?: string;
    boosters?: string;
    /** "{n}/2500", with " — shorten it to save" when over. */
    counter: string;
    over: boolean;
    canSave: boolean;
}

/**
 * The editor's checks of a draft; `editingId` is the style being edited, whose own name is not a clash. Saving needs
 * a name, a finished text within the limit and no clash; quality words only draw a warning.
 */
export function checkStyleDraft(draft: StyleDraft, styles: readonly CustomStyle[], editingId?: string): StyleChecks {
    const name = draft.label.trim();
    const clash = styles.find((s) => s.id !== editingId && s.label.trim().toLowerCase() === name.toLowerCase());
    const seen = new Set<string>();
    const lower = draft.text.toLowerCase();
    // Each quality word once, in the order the text has them.
    const words = boosterWords(draft.text)
        .filter((w) => {
            const k = w.toLowerCase();
            if (seen.has(k)) return false;
            seen.add(k);
            return true;
        })
        .sort((a, b) => lower.indexOf(a.toLowerCase()) - lower.indexOf(b.toLowerCase()));
    const joined = joinedStyleLines(draft.text);
    const n = Array.from(joined).length;
    const over = n > MAX_PROMPT_CHARS;
    const out: StyleChecks = {
        counter: `${n}/${MAX_PROMPT_CHARS}${over ? " — shorten it to save" : ""}`,
        over,
        canSave: false,
    };
    if (name && clash) out.nameTaken = nameTakenText(clash.label.trim());
    if (promptUnfinished(draft.text)) out.placeholders = PLACEHOLDER_LEFT;
    if (words.length > 0) out.boosters = boostersText(words);
    out.canSave =
        name.length > 0 &&
        Array.from(name).length <= MAX_LABEL_CHARS &&
        !out.nameTaken &&
        !out.placeholders &&
        !over &&
        joined.length > 0;
    return out;
}

/**
 * The style list after saving a draft: a new style is added at the end, an edited one keeps its id and place (with
 * its preview unless a new one is given). Projects that chose it keep their own copy.
 */
export function saveStyleDraft(
    styles: readonly CustomStyle[],
    draft: StyleDraft & { preview?: string },
    editingId: string | undefined,
    now: () => number,
    random: () => number,
): { styles: CustomStyle[]; saved: CustomStyle } {
    const old = editingId ? styles.find((s) => s.id === editingId) : undefined;
    if (old) {
        const saved: CustomStyle = {
            ...old,
            label: draft.label.trim(),
            prompt: normaliseStylePrompt(draft.text),
            ...(draft.preview ? { preview: draft.preview } : {}),
        };
        return { styles: styles.map((s) => (s.id === old.id ? saved : s)), saved };
    }
    const saved = newCustomStyle(draft.label, draft.text, now, random);
    if (draft.preview) saved.preview = draft.preview;
    return { styles: [...styles, saved], saved };
}

/** The scene shown by a style's preview picture. */
export const PREVIEW_SCENE =
    "a traveler with a loyal dog standing at a crossroads in a wide landscape, one road leading to a city of glowing towers, the other into an ancient forest, dramatic sky at golden hour, birds on the horizon";

/** The media id of a style's preview: its id or name in lower case, other characters than letters and digits as "_". */
export function previewSceneId(idOrName: string): string {
    const slug = idOrName.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, "_");
    return `style_preview_${slug || "new"}`;
}

/** The picture request of a style's preview, made with the project's image service and model. */
export function stylePreviewRequest(
    project: { id: string; aspectRatio: string; auto: { imageProvider: string; imageModel: string } },
    styleIdOrName: string,
    text: string,
): Record<string, unknown> {
    return {
        projectId: project.id,
        sceneId: previewSceneId(styleIdOrName),
        provider: project.auto.imageProvider,
        model: project.auto.imageModel,
        sceneDescription: PREVIEW_SCENE,
        imageStyle: "custom",
        stylePrompt: normaliseStylePrompt(text),
        aspectRatio: project.aspectRatio,
    };
}

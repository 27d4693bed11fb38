// The card's tables: templates, entrances and type styles.

export interface TemplateRow {
    id: string;
    iconAllowed: boolean;
    /** Lines enter from the left instead of from below. */
    fromLeft: boolean;
}

export const TEMPLATES: readonly TemplateRow[] = [
    { id: "statement", iconAllowed: true, fromLeft: false },
    { id: "stat", iconAllowed: true, fromLeft: false },
    { id: "quote", iconAllowed: false, fromLeft: false },
    { id: "underline-title", iconAllowed: true, fromLeft: false },
    { id: "two-tone", iconAllowed: false, fromLeft: false },
    { id: "boxed", iconAllowed: false, fromLeft: false },
    { id: "framed", iconAllowed: false, fromLeft: true },
    { id: "rise", iconAllowed: true, fromLeft: false },
    { id: "slide", iconAllowed: true, fromLeft: true },
    { id: "drop", iconAllowed: true, fromLeft: false },
    { id: "icon-title", iconAllowed: true, fromLeft: false },
    { id: "number-label", iconAllowed: true, fromLeft: false },
    { id: "list", iconAllowed: false, fromLeft: false },
    { id: "rank", iconAllowed: false, fromLeft: false },
    { id: "flow", iconAllowed: false, fromLeft: false },
    { id: "date", iconAllowed: false, fromLeft: false },
];

export const ENTRANCES = ["auto", "words", "typewriter", "scramble", "wipe"] as const;
export type Entrance = (typeof ENTRANCES)[number];

export function templateRow(id: unknown): TemplateRow {
    return TEMPLATES.find((row) => row.id === id) ?? TEMPLATES[0]!;
}

export function entranceId(value: unknown): Entrance {
    return (ENTRANCES as readonly unknown[]).includes(value) ? (value as Entrance) : "auto";
}

export interface TypeStyle {
    id: string;
    label: string;
    display: string;
    weight: number;
    body: string;
    upper: boolean;
    tracking: number;
    lineHeight: number;
    sizeFactor: number;
}

export const TYPE_STYLES: readonly TypeStyle[] = [
    {
        id: "impact",
        label: "Impact",
        display: "Anton",
        weight: 400,
        body: "Inter",
        upper: true,
        tracking: 0.01,
        lineHeight: 1,
        sizeFactor: 1.18,
    },
    {
        id: "clean",
        label: "Clean",
        display: "Montserrat",
        weight: 800,
        body: "Inter",
        upper: false,
        tracking: -0.02,
        lineHeight: 1.04,
        sizeFactor: 1,
    },
    {
        id: "condensed",
        label: "Condensed",
        display: "Bebas Neue",
        weight: 400,
        body: "Oswald",
        upper: true,
        tracking: 0.03,
        lineHeight: 0.94,
        sizeFactor: 1.3,
    },
    {
        id: "heavy",
        label: "Heavy",
        display: "Archivo Black",
        weight: 400,
        body: "Archivo",
        upper: false,
        tracking: -0.025,
        lineHeight: 1.02,
        sizeFactor: 1,
    },
    {
        id: "editorial",
        label: "Editorial",
        display: "DM Serif Display",
        weight: 400,
        body: "Inter",
        upper: false,
        tracking: -0.01,
        lineHeight: 1.04,
        sizeFactor: 1.08,
    },
    {
        id: "typewriter",
        label: "Typewriter",
        display: "Courier Prime",
        weight: 700,
        body: "Courier Prime",
        upper: false,
        tracking: -0.02,
        lineHeight: 1.1,
        sizeFactor: 0.95,
    },
];

/** The style for text outside the Latin script: the caption font, bold, as written. */
export function captionStyle(captionFont: string): TypeStyle {
    const face = captionFont.trim() || "Arial";
    return {
        id: "impact",
        label: "Captions",
        display: face,
        weight: 700,
        body: face,
        upper: false,
        tracking: 0,
        lineHeight: 1.15,
        sizeFactor: 1,
    };
}

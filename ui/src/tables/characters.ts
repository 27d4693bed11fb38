// Cartoon host characters: the 20 host presets, cleaning of stored or imported records, the user's own characters
// as stored, sameness, look-up and the character file format.

import { newId } from "./ids";
import { characterFromRow, FLAGS, type CharacterRow, type HostCharacter } from "./characterRecord";
import { HOST_LIBRARY } from "./hostLibrary";

export type { CharacterRow, Flag, HostCharacter } from "./characterRecord";

export const FACES = ["human", "robot", "dog"] as const;
export const HATS = [
    "none",
    "hair-short",
    "hair-long",
    "hair-bun",
    "hair-wild",
    "hair-curly",
    "bald",
    "helmet",
    "hardhat",
    "fedora",
    "safari",
    "pilot",
    "chef",
    "straw",
    "police",
    "cap",
    "antenna",
    "ears",
    "crown",
    "laurel",
    "knight",
    "roman",
    "viking",
    "tricorn",
    "wizard",
    "tophat",
    "beret",
    "nemes",
    "firehelmet",
    "spacehelmet",
    "headscarf",
    "feathers",
    "turban",
    "furhat",
] as const;
export const HAIR_HATS = ["hair-short", "hair-long", "hair-bun", "hair-wild", "hair-curly", "bald"];
export const OVER_HAIR_HATS = ["crown", "laurel", "tricorn", "wizard", "tophat", "beret", "feathers"];
export const OUTFITS = [
    "suit",
    "coat",
    "labcoat",
    "cardigan",
    "hivis",
    "tweed",
    "shirt",
    "jacket",
    "chef",
    "overalls",
    "uniform",
    "hoodie",
    "sweater",
    "apron",
    "dress",
    "tunic",
    "toga",
    "robe",
    "wrap",
    "royal",
    "armor",
    "spacesuit",
    "robot",
    "fur",
    "stick",
] as const;
const PRESET_ROWS: CharacterRow[] = [
    ["anchor", "News anchor", "human", "hair-short", "suit", "#f2c6a0", "#2f4a7a", "#c0392b", "#3b2a20", "", ""],
    ["soldier", "Soldier", "human", "helmet", "coat", "#e9d6bc", "#7a9a4a", "#c8702f", "", "#5d7a3a", "strap"],
    [
        "scientist",
        "Scientist",
        "human",
        "hair-wild",
        "labcoat",
        "#d9a47c",
        "#f4f4f2",
        "#3a8fd8",
        "#e8e8e8",
        "",
        "glasses",
    ],
    ["detective", "Detective", "human", "fedora", "coat", "#c98d64", "#a88a5c", "#5a4632", "", "#5a4632", ""],
    ["teacher", "Teacher", "human", "hair-bun", "cardigan", "#8d5a3b", "#c0566b", "#f3e3c6", "#1e1612", "", "glasses"],
    ["robot", "Robot", "robot", "antenna", "robot", "#b9c4cc", "#8e9ba6", "#29d3e6", "", "", ""],
    ["builder", "Builder", "human", "hardhat", "hivis", "#f0c9a2", "#f07a1a", "#e8e8e8", "", "#f2b705", ""],
    ["stick", "Stick person", "human", "none", "stick", "#ffffff", "#6b7280", "#6b7280", "", "", ""],
    [
        "historian",
        "History narrator",
        "human",
        "bald",
        "tweed",
        "#e8bf98",
        "#7a5a3a",
        "#8c2f2f",
        "#b9b2a8",
        "",
        "glasses, moustache, bowtie",
    ],
    ["explorer", "Explorer", "human", "safari", "shirt", "#d7a57a", "#b89a62", "#6b4a2a", "", "#d8c39a", ""],
    ["pilot", "Pilot", "human", "pilot", "jacket", "#f0c8a8", "#7a4a2a", "#f2c94c", "", "#24324f", ""],
    [
        "doctor",
        "Doctor",
        "human",
        "hair-short",
        "labcoat",
        "#a8714d",
        "#f4f4f2",
        "#2a9d8f",
        "#1a1410",
        "",
        "stethoscope",
    ],
    ["chef", "Chef", "human", "chef", "chef", "#f1c9a5", "#fafafa", "#c0392b", "#3b2a20", "#ffffff", "moustache"],
    ["farmer", "Farmer", "human", "straw", "overalls", "#c68b5e", "#3f6ea8", "#c0392b", "", "#e3c16f", ""],
    ["business", "Businessperson", "human", "hair-long", "suit", "#e2b48c", "#3a3f47", "#2a9d8f", "#5a3a22", "", ""],
    ["police", "Police officer", "human", "police", "uniform", "#9c6644", "#2c3e66", "#f2c94c", "", "#1f2a44", ""],
    ["student", "Student", "human", "hair-curly", "hoodie", "#f3cfa9", "#e0703a", "#ffffff", "#2b1d14", "", ""],
    ["parent", "Parent", "human", "hair-long", "sweater", "#b07850", "#5a8a6a", "#e8d6b0", "#2a1a10", "", ""],
    [
        "shopkeeper",
        "Shopkeeper",
        "human",
        "cap",
        "apron",
        "#d49a6a",
        "#e8e2d4",
        "#2a7a4a",
        "#2b2b2b",
        "#2a7a4a",
        "moustache",
    ],
    ["dog", "Cartoon dog", "dog", "ears", "fur", "#d9a066", "#d9a066", "#c0392b", "", "#8a5a32", ""],
];

export const HOST_PRESETS: HostCharacter[] = PRESET_ROWS.map((r) => characterFromRow(r));
export const DEFAULT_HOST = HOST_PRESETS[0]!;

const COLOUR = /^#[0-9a-fA-F]{6}$/;

function collapse(text: string, max: number): string {
    return Array.from(text.replace(/\s+/g, " ").trim()).slice(0, max).join("").trim();
}

function isObject(v: unknown): v is Record<string, unknown> {
    return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** A stored, imported or edited record made safe; undefined when it is not a character at all. */
export function cleanCharacter(raw: unknown, id: string): HostCharacter | undefined {
    if (!isObject(raw)) return undefined;
    if (typeof raw.face !== "string" && typeof raw.outfit !== "string" && typeof raw.hat !== "string") return undefined;
    const colour = (v: unknown, fallback: string) =>
        typeof v === "string" && COLOUR.test(v) ? v.toLowerCase() : fallback;
    const pick = (v: unknown, list: readonly string[], fallback: string) =>
        typeof v === "string" && list.includes(v) ? v : fallback;
    const c: HostCharacter = {
        id,
        name: (typeof raw.name === "string" ? collapse(raw.name, 40) : "") || "My host",
        skin: colour(raw.skin, DEFAULT_HOST.skin),
        face: pick(raw.face, FACES, "human"),
        hat: pick(raw.hat, HATS, "none"),
        outfit: pick(raw.outfit, OUTFITS, "suit"),
        color: colour(raw.color, DEFAULT_HOST.color),
        accent: colour(raw.accent, DEFAULT_HOST.accent),
    };
    if (typeof raw.hair === "string" && COLOUR.test(raw.hair)) c.hair = raw.hair.toLowerCase();
    if (typeof raw.hatColor === "string" && COLOUR.test(raw.hatColor)) c.hatColor = raw.hatColor.toLowerCase();
    for (const f of FLAGS) if (raw[f] === true) c[f] = true;
    if (typeof raw.shirtText === "string") {
        const t = collapse(raw.shirtText, 14);
        if (t) c.shirtText = t;
    }
    if (typeof raw.group === "string") c.group = raw.group;
    if (Array.isArray(raw.tags)) c.tags = raw.tags.filter((t): t is string => typeof t === "string");
    return c;
}

export function newOwnId(random: () => number = Math.random, now: () => number = Date.now): string {
    return newId("own:", random, now);
}

/** A new own character from a preset, named "My " and the preset's name in lower case unless a name is given. */
export function characterFromPreset(preset: HostCharacter, name?: string, id: string = newOwnId()): HostCharacter {
    const { group: _g, tags: _t, ...rest } = preset;
    return { ...rest, id, name: name && name.trim() ? collapse(name, 40) : `My ${preset.name.toLowerCase()}` };
}

function comparable(c: HostCharacter): string {
    const entries = Object.entries(c)
        .filter(
            ([k, v]) =>
                k !== "id" && v !== undefined && v !== false && v !== "" && !(Array.isArray(v) && v.length === 0),
        )
        .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return JSON.stringify(entries);
}

/** Two characters are the same when they agree on everything but the id, ignoring absent, false and empty values. */
export function sameCharacter(a: HostCharacter, b: HostCharacter): boolean {
    return comparable(a) === comparable(b);
}

/** A character by id: the project's own copies first, then the presets and the library, else the default host. */
export function findCharacter(id: string | undefined, projectCharacters: readonly unknown[] = []): HostCharacter {
    for (const raw of projectCharacters) {
        if (isObject(raw) && id !== undefined && raw.id === id) {
            const c = cleanCharacter(raw, id);
            if (c) return c;
        }
    }
    return HOST_PRESETS.find((c) => c.id === id) ?? HOST_LIBRARY.find((c) => c.id === id) ?? DEFAULT_HOST;
}

/** The user's own characters as stored: only entries with an "own:" id, cleaned. */
export function ownCharactersIn(stored: unknown): HostCharacter[] {
    if (!Array.isArray(stored)) return [];
    const out: HostCharacter[] = [];
    for (const raw of stored) {
        if (!isObject(raw) || typeof raw.id !== "string" || !raw.id.startsWith("own:")) continue;
        const c = cleanCharacter(raw, raw.id);
        if (c) out.push(c);
    }
    return out;
}

/** A project's copies of own characters, refreshed from the user's list where they differ. */
export function refreshProjectCharacters(
    projectCharacters: readonly unknown[],
    own: readonly HostCharacter[],
): unknown[] {
    return projectCharacters.map((raw) => {
        if (!isObject(raw) || typeof raw.id !== "string") return raw;
        const mine = own.find((c) => c.id === raw.id);
        const copy = cleanCharacter(raw, raw.id);
        return mine && (!copy || !sameCharacter(mine, copy)) ? { ...mine } : raw;
    });
}

/** The file name a character is exported under. */
export function characterFileName(c: Pick<HostCharacter, "name">): string {
    const base = c.name.replace(/[\\/:*?"<>|]/g, " ").trim();
    return (base || "character") + ".json";
}

export function characterFileText(c: HostCharacter): string {
    const { id: _id, ...record } = c;
    void _id;
    return JSON.stringify({ kind: "lumarro-character", version: 1, character: record }, null, 2);
}

export const NOT_JSON = "This file is not a character: it is not JSON.";
export const NOT_A_CHARACTER = "This file is not a Lumarro character.";

/** Reads a character file's text into a cleaned record under a new own id; throws with the user's message. */
export function readCharacterFile(text: string, id: string = newOwnId()): HostCharacter {
    let data: unknown;
    try {
        data = JSON.parse(text) as unknown;
    } catch {
        throw new Error(NOT_JSON);
    }
    const raw = isObject(data) && data.kind === "lumarro-character" ? data.character : data;
    const c = cleanCharacter(raw, id);
    if (!c) throw new Error(NOT_A_CHARACTER);
    return c;
}

export function savedMessage(name: string, path: string): string {
    return `Saved ${name} to ${path}. Import it on another computer to use it there.`;
}

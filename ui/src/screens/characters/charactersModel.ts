// The Hosts view apart from React: the option labels, the user's characters over local storage, the talking
// preview's word timing, import of several files, duplicate names and the selection after a delete.

import {
    characterFromPreset,
    cleanCharacter,
    HAIR_HATS,
    newOwnId,
    OVER_HAIR_HATS,
    readCharacterFile,
    type HostCharacter,
} from "../../tables/characters";
import { readOwnCharacters, removeOwnCharacter, writeOwnCharacters } from "../../store/ownLists";
import { KEYS, type Prefs } from "../../store/storage";
import { idleMotion, poseAt } from "../../draw/figures/actions";
import type { FigureState, Mood, MouthShape } from "../../draw/figures/figureTypes";
import { voiceFrames, voiceFromWords } from "../../draw/host/hostVoice";
import { mouthTrack, type MouthTrack } from "../../draw/host/mouthTrack";

export const NAME_MAX = 40;
export const SHIRT_MAX = 14;

export const FACE_LABELS: Record<string, string> = { human: "Person", robot: "Robot", dog: "Animal" };
export const POSE_LABELS: [string, string][] = [
    ["idle", "Stand"],
    ["point", "Point"],
    ["present", "Present"],
    ["shrug", "Shrug"],
    ["explain", "Explain"],
    ["wave", "Wave"],
];
export const MOOD_LABELS: [string, string][] = [
    ["neutral", "Calm"],
    ["happy", "Happy"],
    ["worried", "Worried"],
    ["angry", "Angry"],
    ["sad", "Sad"],
];
export const EXTRA_LABELS: ["glasses" | "moustache" | "beard" | "bowtie" | "stethoscope" | "strap", string][] = [
    ["glasses", "Glasses"],
    ["moustache", "Moustache"],
    ["beard", "Beard"],
    ["bowtie", "Bow tie"],
    ["stethoscope", "Stethoscope"],
    ["strap", "Bandolier"],
];
export const HAT_LABELS: Record<string, string> = {
    none: "Nothing",
    "hair-short": "Short hair",
    "hair-long": "Long hair",
    "hair-bun": "Hair bun",
    "hair-wild": "Wild hair",
    "hair-curly": "Curly hair",
    bald: "Bald",
    helmet: "Helmet",
    hardhat: "Hard hat",
    fedora: "Fedora",
    safari: "Safari hat",
    pilot: "Pilot cap",
    chef: "Chef's hat",
    straw: "Straw hat",
    police: "Police cap",
    cap: "Cap",
    antenna: "Antenna",
    ears: "Dog ears",
    crown: "Crown",
    laurel: "Laurel wreath",
    knight: "Knight's helmet",
    roman: "Roman helmet",
    viking: "Horned helmet",
    tricorn: "Pirate hat",
    wizard: "Wizard's hat",
    tophat: "Top hat",
    beret: "Beret",
    nemes: "Pharaoh's headdress",
    firehelmet: "Fire helmet",
    spacehelmet: "Space helmet",
    headscarf: "Headscarf",
    feathers: "Feather headband",
    turban: "Turban",
    furhat: "Fur hat",
};
export const OUTFIT_LABELS: Record<string, string> = {
    suit: "Suit",
    coat: "Coat",
    labcoat: "Lab coat",
    cardigan: "Cardigan",
    hivis: "Hi-vis",
    tweed: "Tweed jacket",
    shirt: "Field shirt",
    jacket: "Flight jacket",
    chef: "Chef's whites",
    overalls: "Overalls",
    uniform: "Uniform",
    hoodie: "Hoodie",
    sweater: "Sweater",
    apron: "Apron",
    dress: "Dress",
    tunic: "Tunic",
    toga: "Toga",
    robe: "Robe",
    wrap: "Wrap robe",
    royal: "Royal robe",
    armor: "Armour",
    spacesuit: "Spacesuit",
    robot: "Robot body",
    fur: "Fur",
    stick: "Stick body",
};

const HAT_SWATCHES = [
    "#2f4a7a",
    "#3a3f47",
    "#c0392b",
    "#e0703a",
    "#f2b705",
    "#5a8a6a",
    "#2a9d8f",
    "#3a8fd8",
    "#7a4a8a",
    "#7a5a3a",
    "#f4f4f2",
    "#26262b",
];
export const SWATCHES = {
    skin: [
        "#f6d7bd",
        "#f2c6a0",
        "#e8bf98",
        "#d9a47c",
        "#c98d64",
        "#b07850",
        "#9c6644",
        "#8d5a3b",
        "#6b4430",
        "#4a2f22",
    ],
    hair: [
        "#1a1410",
        "#3b2a20",
        "#5a3a22",
        "#8a5a32",
        "#c08a4a",
        "#e3c16f",
        "#b9b2a8",
        "#e8e8e8",
        "#c0392b",
        "#3a5fa8",
    ],
    hat: HAT_SWATCHES,
    main: HAT_SWATCHES,
    second: HAT_SWATCHES,
};
export const DEFAULT_HAIR = "#3b2a20";
export const DEFAULT_HAT_COLOUR = "#3a3f47";

export function skinLabel(face: string): string {
    return face === "robot" ? "Metal" : face === "dog" ? "Fur" : "Skin";
}

export function showsHairColour(c: HostCharacter): boolean {
    return HAIR_HATS.includes(c.hat) || c.moustache === true || c.beard === true || OVER_HAIR_HATS.includes(c.hat);
}

export function showsHatColour(c: HostCharacter): boolean {
    return c.hat !== "none" && !HAIR_HATS.includes(c.hat);
}

/** The swatch a picker marks: the one equal to the current colour, compared in lower case. */
export function markedSwatch(swatches: readonly string[], colour: string | undefined): string | undefined {
    const c = (colour ?? "").toLowerCase();
    return swatches.find((s) => s.toLowerCase() === c);
}

export function cutName(name: string): string {
    return Array.from(name).slice(0, NAME_MAX).join("");
}

export function duplicateName(name: string): string {
    return cutName(`${name} copy`);
}

// ---- The talking preview ----

export const PREVIEW_START_MS = 400;
export const PREVIEW_TAIL_MS = 900;
export const PREVIEW_FPS = 30;
export const PREVIEW_POSE_AT = 0.15;
export const PREVIEW_SEED = 3;

export function previewLine(line: string, name: string): string {
    return line.trim() ? line : `Hello, I'm ${name}. Welcome back to the channel!`;
}

export interface TimedWord {
    word: string;
    startMs: number;
    endMs: number;
}

/** The preview's words in time: 140 ms plus 55 ms a letter or digit, then a pause by the closing mark. */
export function previewTiming(line: string): { words: TimedWord[]; loopMs: number } {
    const words: TimedWord[] = [];
    let t = PREVIEW_START_MS;
    let pause = 0;
    for (const word of line.split(/\s+/).filter(Boolean)) {
        const letters = (word.match(/[\p{L}\p{N}]/gu) ?? []).length;
        const endMs = t + 140 + 55 * letters;
        words.push({ word, startMs: t, endMs });
        pause = /[.!?]$/.test(word) ? 420 : /[,;:]$/.test(word) ? 200 : 60;
        t = endMs + pause;
    }
    return { words, loopMs: t + PREVIEW_TAIL_MS };
}

/** The preview's mouth for every frame of its loop, made from its words as a host's is without a voice. */
export function previewMouth(timing: { words: readonly TimedWord[]; loopMs: number }): MouthTrack {
    const voice = voiceFromWords(timing.words, voiceFrames(timing.loopMs, PREVIEW_FPS), PREVIEW_FPS);
    return mouthTrack({ fps: PREVIEW_FPS, words: timing.words }, voice);
}

/** The figure state of the talking preview at `ms` into its loop: the mouth follows its track. */
export function previewState(mouth: MouthTrack, ms: number, pose: string, mood: Mood): FigureState {
    const t = ms / 1000;
    const i = Math.min(Math.max(0, mouth.frames - 1), Math.round(t * PREVIEW_FPS));
    const stress = mouth.stress[i] ?? 0;
    const keys =
        pose === "idle"
            ? [{ t: 0, pose: "idle" }]
            : [
                  { t: 0, pose: "idle" },
                  { t: PREVIEW_POSE_AT, pose },
              ];
    return {
        ...idleMotion(t, stress, PREVIEW_SEED),
        jaw: mouth.open[i] ?? 0,
        wide: mouth.wide[i] ?? 0,
        shape: (mouth.shapes[i] ?? "X") as MouthShape,
        stress,
        mood,
        pose: poseAt(keys, t),
    };
}

/** Where a figure sits in a canvas: hips at (x, y), `scale` pixels per figure unit. */
export interface FigureFrame {
    x: number;
    y: number;
    scale: number;
}

/**
 * Fits a span of figure space (x from −halfW to halfW, y from top to bottom) into a canvas, centred;
 * portraits and tiles use it to frame the head, the upper body or the whole figure.
 */
export function fitFigure(w: number, h: number, halfW: number, top: number, bottom: number): FigureFrame {
    const scale = Math.min(w / (2 * halfW), h / (bottom - top));
    return { x: w / 2, y: h / 2 - ((top + bottom) / 2) * scale, scale };
}

/** The host box of the left place on a 16:9 preview: 780 × 680 figure units, standing on the bottom edge. */
export function previewFrame(w: number, h: number): FigureFrame {
    const scale = (0.78 * h) / 680;
    return { x: 0.06 * w + 390 * scale, y: h - 30 * scale, scale };
}

// ---- The user's characters ----

export interface CharacterShelf {
    list(): HostCharacter[];
    channelHost(): string | undefined;
    /** Cleans and stores a character (keeping an own id, else giving a new one); answers the stored record. */
    put(c: unknown): HostCharacter | undefined;
    remove(id: string): void;
    setChannelHost(id: string | undefined): void;
}

export function characterShelf(prefs: Prefs, newId: () => string = () => newOwnId()): CharacterShelf {
    return {
        list: () => readOwnCharacters(prefs),
        channelHost: () => prefs.channelHost(),
        put: (raw) => {
            const given = typeof raw === "object" && raw !== null ? (raw as { id?: unknown }).id : undefined;
            const id = typeof given === "string" && given.startsWith("own:") ? given : newId();
            const c = cleanCharacter(raw, id);
            if (!c) return undefined;
            const list = readOwnCharacters(prefs);
            const at = list.findIndex((x) => x.id === id);
            if (at >= 0) list[at] = c;
            else list.push(c);
            writeOwnCharacters(prefs, list);
            return c;
        },
        remove: (id) => void removeOwnCharacter(prefs, id),
        setChannelHost: (id) => (id ? prefs.set(KEYS.channelHost, id) : prefs.remove(KEYS.channelHost)),
    };
}

export function newFromPreset(shelf: CharacterShelf, preset: HostCharacter): HostCharacter | undefined {
    return shelf.put(characterFromPreset(preset));
}

export interface ImportOutcome {
    selected: string | undefined;
    message: string | undefined;
    error: string | undefined;
}

function baseName(path: string): string {
    return path.split(/[\\/]/).pop() ?? path;
}

/** Reads and stores each chosen file; failures show alone as one error line, else a short note of what came in. */
export async function importCharacters(
    paths: string[],
    read: (path: string) => Promise<string>,
    shelf: CharacterShelf,
): Promise<ImportOutcome> {
    const imported: HostCharacter[] = [];
    const failures: string[] = [];
    for (const path of paths) {
        try {
            const stored = shelf.put(readCharacterFile(await read(path)));
            if (stored) imported.push(stored);
        } catch (e) {
            failures.push(`${baseName(path)}: ${e instanceof Error ? e.message : String(e)}`);
        }
    }
    const selected = imported.at(-1)?.id;
    if (failures.length > 0) return { selected, message: undefined, error: failures.join(" · ") };
    if (imported.length === 0) return { selected, message: undefined, error: undefined };
    return {
        selected,
        message: imported.length === 1 ? `Imported ${imported[0]!.name}.` : `Imported ${imported.length} characters.`,
        error: undefined,
    };
}

/** After a delete: the next character in the list, else the previous one. */
export function selectionAfterDelete(list: HostCharacter[], id: string): string | undefined {
    const i = list.findIndex((c) => c.id === id);
    if (i < 0) return list[0]?.id;
    return (list[i + 1] ?? list[i - 1])?.id;
}

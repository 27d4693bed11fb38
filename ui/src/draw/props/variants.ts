// Colour variants of the props: the shared sets of military props and dinosaurs, and the rest by name.
import type { Variant } from "./propKit";

type Pair = [string, string];

const COLOURS: Record<string, Pair> = {
    olive: ["#6b7d3a", "#4a5628"],
    grey: ["#7d848c", "#555b62"],
    sand: ["#c8b07a", "#8e7a4e"],
    dark: ["#3d4450", "#23272e"],
    red: ["#c0392b", "#f2c94c"],
    blue: ["#2f6fb0", "#f4f4f2"],
    yellow: ["#f2b705", "#26262b"],
    silver: ["#c3c8ce", "#c0392b"],
    navy: ["#2c3e66", "#f2c94c"],
    classic: ["#26262b", "#c0392b"],
    white: ["#f4f4f2", "#c0392b"],
    black: ["#2b2b30", "#c0392b"],
    green: ["#3f8a4a", "#f2c94c"],
    wood: ["#8a5a32", "#f4efe2"],
    brick: ["#b5533c", "#6b3a2a"],
    cream: ["#efe3c8", "#3f6ea8"],
    glass: ["#5f93b8", "#3a5f7a"],
    stone: ["#c9c2b2", "#8a8272"],
    khaki: ["#b8a46a", "#c0392b"],
    orange: ["#e0703a", "#2f6fb0"],
    marble: ["#eeeae0", "#b9b2a8"],
    ruin: ["#cfc4a8", "#8e7a4e"],
    straw: ["#d9b860", "#8a5a32"],
    burlap: ["#c8a46a", "#8a6a3a"],
    gold: ["#e2b53a", "#fbe7a1"],
    brown: ["#8a5a32", "#5a3a22"],
    parchment: ["#efe0b8", "#a88a5c"],
    paper: ["#f4f4f2", "#26262b"],
    ink: ["#26262b", "#5a5a60"],
    fire: ["#f07a1a", "#f7d54a"],
    autumn: ["#d9822b", "#6b4a2a"],
    pine: ["#2f6b3a", "#6b4a2a"],
    storm: ["#7d848c", "#4a5058"],
};

/** Colours that differ by group: dinosaurs, money and the green of leaves. */
const BY_GROUP: Record<string, Record<string, Pair>> = {
    animals: {
        green: ["#6aa84f", "#a8d08d"],
        brown: ["#a0703e", "#d8b48a"],
        blue: ["#6b8aa8", "#b9cde0"],
        orange: ["#d9822b", "#f2c49a"],
        grey: ["#8a8f96", "#f2ead8"],
        white: ["#f4f4f2", "#b9b2a8"],
        black: ["#2b2b30", "#5a5a60"],
    },
    money: {
        green: ["#6aa84f", "#3f7a3a"],
        blue: ["#6b9ad8", "#2f5aa8"],
        silver: ["#c3c8ce", "#9aa0a6"],
        gold: ["#e2b53a", "#fbe7a1"],
    },
    nature: {
        // The flames of the fire.
        orange: ["#f07a1a", "#f7d54a"],
        green: ["#5aa04a", "#6b4a2a"],
        blue: ["#3a8fd8", "#2f6fb0"],
        yellow: ["#f7c948", "#f2a516"],
        white: ["#f4f4f2", "#cfd6dd"],
    },
    tech: {
        white: ["#f4f4f2", "#2a9d8f"],
        blue: ["#3a8fd8", "#c0392b"],
        green: ["#3aa55a", "#26262b"],
        red: ["#d9534f", "#26262b"],
    },
};

const NAMES: Record<string, string> = { blue: "Blue", dark: "Dark" };

export function variant(group: string, id: string): Variant {
    const [color, accent] = BY_GROUP[group]?.[id] ?? COLOURS[id] ?? ["#808080", "#555555"];
    const name = group === "animals" && id === "blue" ? "Blue-grey" : (NAMES[id] ?? id[0]!.toUpperCase() + id.slice(1));
    return { id, name, color, accent };
}

// How a chosen voice is named on screen: as the voice pickers list it ("{friendly or id}"), never as a bare id
// when the id alone can be read as a name.

import { BUILTIN_VOICES } from "./voices";

export interface NamedVoice {
    shortName: string;
    friendly: string;
}

const EDGE_ID = /^([a-z]{2,3})-([A-Z]{2}|[A-Za-z]{4}-[A-Z]{2})-([A-Za-z]+?)(?:Multilingual)?Neural$/u;

function capitalised(word: string): string {
    return word.charAt(0).toUpperCase() + word.slice(1);
}

/** A readable name from an id alone: "en-US-AriaNeural" → "Aria", "af_bella" → "Bella", "preset:alba" → "Alba". */
export function nameFromVoiceId(id: string): string {
    const edge = EDGE_ID.exec(id);
    if (edge) return edge[3]!;
    const bare = id.replace(/^[a-z]+:/u, "").replace(/^[a-z]{1,2}_(?=[a-z])/u, "");
    if (!/^[\p{L}\d _-]+$/u.test(bare)) return id;
    const words = bare.split(/[ _-]+/u).filter((w) => w !== "");
    return words.length > 0 ? words.map(capitalised).join(" ") : id;
}

/** The voice's name as its picker lists it; "Default voice" when none is chosen. */
export function voiceLabel(id: string, listed: readonly NamedVoice[] = []): string {
    if (!id) return "Default voice";
    const found = listed.find((v) => v.shortName === id) ?? BUILTIN_VOICES.find((v) => v.shortName === id);
    if (found?.friendly) return found.friendly;
    return nameFromVoiceId(id);
}

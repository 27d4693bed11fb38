// The user's own host characters and custom image styles, kept in local storage; the tables say which stored
// entries are kept.

import { ownCharactersIn, type HostCharacter } from "../tables/characters";
import { completeCustomStyles, type CustomStyle } from "../tables/customStyles";
import { KEYS, type Prefs } from "./storage";

/** The user's own characters from local storage: only entries with an "own:" id, cleaned. */
export function readOwnCharacters(prefs: Prefs): HostCharacter[] {
    return ownCharactersIn(prefs.getJson(KEYS.characters));
}

export function writeOwnCharacters(prefs: Prefs, list: HostCharacter[]): void {
    prefs.setJson(
        KEYS.characters,
        list.filter((c) => c.id.startsWith("own:")),
    );
}

/** Removes an own character; the channel host is cleared when it was that character. */
export function removeOwnCharacter(prefs: Prefs, id: string): HostCharacter[] {
    const list = readOwnCharacters(prefs).filter((c) => c.id !== id);
    writeOwnCharacters(prefs, list);
    if (prefs.channelHost() === id) prefs.remove(KEYS.channelHost);
    return list;
}

/** The stored custom styles: only entries with a "custom:" id, a label and a prompt. */
export function readCustomStyles(prefs: Prefs): CustomStyle[] {
    return completeCustomStyles(prefs.getJson(KEYS.customStyles));
}

export function writeCustomStyles(prefs: Prefs, list: CustomStyle[]): void {
    prefs.setJson(KEYS.customStyles, list);
}

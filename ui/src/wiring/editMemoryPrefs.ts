// The edit memory kept in the interface's local storage preferences.

import type { EditMemoryStore } from "../render/editMemory";
import { KEYS, type Prefs } from "../store/storage";

export function prefsEditMemory(prefs: Prefs): EditMemoryStore {
    return {
        read: () => prefs.editMemory(),
        write: (entries) => {
            prefs.setJson(KEYS.editMemory, entries);
        },
    };
}

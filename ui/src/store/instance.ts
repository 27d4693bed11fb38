// The application's one store, wired to the native side, the page's local storage and its root element.

import { invoke, inWindow, logLine, projects } from "../bridge/api";
import { dialogs } from "../bridge/dialogs";
import { createAppStore } from "./appStore";
import { openStored } from "./openStored";
import { splitScript } from "../script/split";
import type { StorageLike } from "./storage";

function pageStorage(): StorageLike | null {
    try {
        return typeof localStorage === "undefined" ? null : localStorage;
    } catch {
        return null;
    }
}

export const appStore = createAppStore({
    invoke,
    openStored: (id) => openStored(() => projects.loadBytes(id), id),
    inWindow,
    storage: pageStorage(),
    log: logLine,
    warn: (title, message) => {
        void dialogs.message(message, { title, kind: "warning" }).catch(() => undefined);
    },
    splitScript: (script, mode, target) =>
        splitScript(script, mode, target).map((narration) => ({ narration, visualPrompt: narration })),
    setDarkClass: (dark) => {
        if (typeof document !== "undefined") document.documentElement.classList.toggle("dark", dark);
    },
});

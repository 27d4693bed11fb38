// The application's one updater, wired to the update commands, the progress event, and the store's save.

import { useSyncExternalStore } from "react";
import { events, logLine, updates } from "../bridge/api";
import { appStore } from "../store/instance";
import { createUpdater, type UpdateInfo, type UpdateState } from "./updater";

export const updater = createUpdater({
    check: () => updates.check() as Promise<UpdateInfo>,
    download: (url, version) => updates.download(url, version) as Promise<string>,
    install: (path) => updates.install(path),
    onProgress: (fn) => events.updateProgress(fn),
    // Rejects when the open project could not be written.
    save: () => appStore.getState().save(),
    // The automatic run does not exist in this build yet, so it is never busy.
    runBusy: () => false,
    now: () => Date.now(),
    setTimer: (fn, ms) => setTimeout(fn, ms),
    clearTimer: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    log: (line) => logLine("warn", line),
});

export function useUpdateState(): UpdateState {
    return useSyncExternalStore(updater.subscribe, updater.getState);
}

// The export, subtitles and CapCut flows wired to the native commands, events, dialogs and window of the desktop app.

import { capcut, events, inWindow, logLine, projects, render } from "../bridge/api";
import { appWindow, dialogs } from "../bridge/dialogs";
import { appStore } from "../store/instance";
import type { CapCutDeps } from "../render/capcutExport";
import { rememberEdit } from "../render/editMemory";
import type { ExportDeps } from "../render/exportFlow";
import type { SubtitlesDeps } from "../render/subtitlesExport";
import { prepareSteps } from "./drawnClips";
import { prefsEditMemory } from "./editMemoryPrefs";

const ignore = (p: Promise<unknown>) => void p.catch(() => undefined);

/** The export dialog's commands; `finished` records the render in the project, the edit memory remembers its cuts. */
export function windowExportDeps(finished: ExportDeps["finished"]): ExportDeps {
    return {
        inWindow,
        project: () => appStore.getState().project ?? null,
        prepare: prepareSteps,
        check: (req) => render.check(req),
        renderPath: (id, name) => projects.renderPath(id, name),
        saveDialog: (defaultPath) =>
            dialogs.save({ defaultPath, filters: [{ name: "MP4 Video", extensions: ["mp4"] }] }),
        renderVideo: (req) => render.video(req),
        cancel: () => render.cancel(),
        onProgress: (fn) => events.renderProgress(fn),
        onEncoder: (fn) => events.renderEncoder(fn),
        saveSubtitles: (scenes, path) => render.subtitles(scenes, path),
        finished,
        rememberEdit: (project, atMs) => rememberEdit(prefsEditMemory(appStore.prefs), project, atMs),
        hasFocus: () => (typeof document === "undefined" ? true : document.hasFocus()),
        requestAttention: () => ignore(appWindow.requestUserAttention()),
        // The window can show a value or nothing; a bar without a value shows nothing.
        setTaskbar: (v) => ignore(appWindow.setProgressBar(typeof v === "number" ? v : null)),
        now: () => Date.now(),
    };
}

export function windowSubtitlesDeps(): SubtitlesDeps {
    return {
        renderPath: (id, name) => projects.renderPath(id, name),
        saveDialog: (defaultPath) =>
            dialogs.save({ defaultPath, filters: [{ name: "Subtitles", extensions: ["srt"] }] }),
        write: (scenes, path) => render.subtitles(scenes, path),
        log: (line) => logLine("warn", line),
        setTimer: (fn, ms) => void setTimeout(fn, ms),
    };
}

export function windowCapCutDeps(): CapCutDeps {
    return {
        project: () => appStore.getState().project ?? null,
        prepare: prepareSteps,
        exportDraft: (r) => capcut.export(r),
    };
}
